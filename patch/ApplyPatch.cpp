// Building a revised table from the installed table and a patch entry.
#include <algorithm>
#include <cstring>

#include "otf/ByteOrder.h"
#include "otf/TagObject.h"
#include "patch/SabunTagObject.h"

namespace kelvaro {

// An entry without pieces leaves the table at its installed length.
std::uint32_t CTagObject::RevisedLength(const CSabunTagObject& entry) const {
    return entry.m_bHasPieces ? entry.m_dwNewLength : m_dwLength;
}

// Writes the revised table into dest: first the installed bytes each old piece names, then each
// new piece's bytes, later writes overwriting earlier ones. m_dwPaddedLength is already the
// revised padded length that PrepareLength set.
bool CTagObject::BuildRevised(const CSabunTagObject& entry, std::span<std::uint8_t> dest) {
    m_nDirIndex = entry.m_nIndex;
    const std::size_t padded = static_cast<std::size_t>(m_dwPaddedLength);
    if (dest.size() < padded) return false;
    if (entry.m_bHasPieces) {
        for (const auto& piece : entry.m_arrOldPieces) {
            const std::uint64_t src = piece->m_dwSrcOffset;
            const std::uint64_t dst = piece->m_dwDstOffset;
            const std::uint64_t length = piece->m_dwLength;
            // Only the installed table's own bytes: never its padding or the next table.
            if (src > m_dwLength || length > m_dwLength - src) return false;
            // Writes stay within the revised padded length. For example, padded 12 allows dst 8
            // with length 4 but not with length 5.
            if (dst > padded || length > padded - dst) return false;
            if (length != 0) {
                std::memmove(dest.data() + static_cast<std::size_t>(dst),
                             m_pData.data() + static_cast<std::size_t>(src),
                             static_cast<std::size_t>(length));
            }
        }
        // New pieces are written after old ones, so where they overlap, the patch's own bytes win.
        for (const auto& piece : entry.m_arrNewPieces) {
            const std::uint64_t dst = piece->m_dwDstOffset;
            const std::uint64_t length = piece->m_dwLength;
            if (dst > padded || length > padded - dst) return false;
            if (length != 0) {
                std::memcpy(dest.data() + static_cast<std::size_t>(dst), piece->m_pData.data(),
                            static_cast<std::size_t>(length));
            }
        }
        m_dwNewLength = entry.m_dwNewLength;
        // The revised font holds the table's own bytes and zeros behind them: a piece that
        // reached into the padding leaves nothing there, and the checksum sums what is written.
        std::fill(dest.begin() + static_cast<std::ptrdiff_t>(m_dwNewLength),
                  dest.begin() + static_cast<std::ptrdiff_t>(padded), std::uint8_t{0});
    } else {
        // An unchanged table is copied as is. It is refused when fewer than m_dwLength of its
        // bytes were found, as when the entry lay outside the image and m_pData is empty.
        if (m_pData.size() < m_dwLength) return false;
        if (m_dwLength != 0) std::memcpy(dest.data(), m_pData.data(), m_dwLength);
        m_dwNewLength = m_dwLength;
    }
    m_pNewData = dest.first(padded);
    m_dwNewTagRaw = m_dwTagRaw;
    m_dwNewOffset = entry.m_dwNewOffset;
    // The checksum covers the padded length with its zeros, for example 10 table bytes plus 2 zero
    // bytes.
    m_dwNewCheckSum = CalcCheckSum(m_pNewData.data(), static_cast<std::uint32_t>(padded));
    return true;
}

namespace {

// Fails for a revised length above kMaxTableLength, so the int32 cast and Align4 can't overflow.
// padded receives the revised table's aligned length.
bool PrepareLength(const CTagObject& table, const CSabunTagObject& entry, std::int32_t& padded) {
    const std::uint32_t length = table.RevisedLength(entry);
    if (length > kMaxTableLength) return false;
    padded = Align4(static_cast<std::int32_t>(length));
    return true;
}

}  // namespace

bool CTagObject::ApplyPatch(const CSabunTagObject& entry) {
    m_newDataStore.clear();
    m_pNewData = {};
    // Cleared first, so a failed patch leaves no revised data or fields from an earlier call.
    m_dwNewTagRaw = m_dwNewCheckSum = m_dwNewOffset = m_dwNewLength = 0;
    // From here on, m_dwPaddedLength holds the revised table's padded length instead of the
    // installed one.
    if (!PrepareLength(*this, entry, m_dwPaddedLength)) return false;
    // Zero-filled, so the padding behind the revised bytes reads as zeros in the unchanged case
    // too.
    m_newDataStore.assign(static_cast<std::size_t>(m_dwPaddedLength) + 1, 0);
    return BuildRevised(entry, m_newDataStore);
}

bool CTagObject::ApplyPatchInto(const CSabunTagObject& entry, std::span<std::uint8_t> dest) {
    m_newDataStore.clear();
    m_pNewData = {};
    m_dwNewTagRaw = m_dwNewCheckSum = m_dwNewOffset = m_dwNewLength = 0;
    if (!PrepareLength(*this, entry, m_dwPaddedLength)) return false;
    // dest is not zeroed here; the caller must pass it zero-filled.
    return BuildRevised(entry, dest);
}

}  // namespace kelvaro
