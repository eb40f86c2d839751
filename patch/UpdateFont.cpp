// Reading, rebuilding, installing and checking one revised font.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "contracts/RunEvents.h"
#include "discovery/FolderCheckCtrl.h"
#include "otf/ByteOrder.h"
#include "patch/OpenTypeManager.h"
#include "patch/Progress.h"
#include "patch/TemporaryFile.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"

namespace kelvaro {
namespace {

// The wait between replacing the font file and reading it back to verify it.
constexpr unsigned kPauseAfterCopyMs = 100;
// The bound on how many names are tried for the temporary file, counting the first.
constexpr int kTempNameAttempts = 1000;

// A fixed-width path buffer is filled only when the whole path fits with its zero byte.
bool CopyPath(char (&dst)[kMaxPath], const std::string& path) {
    // An over-long path is refused and dst is left as it was. A path of kMaxPath-1 characters
    // still fits with its zero byte.
    if (path.size() >= kMaxPath) return false;
    std::memset(dst, 0, sizeof(dst));
    std::memcpy(dst, path.data(), path.size());
    return true;
}

// Digits only: the time in seconds, the remainder of a pseudo-random number by 255, and after
// many collisions the attempt number as well.
std::string TempFileName(int attempt) {
    // For example, a time of 1234 and a remainder of 7 give "12347".
    std::string name = std::to_string(platform::CurrentTimeSeconds()) +
                       std::to_string(platform::RandomNumber() % 255u);
    // From attempt 64 on, the attempt number is appended so that names still differ within the
    // same second.
    if (attempt >= 64) name += std::to_string(attempt);
    return name;
}

// pszPath must not be null. The folder keeps its trailing separator; a path with no separator
// gives an empty folder, so new names are relative.
std::string FolderOf(const char* pszPath) {
    const std::string path = pszPath;
    const std::size_t slash = path.find_last_of(platform::kPathSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::int32_t COpenTypeManager::ReadFontFile(const char* pszFontPath, ProgressCallback callback,
                                            void* context, std::int32_t nCount,
                                            std::int32_t nIndex) {
    // Clears anything left from an earlier font before this one is read.
    ResetData();
    // A file larger than a font image may be is refused at its size, before anything is
    // allocated for it.
    if (pszFontPath == nullptr ||
        !platform::ReadWholeFile(pszFontPath, m_pFileData, kMaxFontFileLength)) {
        return UPDATE_ERR_READ_FONT;
    }
    // An empty file is refused, and its buffer is released.
    if (m_pFileData.empty()) {
        ReleaseFileData();
        return UPDATE_ERR_READ_FONT;
    }
    m_nFileLength = static_cast<std::int32_t>(m_pFileData.size());
    // Parsing works on m_image only. RebuildInMemory points m_image at bytes the caller gives
    // instead of bytes read from a file.
    m_image = m_pFileData;
    // Here and in ParseFontImage, reports go out only when a context is given.
    const bool bReport = context != nullptr;
    if (bReport && ReportProgress(callback, context, nCount, nIndex, 10, false, pszFontPath,
                                  kLine2Opening) != 0) {
        return UPDATE_CANCELLED;
    }
    return ParseFontImage(pszFontPath, callback, context, nCount, nIndex, bReport);
}

std::int32_t COpenTypeManager::ParseFontImage(const char* pszFontPath, ProgressCallback callback,
                                              void* context, std::int32_t nCount,
                                              std::int32_t nIndex, bool bReport) {
    m_header.SetOwner(this);
    // The directory of m_wNumTables 16-byte entries must fit behind the 12-byte header. For
    // example, 3 tables need 60 bytes.
    const bool accepted = m_header.ReadHeader(m_image) &&
                          12u + 16u * static_cast<std::size_t>(m_header.m_wNumTables) <=
                              m_image.size();
    if (!accepted) {
        // A rejected header still sends the step-30 report. A cancel there is returned ahead of
        // the read error.
        if (bReport && ReportProgress(callback, context, nCount, nIndex, 30, false, pszFontPath,
                                      kLine2TablesRead) != 0) {
            return UPDATE_CANCELLED;
        }
        return UPDATE_ERR_READ_FONT;
    }
    if (bReport && ReportProgress(callback, context, nCount, nIndex, 20, false, pszFontPath,
                                  kLine2Reading) != 0) {
        return UPDATE_CANCELLED;
    }
    for (std::size_t i = 0; i < m_header.m_wNumTables; ++i) {
        const std::size_t entryOffset = 12 + 16 * i;
        char tag[5] = {};
        std::memcpy(tag, m_image.data() + entryOffset, 4);
        // A single unaccepted tag rejects the whole font.
        if (!IsAcceptedTableTag(tag)) return UPDATE_ERR_READ_FONT;
        auto table = std::make_unique<CTagObject>();
        table->ReadEntry(kTypeTable, m_image, entryOffset);
        const bool inside = table->IsInImage();
        // The table is stored even when it lies outside the image, before the error is returned.
        m_arrTags.push_back(std::move(table));
        if (!inside) return UPDATE_ERR_READ_FONT;  // a table outside the file
    }
    if (bReport && ReportProgress(callback, context, nCount, nIndex, 30, false, pszFontPath,
                                  kLine2TablesRead) != 0) {
        return UPDATE_CANCELLED;
    }
    // Each table remembers its slot in the directory. RebuildFont writes the table's new directory
    // entry back into the same slot.
    for (std::size_t i = 0; i < m_arrTags.size(); ++i) {
        m_arrTags[i]->m_nDirIndex = static_cast<std::int32_t>(i);
    }
    return UPDATE_OK;
}

bool COpenTypeManager::CaptureNameId13(std::size_t entryOffset, std::vector<std::uint8_t>& szMac,
                                       std::vector<std::uint8_t>& szWin) {
    // entryOffset is compared with the size before it is subtracted, so the subtraction cannot
    // wrap.
    if (entryOffset > m_image.size() || m_image.size() - entryOffset < 16 ||
        std::memcmp(m_image.data() + entryOffset, "name", 4) != 0) {
        return false;
    }
    CTagNameObject name;
    name.ReadEntry(kTypeNameTableEntry, m_image, entryOffset);
    if (!name.ReadName(m_image)) return false;
    return name.GetNameId13Strings(szMac, szWin);
}

// Both buffers are cleared first. The search stops at the first name table whose strings are
// obtained.
bool COpenTypeManager::CaptureAllNameId13() {
    m_szMacNameId13.clear();
    m_szWinNameId13.clear();
    for (std::size_t i = 0; i < m_header.m_wNumTables; ++i) {
        if (CaptureNameId13(12 + 16 * i, m_szMacNameId13, m_szWinNameId13)) return true;
    }
    return false;
}

bool COpenTypeManager::IsReleaseOf(const PatchCatalogEntry& entry) {
    std::uint32_t dwRevision = 0;
    bool bRevision = false;
    // The loop stops at the first table whose head revision matches. dwRevision is not read
    // afterwards.
    for (std::size_t i = 0; i < m_header.m_wNumTables && !bRevision; ++i) {
        bRevision = CheckHeadRevision(12 + 16 * i, entry, dwRevision);
    }
    if (!bRevision) return false;
    // A matching revision alone is not enough; some table must also hold a matching name record.
    for (std::size_t i = 0; i < m_header.m_wNumTables; ++i) {
        if (CheckNameRecord(12 + 16 * i, entry)) return true;
    }
    return false;
}

bool COpenTypeManager::CheckPatchLayout(
    std::vector<std::pair<CSabunTagObject*, CTagObject*>>& plan) const {
    // Every table of the installed font is rebuilt exactly once, each at a place of its own
    // inside the revised font, behind its directory and at a multiple of 4; the revised font
    // ends with its last table.
    const std::size_t count = m_pPatchData->m_nEntryCount;
    // The patch must name exactly as many entries as the installed font has tables and directory
    // slots.
    if (count != m_arrTags.size() || count != m_header.m_wNumTables) return false;
    const std::uint64_t fontLength = m_pPatchData->m_dwNewFontLength;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    // The header and directory come first as a reserved range, so no table may overlap them.
    ranges.emplace_back(0, 12 + 16 * static_cast<std::uint64_t>(count));
    plan.clear();
    for (std::size_t i = 0; i < count; ++i) {
        CSabunTagObject* entry = m_pPatchData->FindEntry(static_cast<int>(i));
        if (entry == nullptr) return false;
        CTagObject* table = FindTagObject(entry->m_szTag);
        if (table == nullptr) return false;
        // Checking every earlier step catches a table that two entries name.
        for (const auto& step : plan) {
            if (step.second == table) return false;  // one table named twice
        }
        const std::uint64_t length = table->RevisedLength(*entry);
        if (length > kMaxTableLength) return false;
        const std::uint64_t offset = entry->m_dwNewOffset;
        // The unpadded end must lie within the font length, and the offset must be a multiple of
        // 4.
        if (offset % 4 != 0 || offset + length > fontLength) return false;
        // The stored range ends at the padded length. For example, a length of 10 at offset 100
        // takes 100 to 112.
        ranges.emplace_back(offset, offset + ((length + 3) & ~std::uint64_t{3}));
        plan.emplace_back(entry, table);
    }
    if (ranges.front().second > fontLength) return false;
    // Nothing behind the last table but its padding.
    std::uint64_t lastEnd = 0;
    for (const auto& range : ranges) lastEnd = std::max(lastEnd, range.second);
    // The font may end inside the last table's padding but not beyond it. With 100 to 112 as the
    // last range, a length of 110 passes and 113 fails.
    if (fontLength > lastEnd) return false;
    // Sorted by start, any range that begins before the furthest end seen so far is an overlap.
    // Empty ranges, from zero-length tables, are skipped.
    std::sort(ranges.begin(), ranges.end());
    std::uint64_t end = 0;
    for (const auto& [first, last] : ranges) {
        if (first == last) continue;
        if (first < end) return false;
        end = std::max(end, last);
    }
    return true;
}

std::int32_t COpenTypeManager::RebuildFont(const char* pszFontPath, ProgressCallback callback,
                                           void* context, std::int32_t nCount,
                                           std::int32_t nIndex) {
    m_dwNewFontLength = m_pPatchData->m_dwNewFontLength;
    std::vector<std::pair<CSabunTagObject*, CTagObject*>> plan;
    if (!CheckPatchLayout(plan)) return UPDATE_ERR_READ_FONT;

    // The revised font with room behind it for the last table's padding, all zero.
    platform::ResizeLargeBuffer(m_pNewFontData, static_cast<std::size_t>(m_dwNewFontLength) + 4);
    std::uint8_t* font = m_pNewFontData.data();
    // The font header fields are copied unchanged from the installed font.
    PutBigEndian32(font + 0, m_header.m_dwSfntVersion);
    PutBigEndian16(font + 4, m_header.m_wNumTables);
    PutBigEndian16(font + 6, m_header.m_wSearchRange);
    PutBigEndian16(font + 8, m_header.m_wEntrySelector);
    PutBigEndian16(font + 10, m_header.m_wRangeShift);

    // Each table is built straight into its place in the revised font.
    for (const auto& [entry, table] : plan) {
        const std::uint32_t length = table->RevisedLength(*entry);
        const std::size_t padded = static_cast<std::size_t>(Align4(static_cast<std::int32_t>(length)));
        // CheckPatchLayout has already proved that each padded span lies inside the buffer and
        // overlaps no other.
        const std::span<std::uint8_t> place(font + entry->m_dwNewOffset, padded);
        // Only the table's own bytes are part of the font; its padding stays zero.
        if (!table->ApplyPatchInto(*entry, place)) return UPDATE_ERR_READ_FONT;
    }
    // The directory is written after all tables. Each entry goes to the table's original slot, and
    // the tag is copied as raw bytes.
    for (const auto& table : m_arrTags) {
        std::uint8_t* dir = font + 12 + 16 * static_cast<std::size_t>(table->m_nDirIndex);
        std::memcpy(dir, &table->m_dwNewTagRaw, 4);
        PutBigEndian32(dir + 4, table->m_dwNewCheckSum);
        PutBigEndian32(dir + 8, table->m_dwNewOffset);
        PutBigEndian32(dir + 12, table->m_dwNewLength);
    }

    // The serial number is written before the checksums are recalculated, and the first error
    // stops the chain.
    std::int32_t status = WriteSerialNumber(
        pszFontPath, m_header.m_dwSfntVersion, m_header.m_wNumTables, m_header.m_wSearchRange,
        m_header.m_wEntrySelector, m_header.m_wRangeShift, callback, context, nCount, nIndex);
    if (status != UPDATE_OK) return status;
    return RecalcCheckSum(pszFontPath, m_header.m_dwSfntVersion, m_header.m_wNumTables,
                          m_header.m_wSearchRange, m_header.m_wEntrySelector,
                          m_header.m_wRangeShift, callback, context, nCount, nIndex);
}

std::int32_t COpenTypeManager::BuildNewFont(const char* pszFontPath, const char* pszPatchPath,
                                            char (&szTempPath)[kMaxPath],
                                            ProgressCallback callback, void* context,
                                            std::int32_t nCount, std::int32_t nIndex) {
    // These reports do not depend on context, unlike ReadFontFile's. Without a callback they
    // simply return 0.
    if (ReportProgress(callback, context, nCount, nIndex, 40, false, pszFontPath,
                       kLine2Opening) != 0) {
        return UPDATE_CANCELLED;
    }
    m_pPatchData = std::make_unique<CMakeSabunData>();
    if (!m_pPatchData->ReadPatchFile(pszPatchPath)) return UPDATE_ERR_READ_PATCH;
    if (ReportProgress(callback, context, nCount, nIndex, 55, false, pszFontPath,
                       kLine2Reading) != 0) {
        return UPDATE_CANCELLED;
    }
    std::int32_t result = RebuildFont(pszFontPath, callback, context, nCount, nIndex);
    if (result != UPDATE_OK) return result;
    // A cancel at step 90 does not return at once. The temporary file is still written and owned,
    // and the cancel result then stops UpdateFont before the font is replaced.
    if (ReportProgress(callback, context, nCount, nIndex, 90, true, pszFontPath,
                       kLine2Creating) != 0) {
        result = UPDATE_CANCELLED;
    }

    // The temporary file is always a new file of our own, never an existing one.
    const std::span<const std::uint8_t> revised(m_pNewFontData.data(), m_dwNewFontLength);
    // The folder is taken once, because szTempPath is overwritten by each new name.
    const std::string folder = FolderOf(szTempPath);
    platform::CreateResult created = platform::CreateNewFile(szTempPath, revised);
    // Only a name that already exists leads to another try. Any other failure ends the loop and
    // returns the error below.
    for (int attempt = 1; created == platform::CreateResult::Exists && attempt < kTempNameAttempts;
         ++attempt) {
        if (!CopyPath(szTempPath, folder + TempFileName(attempt))) return UPDATE_ERR_CREATE_TEMP;
        created = platform::CreateNewFile(szTempPath, revised);
    }
    if (created != platform::CreateResult::Created) return UPDATE_ERR_CREATE_TEMP;
    // The file is owned only once it has been created, so an existing file of the same name is
    // never removed.
    m_tempFile.Own(szTempPath);
    ReportRevisedFontBuilt(pszFontPath == nullptr ? "" : pszFontPath, revised);

    // The sum of the bytes written is what the installed copy is checked against after the
    // replacement.
    m_dwWrittenSum += SumWholeWords(revised);
    // The revised image is freed once it is on disk.
    m_pNewFontData.clear();
    m_pNewFontData.shrink_to_fit();
    return result;
}

std::int32_t COpenTypeManager::VerifyInstalledFont(const char* pszFontPath,
                                                   std::uint32_t dwExpectedSum) {
    std::vector<std::uint8_t> data;
    // No revised font is longer than a patch can say.
    if (pszFontPath == nullptr ||
        !platform::ReadWholeFile(pszFontPath, data, std::numeric_limits<std::uint32_t>::max()) ||
        data.empty()) {
        return UPDATE_ERR_READ_BACK;
    }
    // Only the whole-word sums are compared, not the bytes themselves.
    return SumWholeWords(data) == dwExpectedSum ? UPDATE_OK : UPDATE_ERR_CHECKSUM;
}

std::int32_t COpenTypeManager::UpdateFont(const char* pszFontPath, std::uint32_t /*dwRevision*/,
                                          ProgressCallback callback, void* context,
                                          std::int32_t nCount, std::int32_t nIndex) {
    if (pszFontPath == nullptr) return UPDATE_ERR_READ_FONT;
    // Every failure of the read, a cancel included, is reported as a read error, and the state is
    // reset.
    if (ReadFontFile(pszFontPath, callback, context, nCount, nIndex) != UPDATE_OK) {
        ResetData();
        return UPDATE_ERR_READ_FONT;
    }
    if (!CaptureAllNameId13()) return UPDATE_ERR_READ_FONT;
    // The catalogue entry found for this path gives the patch file to apply.
    const PatchCatalogEntry* entry = GetFolderCheckCtrl()->FindCatalogEntry(pszFontPath);
    if (entry == nullptr) return UPDATE_ERR_READ_FONT;
    // The bytes just read must still be the release that the patch revises: a font that was
    // revised already (reached again through another path or a link) is left as it is.
    if (!IsReleaseOf(*entry)) return UPDATE_ERR_READ_FONT;
    const std::string strPatchPath = entry->szPatchPath;

    char szTempPath[kMaxPath] = {};
    // The first temporary name uses attempt 0, in the system's temporary folder.
    if (!CopyPath(szTempPath, platform::GetTempFolder() + TempFileName(0))) {
        return UPDATE_ERR_CREATE_TEMP;
    }
    // Only a file that this update created is deleted, and it is deleted whichever way the
    // update ends, exceptions included.
    struct RemoveOnExit {
        CTemporaryFile& file;
        ~RemoveOnExit() { file.Remove(); }
    } removeTemp{m_tempFile};

    std::int32_t status =
        BuildNewFont(pszFontPath, strPatchPath.c_str(), szTempPath, callback, context, nCount,
                     nIndex);
    if (status != UPDATE_OK) return status;
    // The original's owner and permissions, taken before it is replaced, for a restore.
    platform::FileAttributes original;
    if (!platform::ReplaceFileContents(szTempPath, pszFontPath, &original)) return UPDATE_ERR_COPY;
    // The answer is ignored: the file is already replaced, so there is nothing left to cancel.
    ReportProgress(callback, context, nCount, nIndex, 100, true, pszFontPath, kLine2Copying);
    platform::SleepMilliseconds(kPauseAfterCopyMs);
    status = VerifyInstalledFont(pszFontPath, m_dwWrittenSum);
    if (status != UPDATE_OK) {
        // The installed copy is not what was written: put the original bytes back, as durably
        // as they were replaced and with the original's owner and permissions.
        m_bRestoreFailed = !platform::RestoreFileContents(pszFontPath, m_pFileData, original);
    }
    // The tables and the file's bytes are released both after a good check and after a restore.
    m_arrTags.clear();
    ReleaseFileData();
    return status;
}

// Rebuilds without touching files or sending reports, on a fresh local manager so that this
// object's state stays as it was.
std::int32_t COpenTypeManager::RebuildInMemory(std::span<const std::uint8_t> installedFont,
                                               std::span<const std::uint8_t> patchFile,
                                               std::vector<std::uint8_t>& revisedFont) {
    revisedFont.clear();
    COpenTypeManager manager;
    // The limit keeps the size within m_nFileLength's int32 range.
    if (installedFont.empty() ||
        installedFont.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return UPDATE_ERR_READ_FONT;
    }
    manager.m_nFileLength = static_cast<std::int32_t>(installedFont.size());
    manager.m_image = installedFont;
    // An empty path, no callback and no context mean no reports are made.
    if (manager.ParseFontImage("", nullptr, nullptr, 1, 0, false) != UPDATE_OK) {
        return UPDATE_ERR_READ_FONT;
    }
    if (!manager.CaptureAllNameId13()) return UPDATE_ERR_READ_FONT;
    manager.m_pPatchData = std::make_unique<CMakeSabunData>();
    // On this path the patch must also carry its magic.
    if (!manager.m_pPatchData->ReadPatchImage(patchFile) || !manager.m_pPatchData->HasMagic()) {
        return UPDATE_ERR_READ_PATCH;
    }
    // The release that the patch's header names, as the catalogue would hold it.
    PatchCatalogEntry release{};
    std::memcpy(release.szFontName, manager.m_pPatchData->m_szFontName,
                sizeof(manager.m_pPatchData->m_szFontName));
    release.dwFontRevision = manager.m_pPatchData->m_dwFontRevision;
    if (!manager.IsReleaseOf(release)) return UPDATE_ERR_READ_FONT;
    const std::int32_t status = manager.RebuildFont("", nullptr, nullptr, 1, 0);
    if (status != UPDATE_OK) return status;
    // The buffer is moved and then cut to the font length, which drops the trailing padding bytes.
    revisedFont = std::move(manager.m_pNewFontData);
    revisedFont.resize(manager.m_dwNewFontLength);
    return UPDATE_OK;
}

}  // namespace kelvaro
