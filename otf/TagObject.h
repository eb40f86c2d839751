// One table of a font: its directory entry and bytes in the installed font, and its directory
// entry and bytes in the revised font.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "otf/OpenTypeObject.h"

namespace kelvaro {

class CSabunTagObject;

// Directory entries and tables larger than this are refused (lengths are held signed).
inline constexpr std::uint32_t kMaxTableLength = 0x7FFFFFF0u;

class CTagObject : public COpenTypeObject {
public:
    // Reads the 16-byte directory entry at entryOffset of the image and returns
    // m_dwPaddedLength. IsInImage() tells afterwards whether the entry and the table lie
    // within the image; m_pData is empty when they do not.
    std::int32_t ReadEntry(std::int32_t nTypeCode, std::span<const std::uint8_t> image,
                           std::size_t entryOffset);
    bool IsInImage() const { return m_bInImage; }

    // Builds the revised table from a patch entry into a buffer of its own (m_pNewData).
    // False when a piece reads outside the installed table or writes outside the revised one.
    bool ApplyPatch(const CSabunTagObject& entry);
    // The same, building into dest (at least Align4(new length) bytes, zero-filled) instead of
    // a buffer of its own; m_pNewData then refers to dest. False as above or when dest is
    // too small.
    bool ApplyPatchInto(const CSabunTagObject& entry, std::span<std::uint8_t> dest);
    // Length of the revised table that entry gives (the installed length for an unchanged
    // table).
    std::uint32_t RevisedLength(const CSabunTagObject& entry) const;

    std::uint32_t m_dwTagRaw = 0;  // the four tag bytes as stored (no byte-order conversion)
    std::uint32_t m_dwCheckSum = 0;
    std::uint32_t m_dwOffset = 0;
    std::uint32_t m_dwLength = 0;
    char m_szTag[5] = {0, 0, 0, 0, 0};
    std::int32_t m_dwPaddedLength = 0;
    std::span<const std::uint8_t> m_pEntry;  // the entry's 16 bytes in the image
    // The table's bytes in the image: m_dwLength bytes, plus its padding when the image holds
    // it (at most m_dwPaddedLength bytes).
    std::span<const std::uint8_t> m_pData;
    std::int32_t m_nDirIndex = 0;
    std::span<std::uint8_t> m_pNewData;  // revised bytes (m_dwPaddedLength of them count)
    std::uint32_t m_dwNewTagRaw = 0;
    std::uint32_t m_dwNewCheckSum = 0;
    std::uint32_t m_dwNewOffset = 0;
    std::uint32_t m_dwNewLength = 0;

private:
    bool BuildRevised(const CSabunTagObject& entry, std::span<std::uint8_t> dest);

    bool m_bInImage = false;
    std::vector<std::uint8_t> m_newDataStore;  // owns m_pNewData when built by ApplyPatch
};

}  // namespace kelvaro
