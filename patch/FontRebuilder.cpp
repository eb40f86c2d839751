/*
 * Forwards an in-memory rebuild to COpenTypeManager::RebuildInMemory and returns its status
 * unchanged.
 */
#include "patch/FontRebuilder.h"

#include "patch/OpenTypeManager.h"

namespace kelvaro {

std::int32_t RebuildFontInMemory(std::span<const std::uint8_t> installedFont,
                                 std::span<const std::uint8_t> patchFile,
                                 std::vector<std::uint8_t>& revisedFont) {
    return COpenTypeManager::RebuildInMemory(installedFont, patchFile, revisedFont);
}

}  // namespace kelvaro
