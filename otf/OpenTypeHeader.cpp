/*
 * Accepts an image only when it starts with a 12-byte "OTTO" offset table. It then records format
 * 2 and decodes the five big-endian fields.
 */
#include "otf/OpenTypeHeader.h"

#include <cstring>

#include "otf/ByteOrder.h"

namespace kelvaro {

bool COpenTypeHeader::ReadHeader(std::span<const std::uint8_t> image) {
    m_nTypeCode = kTypeHeader;
    const CByteReader reader(image);
    std::span<const std::uint8_t> header;
    if (!reader.Bytes(0, 12, header) || std::memcmp(header.data(), "OTTO", 4) != 0) return false;
    m_nFormat = 2;
    // These reads can't fail: the first 12 bytes were checked above.
    reader.U32(0, m_dwSfntVersion);
    reader.U16(4, m_wNumTables);
    reader.U16(6, m_wSearchRange);
    reader.U16(8, m_wEntrySelector);
    reader.U16(10, m_wRangeShift);
    return true;
}

}  // namespace kelvaro
