/*
 * Cheap tests of a bare file name or a whole path against the target table. The font test and the
 * product-code test walk the table rows in order. The download marker is built once, on the first
 * call of HasDownloadMarker, from the platform separator and four fixed parts.
 */
#include "discovery/SearchRules.h"

#include <string>

#include "discovery/FolderCheckCtrl.h"
#include "discovery/PathParts.h"
#include "platform/FileSystem.h"

namespace kelvaro::discovery {
namespace {

constexpr std::string_view kFontExtension = ".otf";

std::string MakeDownloadMarker() {
    std::string marker;
    // Each part gets a separator before it and one follows the last, so the marker only matches
    // whole folder names.
    for (std::string_view part : {"Quentlar", "Fonts", "Download", "add"}) {
        marker += platform::kPathSeparator;
        marker += part;
    }
    marker += platform::kPathSeparator;
    return marker;
}

}  // namespace

bool IsExaminedName(std::string_view name) { return name.size() < kMaxFileNameLength; }

int FontCandidateRow(std::string_view name) {
    if (name.find(kFontExtension) == std::string_view::npos) return -1;
    const std::string_view stem = StemOf(name);
    for (int i = 0; i < kTargetCount; ++i) {
        const std::string_view targetStem = StemOf(g_szTargetFonts[i]);
        // A prefix test on the stems: for a name whose stem is "QnKarumeStd-Medium-2",
        // "QnKarumeStd-Medium" begins it and the function returns 1.
        if (stem.substr(0, targetStem.size()) == targetStem) return i;
    }
    return -1;
}

bool IsProductCodeName(std::string_view name) {
    for (int i = 0; i < kTargetCount; ++i) {
        if (name == g_szTargetCodes[i]) return true;
    }
    return false;
}

bool HasDownloadMarker(std::string_view path) {
    // A function-local static, so the marker is built once and later calls only search.
    static const std::string marker = MakeDownloadMarker();
    const std::size_t at = path.find(marker);
    // Only the first occurrence is looked at, so a later occurrence past the minimum offset does
    // not count.
    return at != std::string_view::npos && at >= kDownloadMarkerMinOffset;
}

}  // namespace kelvaro::discovery
