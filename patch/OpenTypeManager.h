// The per-font object of the patch engine: reads an installed font, identifies it against a
// patch catalogue entry, rebuilds it from its patch, installs the revised font and checks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "contracts/Contracts.h"
#include "otf/OpenTypeHeader.h"
#include "otf/OpenTypeObject.h"
#include "otf/TagNameObject.h"
#include "otf/TagObject.h"
#include "patch/MakeSabunData.h"
#include "patch/TemporaryFile.h"

namespace kelvaro {

// The table tags that an installed font may contain.
inline constexpr int kTableTagCount = 17;
extern const char g_szTableTags[kTableTagCount][5];

// True when the four tag bytes, taken as a text, equal one of g_szTableTags exactly.
bool IsAcceptedTableTag(const char* pszTag);

// The temporary file's path limit, with its zero byte. Font and patch paths have none.
inline constexpr std::size_t kMaxPath = 260;

// The longest installed font file that the update reads (its length is held signed).
inline constexpr std::uint64_t kMaxFontFileLength = 0x7FFFFFFFu;

class COpenTypeManager : public COpenTypeObject {
public:
    COpenTypeManager();
    ~COpenTypeManager() override;
    COpenTypeManager(const COpenTypeManager&) = delete;
    COpenTypeManager& operator=(const COpenTypeManager&) = delete;

    // Releases the installed image, the table objects, the patch and the revised font.
    void ResetData();
    // The first table object whose tag equals pszTag exactly, or null.
    CTagObject* FindTagObject(const char* pszTag) const;

    // Identification: true when the file at pszPath is the release that entry's patch revises
    // (head fontRevision and fifth name record); dwRevision receives the fontRevision read.
    bool IdentifyFont(const char* pszPath, const PatchCatalogEntry& entry, std::uint32_t& dwRevision);
    // The same test on a font image that the caller holds.
    bool IdentifyImage(std::span<const std::uint8_t> image, const PatchCatalogEntry& entry,
                       std::uint32_t& dwRevision);
    bool CheckHeadRevision(std::size_t entryOffset, const PatchCatalogEntry& entry,
                           std::uint32_t& dwRevision);
    bool CheckNameRecord(std::size_t entryOffset, const PatchCatalogEntry& entry);

    // Revises one installed font end to end and returns its UpdateStatus.
    std::int32_t UpdateFont(const char* pszFontPath, std::uint32_t dwRevision,
                            ProgressCallback callback, void* context, std::int32_t nCount,
                            std::int32_t nIndex);
    // Reads the installed font and its directory: 0, 1 or 8.
    std::int32_t ReadFontFile(const char* pszFontPath, ProgressCallback callback, void* context,
                              std::int32_t nCount, std::int32_t nIndex);
    // Builds the revised font and writes it to a new temporary file. szTempPath holds the
    // wanted path; when a file of that name exists the build picks another digits-only name
    // in the same folder and leaves it in szTempPath. Returns 0, 1, 3, 8, 9, 10 or 12.
    std::int32_t BuildNewFont(const char* pszFontPath, const char* pszPatchPath,
                              char (&szTempPath)[kMaxPath], ProgressCallback callback,
                              void* context, std::int32_t nCount, std::int32_t nIndex);
    // Reads the installed copy back and compares its word sum: 0, 11 or 13.
    std::int32_t VerifyInstalledFont(const char* pszFontPath, std::uint32_t dwExpectedSum);
    // For the directory entry at entryOffset of the installed image: when it is the name
    // table, fills the two name ID 13 buffers; true when both strings were found.
    bool CaptureNameId13(std::size_t entryOffset, std::vector<std::uint8_t>& szMac,
                         std::vector<std::uint8_t>& szWin);
    // Carry-over of the name ID 13 strings into the revised font (0, 8 or 10) and the renewal
    // of the head checksum and checkSumAdjustment (0, 8 or 12).
    std::int32_t WriteSerialNumber(const char* pszFontPath, std::uint32_t dwSfntVersion,
                                   std::uint16_t wNumTables, std::uint16_t wSearchRange,
                                   std::uint16_t wEntrySelector, std::uint16_t wRangeShift,
                                   ProgressCallback callback, void* context, std::int32_t nCount,
                                   std::int32_t nIndex);
    std::int32_t RecalcCheckSum(const char* pszFontPath, std::uint32_t dwSfntVersion,
                                std::uint16_t wNumTables, std::uint16_t wSearchRange,
                                std::uint16_t wEntrySelector, std::uint16_t wRangeShift,
                                ProgressCallback callback, void* context, std::int32_t nCount,
                                std::int32_t nIndex);

    // The rebuild of UpdateFont done in memory: installedFont's name ID 13 strings carried
    // over, checksums renewed. Returns the UpdateStatus (0, 1, 9, 10 or 12).
    static std::int32_t RebuildInMemory(std::span<const std::uint8_t> installedFont,
                                        std::span<const std::uint8_t> patchFile,
                                        std::vector<std::uint8_t>& revisedFont);

    std::int32_t m_nFileLength = 0;
    std::vector<std::uint8_t> m_pFileData;
    COpenTypeHeader m_header;
    std::vector<std::uint8_t> m_pNewFontData;  // the revised font while it is being built
    std::uint32_t m_dwNewFontLength = 0;
    // The installed font's Macintosh and Windows name ID 13 strings, whole, as stored.
    std::vector<std::uint8_t> m_szMacNameId13;
    std::vector<std::uint8_t> m_szWinNameId13;
    std::vector<std::unique_ptr<CTagObject>> m_arrTags;
    std::unique_ptr<CMakeSabunData> m_pPatchData;
    std::uint32_t m_dwWrittenSum = 0;
    // Set when the check after the copy failed and the original could not be put back either:
    // the installed file may then be neither the original nor the revised font.
    bool m_bRestoreFailed = false;

private:
    // Accepts the held image (m_image): offset table, directory, accepted tags, every entry
    // and table inside the image. Reports steps 20 and 30 when bReport. 0, 1 or 8.
    std::int32_t ParseFontImage(const char* pszFontPath, ProgressCallback callback, void* context,
                                std::int32_t nCount, std::int32_t nIndex, bool bReport);
    bool CaptureAllNameId13();
    // True when the held image is the release that entry names, tested as identification tests
    // it: a head fontRevision equal to the entry's, then a fifth name record equal to its name.
    bool IsReleaseOf(const PatchCatalogEntry& entry);
    bool IdentifyHeldImage(const PatchCatalogEntry& entry, std::uint32_t& dwRevision);
    // From m_pPatchData and the installed tables into m_pNewFontData, name ID 13 strings and
    // checksums included: 0, 1, 8, 10 or 12.
    std::int32_t RebuildFont(const char* pszFontPath, ProgressCallback callback, void* context,
                             std::int32_t nCount, std::int32_t nIndex);
    bool CheckPatchLayout(std::vector<std::pair<CSabunTagObject*, CTagObject*>>& plan) const;
    void ReleaseFileData();

    std::span<const std::uint8_t> m_image;  // the installed font: m_pFileData or a caller's
    CTemporaryFile m_tempFile;              // the temporary file this update created
};

}  // namespace kelvaro
