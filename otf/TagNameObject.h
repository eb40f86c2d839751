// The name table of a font, read from its directory entry, with the two lookups that the
// patch engine makes in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "otf/NameTableObject.h"
#include "otf/TagObject.h"

namespace kelvaro {

inline constexpr std::size_t kNameId13Size = 255;

class CTagNameObject : public CTagObject {
public:
    // Parses the table into m_NameTable (call after ReadEntry); false when the table does not
    // lie within the image or a record or string lies outside the table.
    bool ReadName(std::span<const std::uint8_t> image);

    // The fifth record's string up to its first zero byte, with that zero byte, into
    // pszBuffer. False when there is no fifth record, its string is empty, or it does not fit
    // (255 bytes or more).
    bool GetFifthRecordString(char (&pszBuffer)[kNameId13Size]);

    // The whole string of the first Macintosh (1, 0, 0, 13) and the first Windows
    // (3, 1, 0x0409, 13) record into the two buffers, which then hold exactly the string
    // bytes. True only when both were found.
    bool GetNameId13Strings(std::vector<std::uint8_t>& szMac, std::vector<std::uint8_t>& szWin);

    CNameTableObject m_NameTable;
    char m_szText[kNameId13Size] = {};
};

}  // namespace kelvaro
