// The progress reports of an update: percentages and texts.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/Contracts.h"

namespace kelvaro {

// Overall percentage, integer form (steps 10 to 75): index*100/count + step/count.
std::int32_t OverallPercentInteger(std::int32_t nIndex, std::int32_t nCount, std::int32_t nStep);
// Overall percentage, floating form (steps 90 and 100): both quotients in double, each
// rounded to float, summed in double, truncated.
std::int32_t OverallPercentFloat(std::int32_t nIndex, std::int32_t nCount, std::int32_t nStep);

// The file name of a path without folder and extension.
std::string FontStem(const char* pszFontPath);

inline constexpr const char* kLine1Revising = "%sの改訂をしています。";
inline constexpr const char* kLine2Opening = "%sのファイルをオープンしています。";
inline constexpr const char* kLine2Reading = "%sのファイルを読み込んでいます。";
inline constexpr const char* kLine2TablesRead = "タグデータを読み込みました。";
inline constexpr const char* kLine2Serial = "%sのファイルにシリアルナンバーを書き込んでいます。";
inline constexpr const char* kLine2Checksum = "%sのファイルにチェックサムを再計算しています。";
inline constexpr const char* kLine2Creating = "%sのファイルを作成しています。";
inline constexpr const char* kLine2Copying = "テンポラリフォルダからファイルをコピーしています。";

// Makes one report; returns the callback's answer (nonzero: stop). No callback: 0.
std::int32_t ReportProgress(ProgressCallback callback, void* context, std::int32_t nCount,
                            std::int32_t nIndex, std::int32_t nStep, bool bFloatForm,
                            const char* pszFontPath, const char* pszLine2Format);

}  // namespace kelvaro
