#include "otf/NameRecordObject.h"

#include <cstring>

#include "otf/ByteOrder.h"

namespace kelvaro {

bool CNameRecordObject::Read(std::span<const std::uint8_t> table, std::size_t recordOffset,
                             std::size_t storageOffset) {
    m_nTypeCode = kTypeNameRecord;
    const CByteReader reader(table);
    if (!reader.Has(recordOffset, 12)) return false;
    reader.U16(recordOffset + 0, m_wPlatformID);
    reader.U16(recordOffset + 2, m_wEncodingID);
    reader.U16(recordOffset + 4, m_wLanguageID);
    reader.U16(recordOffset + 6, m_wNameID);
    reader.U16(recordOffset + 8, m_wLength);
    reader.U16(recordOffset + 10, m_wOffset);
    std::memset(m_szString, 0, sizeof(m_szString));
    std::span<const std::uint8_t> string;
    if (!reader.Bytes(static_cast<std::uint64_t>(storageOffset) + m_wOffset, m_wLength, string)) {
        return false;
    }
    const std::size_t n = string.size() < sizeof(m_szString) ? string.size() : sizeof(m_szString);
    if (n != 0) std::memcpy(m_szString, string.data(), n);
    return true;
}

}  // namespace kelvaro
