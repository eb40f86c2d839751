// A patch file in memory: its header and its entries with their pieces.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "otf/OpenTypeObject.h"
#include "patch/SabunTagObject.h"

namespace kelvaro {

inline constexpr std::size_t kPatchHeaderSize = 53;
inline constexpr std::size_t kPatchEntrySize = 18;
inline constexpr char kPatchMagic[5] = "QOTP";

class CMakeSabunData : public COpenTypeObject {
public:
    CMakeSabunData() { m_nTypeCode = kTypeSabunData; }
    ~CMakeSabunData() override { Clear(); }
    CMakeSabunData(const CMakeSabunData&) = delete;
    CMakeSabunData& operator=(const CMakeSabunData&) = delete;

    // Reads the file; when it begins with "QOTP", fills szName with the 32 font-name bytes and
    // a zero byte and dwRevision with the font revision, and returns true.
    bool ReadPatchHeader(const char* pszPath, char (&szName)[33], std::uint32_t& dwRevision);
    // Reads the whole file into m_pFileData and parses it (ReadPatchImage).
    bool ReadPatchFile(const char* pszPath);
    // Parses a patch image held by the caller: the header and every entry with its pieces.
    // False when the image is shorter than its header or entry records, or an entry's piece
    // block lies outside it (the entries read so far stay in the list). The magic is not
    // tested here.
    bool ReadPatchImage(std::span<const std::uint8_t> image);
    // The first entry in file order whose index is nIndex, or null.
    CSabunTagObject* FindEntry(int nIndex) const;
    // Deletes every entry and releases the file image; the header fields stay.
    void Clear();

    bool HasMagic() const { return std::memcmp(&m_dwMagic, kPatchMagic, 4) == 0; }

    std::vector<std::unique_ptr<CSabunTagObject>> m_arrEntries;
    std::uint32_t m_dwMagic = 0;      // as stored
    char m_szFontName[32] = {};
    std::uint32_t m_dwFontRevision = 0;
    std::uint32_t m_dwNewFontLength = 0;
    std::uint8_t m_nEntryCount = 0;
    std::uint32_t m_dwReserved1 = 0;  // as stored
    std::uint32_t m_dwReserved2 = 0;  // as stored
    std::int32_t m_nFileLength = 0;
    std::vector<std::uint8_t> m_pFileData;

private:
    bool LoadFile(const char* pszPath);
};

}  // namespace kelvaro
