// One record of a name table with its own copy of its string bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "otf/OpenTypeObject.h"

namespace kelvaro {

// A record's string is held whole; the buffer is at least this long, zero behind the string.
inline constexpr std::size_t kNameStringSize = 260;

class CNameRecordObject : public COpenTypeObject {
public:
    // Reads record fields at recordOffset of the table and copies the whole string from
    // storageOffset + m_wOffset. False when the record or its string lies outside the table.
    bool Read(std::span<const std::uint8_t> table, std::size_t recordOffset,
              std::size_t storageOffset);

    std::uint16_t m_wPlatformID = 0;
    std::uint16_t m_wEncodingID = 0;
    std::uint16_t m_wLanguageID = 0;
    std::uint16_t m_wNameID = 0;
    std::uint16_t m_wLength = 0;
    std::uint16_t m_wOffset = 0;
    // The string's m_wLength bytes as stored, then zeros: at least kNameStringSize bytes and
    // always one zero byte behind the string.
    std::vector<std::uint8_t> m_szString = std::vector<std::uint8_t>(kNameStringSize, 0);
};

}  // namespace kelvaro
