/*
 * Parses a name table's 6-byte header, then reads the m_wCount 12-byte records that follow it, in
 * order, into owned record objects.
 */
#include "otf/NameTableObject.h"

#include "otf/ByteOrder.h"

namespace kelvaro {

bool CNameTableObject::Parse(std::span<const std::uint8_t> table) {
    m_nTypeCode = kTypeNameTable;
    m_arrRecords.clear();
    const CByteReader reader(table);
    if (!reader.U16(0, m_wFormat) || !reader.U16(2, m_wCount) || !reader.U16(4, m_wStringOffset)) {
        return false;
    }
    std::size_t longBytes = 0;
    for (std::size_t i = 0; i < m_wCount; ++i) {
        auto record = std::make_unique<CNameRecordObject>();
        const bool ok = record->Read(table, 6 + 12 * i, m_wStringOffset);
        // Only buffers grown past kNameStringSize count. Each holds at most 65536 bytes, so more
        // than 64 long records are needed to pass the cap.
        if (record->m_szString.size() > kNameStringSize) longBytes += record->m_szString.size();
        // Pushed before the check, so a failing record stays in the list.
        m_arrRecords.push_back(std::move(record));
        if (!ok || longBytes > kMaxLongNameStringBytes) return false;
    }
    return true;
}

}  // namespace kelvaro
