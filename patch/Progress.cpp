/*
 * Turns one step of one font's update into a single report to the caller. The report carries an
 * overall percentage across nCount fonts, a first line built from the font path, and a second line
 * built from a format and the font's file stem. ReportProgress picks the integer or the floating
 * percentage form by bFloatForm and hands everything to the callback.
 */
#include "patch/Progress.h"

#include <cstring>

#include "platform/FileSystem.h"

namespace kelvaro {

std::int32_t OverallPercentInteger(std::int32_t nIndex, std::int32_t nCount, std::int32_t nStep) {
    if (nCount <= 0) nCount = 1;
    // Both divisions truncate on their own. For example, index 1 of 3 at step 75 gives 100/3 = 33
    // plus 75/3 = 25, which is 58.
    return nIndex * 100 / nCount + nStep / nCount;
}

std::int32_t OverallPercentFloat(std::int32_t nIndex, std::int32_t nCount, std::int32_t nStep) {
    if (nCount <= 0) nCount = 1;
    // For example, index 1 of 3 at step 90 gives 33.333… plus 30.0. The sum is truncated to 63;
    // rounding each part to float can move a sum that lies on a whole number.
    const auto done = static_cast<float>(nIndex * 100.0 / nCount);
    const auto part = static_cast<float>(static_cast<double>(nStep) / nCount);
    return static_cast<std::int32_t>(static_cast<double>(done) + static_cast<double>(part));
}

std::string FontStem(const char* pszFontPath) {
    // A null path becomes empty, and its stem is empty too.
    std::string name = pszFontPath != nullptr ? pszFontPath : "";
    // The folder is cut first, so a dot in a folder name is never taken for the extension. For
    // example, "/f/a.b.otf" gives "a.b".
    const std::size_t slash = name.find_last_of(platform::kPathSeparators);
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

namespace {

// printf-style with at most one %s.
std::string Format(const char* pszFormat, const std::string& value) {
    std::string out = pszFormat;
    const std::size_t at = out.find("%s");
    // Only the first %s is replaced. A format without one, such as kLine2TablesRead, comes back
    // unchanged.
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace

std::int32_t ReportProgress(ProgressCallback callback, void* context, std::int32_t nCount,
                            std::int32_t nIndex, std::int32_t nStep, bool bFloatForm,
                            const char* pszFontPath, const char* pszLine2Format) {
    // Without a callback nothing is formatted, and 0 means the update goes on.
    if (callback == nullptr) return 0;
    const std::int32_t overall = bFloatForm ? OverallPercentFloat(nIndex, nCount, nStep)
                                            : OverallPercentInteger(nIndex, nCount, nStep);
    const std::string line1 = Format(kLine1Revising, pszFontPath != nullptr ? pszFontPath : "");
    const std::string line2 = Format(pszLine2Format, FontStem(pszFontPath));
    return callback(overall, nStep, line1.c_str(), line2.c_str(), context);
}

}  // namespace kelvaro
