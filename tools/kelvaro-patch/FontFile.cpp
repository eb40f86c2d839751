/*
 * Reads a font file into memory, checks that it begins with an "OTTO" header and that its table
 * directory fits, and creates one tag object per directory entry. Each object remembers its
 * directory index, so EntryOffset can find its 16-byte record again, for example to read the head
 * table. The info and apply commands use it for inspection; the two text helpers turn 16.16
 * revisions and name-table strings into printable text.
 */
#include "tools/kelvaro-patch/FontFile.h"

#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"

namespace kelvaro::tool {

// On every failure error is set and false is returned; image may already hold the file's bytes by
// then.
bool FontFile::Load(const std::string& path, std::string& error) {
    if (!platform::ReadWholeFile(path, image)) {
        error = "cannot read " + path;
        return false;
    }
    if (image.empty()) {
        error = path + " is empty";
        return false;
    }
    if (!header.ReadHeader(image)) {
        error = path + " is not a CFF OpenType font (it does not begin with \"OTTO\")";
        return false;
    }
    // Checks the 12-byte offset table plus 16 bytes per entry: 10 tables need 172 bytes. Table
    // offsets and lengths are not checked here; IsInImage reports on them later.
    if (12u + 16u * static_cast<std::size_t>(header.m_wNumTables) > image.size()) {
        error = path + ": the table directory runs past the end of the file";
        return false;
    }
    for (std::size_t i = 0; i < header.m_wNumTables; ++i) {
        auto table = std::make_unique<CTagObject>();
        table->ReadEntry(kTypeTable, image, EntryOffset(i));
        table->m_nDirIndex = static_cast<std::int32_t>(i);
        tables.push_back(std::move(table));
    }
    return true;
}

// Returns the first table with that tag in directory order, or null when there is none.
const CTagObject* FontFile::Find(const char* tag) const {
    for (const auto& table : tables) {
        if (std::strcmp(table->m_szTag, tag) == 0) return table.get();
    }
    return nullptr;
}

std::string RevisionText(std::uint32_t revision) {
    char text[64];
    // Example: 0x00011000 is 69632 / 65536 = 1.0625; 64 bytes leave room for the largest value.
    std::snprintf(text, sizeof(text), "%.4f (0x%08X)", revision / 65536.0, revision);
    return text;
}

std::string NameText(const std::uint8_t* bytes, std::size_t length, bool utf16) {
    std::string out;
    char hex[8];
    // Single-byte strings keep bytes 0x20 to 0x7E as they are and show every other byte as \xNN.
    if (!utf16) {
        for (std::size_t i = 0; i < length; ++i) {
            if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
                out += static_cast<char>(bytes[i]);
            } else {
                std::snprintf(hex, sizeof(hex), "\\x%02X", bytes[i]);
                out += hex;
            }
        }
        return out;
    }
    // Reads big-endian 16-bit units; an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        std::uint32_t cp = (static_cast<std::uint32_t>(bytes[i]) << 8) | bytes[i + 1];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate falls through and is encoded as it
        // is.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < length) {
            const std::uint32_t low = (static_cast<std::uint32_t>(bytes[i + 2]) << 8) | bytes[i + 3];
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp < 0x20) {
            std::snprintf(hex, sizeof(hex), "\\u%04X", cp);
            out += hex;
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace kelvaro::tool
