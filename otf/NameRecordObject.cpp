/*
 * Reads one 12-byte name record and copies its string out of the table's storage area into the
 * record's own zero-padded buffer. The string's place is the table-wide storage offset plus the
 * record's own offset.
 */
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
    // Reset before the string is read, so a record whose string falls outside still holds a
    // zero-filled buffer of kNameStringSize bytes.
    m_szString.assign(kNameStringSize, 0);
    std::span<const std::uint8_t> string;
    // The sum is taken in 64 bits and Bytes refuses anything past the table's end. For example,
    // storage 0x40, offset 0x10 and length 8 need bytes 0x50 to 0x57.
    if (!reader.Bytes(static_cast<std::uint64_t>(storageOffset) + m_wOffset, m_wLength, string)) {
        return false;
    }
    // The string lies within the table, so its copy is bounded by the table.
    if (string.size() >= m_szString.size()) m_szString.resize(string.size() + 1, 0);
    // A 300-byte string has grown the buffer to 301 bytes, so a zero still follows it.
    if (!string.empty()) std::memcpy(m_szString.data(), string.data(), string.size());
    return true;
}

}  // namespace kelvaro
