// A parsed name table: its header and its records in file order.
#pragma once

#include <memory>
#include <vector>

#include "otf/NameRecordObject.h"
#include "otf/TagObject.h"

namespace kelvaro {

// Strings longer than kNameStringSize may together take at most this many bytes: records may
// share their string bytes, and a table must not make its reader copy them without end.
inline constexpr std::size_t kMaxLongNameStringBytes = std::size_t{4} << 20;

class CNameTableObject : public CTagObject {
public:
    // Parses the header and every record; false when any of them, or any record's string,
    // lies outside the table, or the long strings together pass kMaxLongNameStringBytes (the
    // records read so far stay in the list).
    bool Parse(std::span<const std::uint8_t> table);

    std::uint16_t m_wFormat = 0;
    std::uint16_t m_wCount = 0;
    std::uint16_t m_wStringOffset = 0;
    std::vector<std::unique_ptr<CNameRecordObject>> m_arrRecords;
};

}  // namespace kelvaro
