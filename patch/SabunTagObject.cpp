/*
 * Holds one patch entry and the pieces its table is rebuilt from. Old pieces name ranges copied
 * from the installed table; new pieces carry bytes of their own. SetEntry stores the entry's
 * fields. ReadPieces then parses the entry's piece block from the patch image: a count and fixed
 * 12-byte old pieces first, then a count and new pieces of varying length.
 */
#include "patch/SabunTagObject.h"

#include <cstring>

#include "otf/ByteOrder.h"

namespace kelvaro {

void COldTagObject::Set(std::uint32_t dwSrcOffset, std::uint32_t dwLength,
                        std::uint32_t dwDstOffset) {
    m_dwSrcOffset = dwSrcOffset;
    m_dwLength = dwLength;
    m_dwDstOffset = dwDstOffset;
}

void CNewTagObject::Set(std::uint32_t dwDstOffset, std::span<const std::uint8_t> data) {
    m_dwDstOffset = dwDstOffset;
    m_dwLength = static_cast<std::uint32_t>(data.size());
    m_pData.assign(data.begin(), data.end());
    // The extra zero byte is not counted in m_dwLength.
    m_pData.push_back(0);
}

void CSabunTagObject::SetEntry(const std::uint8_t (&tagRaw)[4], std::uint8_t nIndex,
                               std::uint8_t nOffsetRank, std::uint32_t dwPieceOffset,
                               std::uint32_t dwNewLength, std::uint32_t dwNewOffset) {
    // The tag is kept twice: as four raw bytes in memory order, and as a zero-ended string for
    // name lookups.
    std::memcpy(&m_dwTagRaw, tagRaw, 4);
    std::memcpy(m_szTag, tagRaw, 4);
    m_szTag[4] = '\0';
    m_nIndex = nIndex;
    m_nOffsetRank = nOffsetRank;
    m_dwPieceOffset = dwPieceOffset;
    m_dwNewLength = dwNewLength;
    m_dwNewOffset = dwNewOffset;
}

bool CSabunTagObject::ReadPieces(std::span<const std::uint8_t> image, std::size_t blockOffset) {
    // This is set before anything is read, so it is true even when reading fails.
    m_bHasPieces = true;
    const CByteReader reader(image);
    std::uint64_t position = blockOffset;
    std::uint32_t count = 0;
    // The block holds a u32 count and count entries of src, length and dst (12 bytes each), then a
    // u32 count and entries of dst, length and length bytes of data.
    if (!reader.U32(position, count)) return false;
    position += 4;
    // A count with its top bit set counts as no pieces.
    const std::uint32_t oldCount = (count & 0x80000000u) != 0 ? 0 : count;
    // The whole old-piece run is checked at once, in 64 bits so that count*12 cannot wrap. This is
    // why the reads in the loop below go unchecked.
    if (!reader.Has(position, static_cast<std::uint64_t>(oldCount) * 12)) return false;
    for (std::uint32_t k = 0; k < oldCount; ++k) {
        std::uint32_t src = 0;
        std::uint32_t length = 0;
        std::uint32_t dst = 0;
        reader.U32(position, src);
        reader.U32(position + 4, length);
        reader.U32(position + 8, dst);
        auto piece = std::make_unique<COldTagObject>();
        piece->Set(src, length, dst);
        m_arrOldPieces.Add(std::move(piece));
        position += 12;
    }
    if (!reader.U32(position, count)) return false;
    position += 4;
    // New pieces vary in length, so each one is bounds-checked as it is read rather than up front.
    const std::uint32_t newCount = (count & 0x80000000u) != 0 ? 0 : count;
    for (std::uint32_t k = 0; k < newCount; ++k) {
        std::uint32_t dst = 0;
        std::uint32_t length = 0;
        std::span<const std::uint8_t> data;
        if (!reader.U32(position, dst) || !reader.U32(position + 4, length) ||
            !reader.Bytes(position + 8, length, data)) {
            return false;
        }
        auto piece = std::make_unique<CNewTagObject>();
        piece->Set(dst, data);
        m_arrNewPieces.push_back(std::move(piece));
        // The position is 64-bit, so a length near 2^32 cannot wrap it back inside the image.
        position += 8 + static_cast<std::uint64_t>(length);
    }
    return true;
}

}  // namespace kelvaro
