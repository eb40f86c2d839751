/*
 * Loads a patch file into memory and decodes it: a 53-byte header, then one 18-byte record per
 * entry, each becoming an entry object that reads its own piece block. ReadPatchHeader only takes
 * the name and revision and then releases the image. ReadPatchFile keeps the image in m_pFileData
 * while the entries are parsed from it. Entries are owned by m_arrEntries and looked up by index
 * with FindEntry.
 */
#include "patch/MakeSabunData.h"

#include <cstring>
#include <limits>
#include <string>

#include "otf/ByteOrder.h"
#include "platform/FileSystem.h"

namespace kelvaro {

bool CMakeSabunData::LoadFile(const char* pszPath) {
    // Cleared first, so a failed load leaves no entries or image from an earlier one.
    Clear();
    m_nFileLength = 0;
    // A file longer than its length field can hold is refused before anything is allocated.
    if (pszPath == nullptr ||
        !platform::ReadWholeFile(pszPath, m_pFileData,
                                 static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))) {
        return false;
    }
    // An empty file is refused, since it can hold no header.
    if (m_pFileData.empty()) {
        m_pFileData.clear();
        return false;
    }
    m_nFileLength = static_cast<std::int32_t>(m_pFileData.size());
    return true;
}

bool CMakeSabunData::ReadPatchHeader(const char* pszPath, char (&szName)[33],
                                     std::uint32_t& dwRevision) {
    if (!LoadFile(pszPath)) return false;
    const CByteReader reader(m_pFileData);
    std::span<const std::uint8_t> name;
    // 40 bytes cover the magic, the 32-byte name at 4 and the revision at 36.
    if (m_pFileData.size() < 40 || std::memcmp(m_pFileData.data(), kPatchMagic, 4) != 0) {
        return false;  // the image stays loaded until Clear
    }
    // Both reads fall within the 40 bytes checked above, so neither can fail.
    reader.Bytes(4, 32, name);
    std::memcpy(szName, name.data(), 32);
    szName[32] = '\0';
    reader.U32(36, dwRevision);
    // On success only the two values are kept and the image is released.
    m_pFileData.clear();
    m_pFileData.shrink_to_fit();
    return true;
}

bool CMakeSabunData::ReadPatchFile(const char* pszPath) {
    if (!LoadFile(pszPath)) return false;
    return ReadPatchImage(m_pFileData);
}

bool CMakeSabunData::ReadPatchImage(std::span<const std::uint8_t> image) {
    m_arrEntries.clear();
    const CByteReader reader(image);
    // Header layout: magic at 0, name at 4, revision at 36, new font length at 40, entry count at
    // 44 (one byte, so at most 255 entries), and two reserved words at 45 and 49.
    if (!reader.Has(0, kPatchHeaderSize)) return false;
    std::memcpy(&m_dwMagic, image.data(), 4);
    std::memcpy(m_szFontName, image.data() + 4, 32);
    reader.U32(36, m_dwFontRevision);
    reader.U32(40, m_dwNewFontLength);
    reader.U8(44, m_nEntryCount);
    std::memcpy(&m_dwReserved1, image.data() + 45, 4);
    std::memcpy(&m_dwReserved2, image.data() + 49, 4);
    // All entry records must fit: 3 entries need 53 + 3 × 18 = 107 bytes. The product can't
    // overflow because the count is below 256.
    if (!reader.Has(kPatchHeaderSize, kPatchEntrySize * m_nEntryCount)) return false;
    for (std::size_t k = 0; k < m_nEntryCount; ++k) {
        // Entry layout: tag at 0, index at 4, rank at 5, piece offset at 6, new length at 10, new
        // offset at 14.
        const std::size_t at = kPatchHeaderSize + kPatchEntrySize * k;
        std::uint8_t tag[4];
        std::memcpy(tag, image.data() + at, 4);
        std::uint8_t index = 0;
        std::uint8_t rank = 0;
        std::uint32_t pieceOffset = 0;
        std::uint32_t newLength = 0;
        std::uint32_t newOffset = 0;
        reader.U8(at + 4, index);
        reader.U8(at + 5, rank);
        reader.U32(at + 6, pieceOffset);
        reader.U32(at + 10, newLength);
        reader.U32(at + 14, newOffset);
        auto entry = std::make_unique<CSabunTagObject>();
        entry->SetEntry(tag, index, rank, pieceOffset, newLength, newOffset);
        CSabunTagObject& added = *entry;
        // Added before its pieces are checked, so a failing entry stays in the list.
        m_arrEntries.push_back(std::move(entry));
        // Any piece offset past the image's end is refused before ReadPieces. An offset of zero
        // means the entry has no pieces.
        if (pieceOffset >= image.size()) return false;
        if (pieceOffset != 0 && !added.ReadPieces(image, pieceOffset)) return false;
    }
    return true;
}

CSabunTagObject* CMakeSabunData::FindEntry(int nIndex) const {
    for (const auto& entry : m_arrEntries) {
        if (entry->m_nIndex == nIndex) return entry.get();
    }
    return nullptr;
}

// shrink_to_fit asks the vector to give back its memory, not only to empty it.
void CMakeSabunData::Clear() {
    m_arrEntries.clear();
    m_pFileData.clear();
    m_pFileData.shrink_to_fit();
}

}  // namespace kelvaro
