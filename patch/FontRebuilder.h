// Rebuilding a revised font entirely in memory, exactly as an update does on disk.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvaro {

// The revised font made from an installed font and its patch file: the installed font's name
// ID 13 strings carried over, checksums renewed. Returns the UpdateStatus: 0, 1 (the font is
// not usable or the patch does not fit it), 9 (the patch can't be read), 10 or 12.
std::int32_t RebuildFontInMemory(std::span<const std::uint8_t> installedFont,
                                 std::span<const std::uint8_t> patchFile,
                                 std::vector<std::uint8_t>& revisedFont);

}  // namespace kelvaro
