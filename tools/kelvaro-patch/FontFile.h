// A font file read for inspection: its offset table and directory through the engine's model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "otf/OpenTypeHeader.h"
#include "otf/TagObject.h"

namespace kelvaro::tool {

struct FontFile {
    std::vector<std::uint8_t> image;
    COpenTypeHeader header;
    std::vector<std::unique_ptr<CTagObject>> tables;  // directory order

    // Reads and parses path; on failure error says why.
    bool Load(const std::string& path, std::string& error);
    const CTagObject* Find(const char* tag) const;
    std::size_t EntryOffset(std::size_t index) const { return 12 + 16 * index; }
};

// A 16.16 fixed-point revision as "1.0625 (0x00011000)".
std::string RevisionText(std::uint32_t revision);
// String bytes as text: single-byte strings as they are (unprintable bytes as \xNN), UTF-16BE
// strings (Windows platform) converted to UTF-8.
std::string NameText(const std::uint8_t* bytes, std::size_t length, bool utf16);

}  // namespace kelvaro::tool
