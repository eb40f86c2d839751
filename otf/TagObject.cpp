/*
 * Reads one 16-byte table directory entry and, when the table it names fits in the image, points
 * m_pData at the table's bytes there. State from an earlier read is cleared first, except
 * m_dwPaddedLength. An early failure returns that field's earlier value unchanged.
 */
#include "otf/TagObject.h"

#include <cstring>

#include "otf/ByteOrder.h"

namespace kelvaro {

std::int32_t CTagObject::ReadEntry(std::int32_t nTypeCode, std::span<const std::uint8_t> image,
                                   std::size_t entryOffset) {
    m_nTypeCode = nTypeCode;
    m_bInImage = false;
    m_pData = {};
    const CByteReader reader(image);
    if (!reader.Bytes(entryOffset, 16, m_pEntry)) return m_dwPaddedLength;
    std::memcpy(&m_dwTagRaw, m_pEntry.data(), 4);
    std::memcpy(m_szTag, m_pEntry.data(), 4);
    m_szTag[4] = '\0';
    reader.U32(entryOffset + 4, m_dwCheckSum);
    reader.U32(entryOffset + 8, m_dwOffset);
    reader.U32(entryOffset + 12, m_dwLength);
    // Refusing lengths above kMaxTableLength keeps the int32 cast and Align4 from overflowing.
    if (m_dwLength > kMaxTableLength) return m_dwPaddedLength;
    m_dwPaddedLength = Align4(static_cast<std::int32_t>(m_dwLength));
    if (reader.Has(m_dwOffset, m_dwLength)) {
        const std::size_t available = image.size() - m_dwOffset;
        const std::size_t padded = static_cast<std::size_t>(m_dwPaddedLength);
        // Padding is included only as far as the image goes. For example, length 10 (padded 12)
        // with 11 bytes left in the image gives an 11-byte span.
        m_pData = image.subspan(m_dwOffset, padded < available ? padded : available);
        m_bInImage = true;
    }
    return m_dwPaddedLength;
}

}  // namespace kelvaro
