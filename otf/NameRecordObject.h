// One record of a name table with its own copy of its string bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "otf/OpenTypeObject.h"

namespace kelvaro {

inline constexpr std::size_t kNameStringSize = 260;

class CNameRecordObject : public COpenTypeObject {
public:
    // Reads record fields at recordOffset of the table and copies the string from
    // storageOffset + m_wOffset. False when the record or its string lies outside the table.
    // A string longer than m_szString keeps its first 260 bytes there (IsTruncated()).
    bool Read(std::span<const std::uint8_t> table, std::size_t recordOffset,
              std::size_t storageOffset);
    bool IsTruncated() const { return m_wLength > kNameStringSize; }

    std::uint16_t m_wPlatformID = 0;
    std::uint16_t m_wEncodingID = 0;
    std::uint16_t m_wLanguageID = 0;
    std::uint16_t m_wNameID = 0;
    std::uint16_t m_wLength = 0;
    std::uint16_t m_wOffset = 0;
    std::uint8_t m_szString[kNameStringSize] = {};
};

}  // namespace kelvaro
