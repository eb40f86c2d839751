// The discovery object: the target table, the catalogue of usable patch files in `host`, the
// installed target fonts found on the fixed drives and the download-folder files to delete after
// a fully successful update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "contracts/Contracts.h"
#include "platform/FileSystem.h"

namespace kelvaro {

// Raised by the indexed accessors for an index outside 0 to count - 1.
class CInvalidArgException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The target table: five rows of product code, font file name and patch file name. Rows
// correspond by position; the stems of a row's font and patch file names are equal.
inline constexpr int kTargetCount = 5;
inline constexpr std::size_t kTargetSlotSize = 260;
extern const char g_szTargetCodes[kTargetCount][kTargetSlotSize];
extern const char g_szTargetFonts[kTargetCount][kTargetSlotSize];
extern const char g_szTargetPatches[kTargetCount][kTargetSlotSize];

// Sub-folders met by the search, across all drives and runs; never reset.
extern std::uint32_t g_nFolderCount;

// Search limits.
inline constexpr int kMaxFolderDepth = 7;             // folders at this depth and below are not listed
inline constexpr std::size_t kMaxFileNameLength = 40;  // names this long or longer are not examined
inline constexpr std::uint32_t kFolderReportInterval = 30;
inline constexpr std::size_t kDownloadMarkerMinOffset = 6;
inline constexpr std::uint32_t kDriveTypeFixed = 3;

class CFolderCheckCtrl {
public:
    // One entry of the drive map: a root string of the drive-string list and its drive type.
    struct DriveEntry {
        std::string strRoot;
        std::uint32_t dwType = 0;
    };

    CFolderCheckCtrl();
    virtual ~CFolderCheckCtrl();
    CFolderCheckCtrl(const CFolderCheckCtrl&) = delete;
    CFolderCheckCtrl& operator=(const CFolderCheckCtrl&) = delete;

    // Fills the catalogue from the folder `host` beside the executable. Always true.
    bool BuildCatalog();

    int GetCatalogCount() const;
    const PatchCatalogEntry* GetCatalogEntry(int nIndex) const;  // throws CInvalidArgException
    int GetFoundFontCount() const;
    FoundFontRecord* GetFoundFont(int nIndex) const;             // throws CInvalidArgException
    int GetDownloadFileCount() const;
    const char* GetDownloadFile(int nIndex) const;               // throws CInvalidArgException

    // The catalogue entry whose font stem begins the file name of pszPath; null when none does.
    const PatchCatalogEntry* FindCatalogEntry(const char* pszPath) const;

    // Walks the fixed drives for installed target fonts and download-folder files. False when
    // the drive list is not available or the callback stopped the search.
    bool SearchFonts(SearchCallback callback, void* pUserData);
    bool EnumFixedDrives(SearchCallback callback, void* pUserData);
    bool SearchDrives(SearchCallback callback, void* pUserData);
    // pszFolder ends with the path separator; nDepth is 0 for a drive root.
    bool SearchFolder(const char* pszFolder, SearchCallback callback, void* pUserData, int nDepth);

    // The drive-string list as the platform gives it: zero-terminated root strings ended by an
    // empty string. Its length is the platform's (a mount table can be longer than 260 bytes).
    std::string m_szDriveStrings;
    // Fixed drives keyed by the byte offset of their root string in m_szDriveStrings, so the map
    // order is the order of the drive-string list; each root appears once.
    std::map<std::size_t, DriveEntry> m_mapDrives;
    std::vector<std::unique_ptr<FoundFontRecord>> m_arrFoundFonts;
    std::vector<std::unique_ptr<PatchCatalogEntry>> m_arrCatalog;
    std::vector<std::unique_ptr<std::string>> m_arrDownloadFiles;
    // What the search has already recorded, by identity, so that a file reached through a
    // second path (a hard link, a bind mount, a file system mounted twice, nested drive roots)
    // is recorded once, under the path that reached it first.
    std::set<platform::FileIdentity> m_setFoundFonts;
    std::set<platform::FileIdentity> m_setDownloadFiles;
    // The folders of the fixed drives: walked as drives of their own, once each, and never
    // again from a folder above them.
    std::set<platform::FileIdentity> m_setDriveFolders;

private:
    bool IsDriveRootFolder(const platform::FolderEntry& entry, const std::string& strPath) const;
    void ExamineFontFile(const std::string& strFolder, const std::string& strName);
    void ExamineDownloadFile(const std::string& strFolder, const std::string& strName);
};

// The singleton: created, with its catalogue built, on the first call.
CFolderCheckCtrl* GetFolderCheckCtrl();
// Destroys the singleton and everything it owns; the next GetFolderCheckCtrl builds a new one.
void ReleaseFolderCheckCtrl();

}  // namespace kelvaro
