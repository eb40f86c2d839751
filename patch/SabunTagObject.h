// One entry of a patch file (one table of the revised font) and its pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "otf/OpenTypeObject.h"
#include "otf/SortArray.h"

namespace kelvaro {

// A range copied from the installed table.
class COldTagObject : public COpenTypeObject {
public:
    COldTagObject() { m_nTypeCode = kTypeOldTag; }
    void Set(std::uint32_t dwSrcOffset, std::uint32_t dwLength, std::uint32_t dwDstOffset);

    std::uint32_t m_dwSrcOffset = 0;
    std::uint32_t m_dwLength = 0;
    std::uint32_t m_dwDstOffset = 0;
};

// A run of new bytes carried in the patch.
class CNewTagObject : public COpenTypeObject {
public:
    CNewTagObject() { m_nTypeCode = kTypeNewTag; }
    void Set(std::uint32_t dwDstOffset, std::span<const std::uint8_t> data);

    std::uint32_t m_dwDstOffset = 0;
    std::uint32_t m_dwLength = 0;
    std::vector<std::uint8_t> m_pData;  // the L bytes and one zero byte
};

class CSabunTagObject : public COpenTypeObject {
public:
    CSabunTagObject() { m_nTypeCode = kTypeSabunTag; }

    void SetEntry(const std::uint8_t (&tagRaw)[4], std::uint8_t nIndex, std::uint8_t nOffsetRank,
                  std::uint32_t dwPieceOffset, std::uint32_t dwNewLength,
                  std::uint32_t dwNewOffset);
    // Reads the piece block at blockOffset of the patch image; false when the block or a new
    // piece's data runs past the end of the image.
    bool ReadPieces(std::span<const std::uint8_t> image, std::size_t blockOffset);

    char m_szTag[5] = {0, 0, 0, 0, 0};
    CSortArray<COldTagObject> m_arrOldPieces;
    std::vector<std::unique_ptr<CNewTagObject>> m_arrNewPieces;
    bool m_bHasPieces = false;
    std::uint32_t m_dwTagRaw = 0;
    std::uint8_t m_nIndex = 0;
    std::uint8_t m_nOffsetRank = 0;
    std::uint32_t m_dwPieceOffset = 0;
    std::uint32_t m_dwNewLength = 0;
    std::uint32_t m_dwNewOffset = 0;
};

}  // namespace kelvaro
