// The search of the fixed drives for installed target fonts and download-folder files.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "contracts/RunEvents.h"
#include "discovery/FolderCheckCtrl.h"
#include "discovery/SearchRules.h"
#include "patch/OpenTypeManager.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"

namespace kelvaro {
namespace {

// Progress texts appended after a drive root and after a sub-folder path, respectively.
constexpr std::string_view kDriveSearchedText = "ドライブを検索しました。";
constexpr std::string_view kSearchingText = "を検索しています。";

// A null callback means the search goes on; a nonzero callback result turns into false, which the
// callers pass up as a stop.
bool Report(SearchCallback callback, void* pUserData, const std::string& strPath,
            std::string_view text) {
    if (callback == nullptr) return true;
    std::string strText = strPath;
    strText.append(text);
    return callback(strText.c_str(), pUserData) == 0;
}

}  // namespace

// The drive map and the found-font and download-file identity sets are not cleared here. A second
// call on the same object therefore keeps the earlier drives and records no file already found.
bool CFolderCheckCtrl::SearchFonts(SearchCallback callback, void* pUserData) {
    if (!EnumFixedDrives(callback, pUserData)) return false;
    return SearchDrives(callback, pUserData);
}

// Walks the zero-separated root strings until an empty string or the end of the buffer. For
// "/\0/mnt\0\0" the offsets are 0 and 2. Every root is reported to the callback, fixed or not.
bool CFolderCheckCtrl::EnumFixedDrives(SearchCallback callback, void* pUserData) {
    if (!platform::GetLogicalDriveStrings(m_szDriveStrings)) return false;
    std::size_t nPos = 0;
    while (nPos < m_szDriveStrings.size() && m_szDriveStrings[nPos] != '\0') {
        const std::string strRoot(m_szDriveStrings.c_str() + nPos);
        if (platform::GetDriveType(strRoot) == platform::kDriveFixed) {
            // A root met again replaces its entry and keeps its place.
            bool bKnown = false;
            // A root already in the map keeps its first offset, and so its place in the walk
            // order; the new offset is not added.
            for (auto& [nOffset, drive] : m_mapDrives) {
                if (drive.strRoot == strRoot) {
                    drive.dwType = kDriveTypeFixed;
                    bKnown = true;
                }
            }
            if (!bKnown) m_mapDrives[nPos] = DriveEntry{strRoot, kDriveTypeFixed};
        }
        if (!Report(callback, pUserData, strRoot, kDriveSearchedText)) return false;
        nPos += strRoot.size() + 1;
    }
    return true;
}

// The identities of all drive roots are collected first so that SearchFolder can skip a sub-folder
// that is another drive's root. The drives are then walked in map order, which is drive-list
// order.
bool CFolderCheckCtrl::SearchDrives(SearchCallback callback, void* pUserData) {
    m_setDriveFolders.clear();
    for (const auto& [nOffset, drive] : m_mapDrives) {
        platform::FileIdentity identity;
        if (platform::GetFileIdentity(drive.strRoot, identity)) m_setDriveFolders.insert(identity);
    }
    // Two roots that are the same folder (the same file system mounted twice, a bind mount, two
    // names of one folder) are walked once, at the first of them.
    std::set<platform::FileIdentity> walked;
    for (const auto& [nOffset, drive] : m_mapDrives) {
        const std::string strRoot = drive.strRoot;
        platform::FileIdentity identity;
        // A root whose identity cannot be had is never put in walked, so it is searched even if it
        // is the same folder as another root.
        if (platform::GetFileIdentity(strRoot, identity) && !walked.insert(identity).second) {
            ReportRunEvent("drive " + strRoot +
                           " passed over: the same folder as a drive before it");
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool bCompleted = SearchFolder(strRoot.c_str(), callback, pUserData, 0);
        if (HasRunEventSink()) {
            char szTime[32];
            std::snprintf(szTime, sizeof(szTime), "%.3f s",
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                              .count());
            ReportRunEvent("drive " + strRoot + (bCompleted ? " searched in " : " stopped after ") +
                           szTime);
        }
        // SearchFolder returns false only when the callback asked to stop, so one stopped drive
        // ends the whole search.
        if (!bCompleted) return false;
    }
    return true;
}

bool CFolderCheckCtrl::IsDriveRootFolder(const platform::FolderEntry& entry,
                                         const std::string& strPath) const {
    if (m_setDriveFolders.empty()) return false;
    platform::FileIdentity identity;
    // ListFolder's identity is used when it supplied one. When no identity can be had at all, the
    // folder counts as an ordinary folder and is walked.
    if (entry.identity) {
        identity = *entry.identity;
    } else if (!platform::GetFileIdentity(strPath, identity)) {
        return false;
    }
    return m_setDriveFolders.count(identity) != 0;
}

bool CFolderCheckCtrl::SearchFolder(const char* pszFolder, SearchCallback callback,
                                    void* pUserData, int nDepth) {
    // A drive root has depth 0, so folders at depths 0 to 6 are listed and one at depth 7 is not.
    // A folder that cannot be listed counts as searched and the walk goes on.
    if (pszFolder == nullptr || nDepth + 1 > kMaxFolderDepth) return true;
    const std::string strFolder(pszFolder);
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(strFolder, entries)) return true;

    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::EntryKind::Directory) {
            if (entry.name == "." || entry.name == "..") continue;
            std::string strSub = strFolder;
            strSub += entry.name;
            strSub += platform::kPathSeparator;
            // Every sub-folder met is counted before the checks, including drive roots skipped
            // below and folders too deep to be listed. Because the count is global, which folders
            // trigger a report depends on earlier runs.
            ++g_nFolderCount;
            if (g_nFolderCount % kFolderReportInterval == 0 &&
                !Report(callback, pUserData, strSub, kSearchingText)) {
                return false;
            }
            // A drive root that lies inside this drive is walked as a drive of its own, with
            // the whole depth from its root, and not a second time from here.
            if (IsDriveRootFolder(entry, strSub)) continue;
            if (!SearchFolder(strSub.c_str(), callback, pUserData, nDepth + 1)) return false;
            continue;
        }
        // Links, mount points and special files are neither walked nor opened.
        if (entry.kind != platform::EntryKind::File) continue;
        if (!discovery::IsExaminedName(entry.name)) continue;
        // A file that passes IsExaminedName is offered to both examiners, each of which applies
        // its own name test.
        ExamineFontFile(strFolder, entry.name);
        ExamineDownloadFile(strFolder, entry.name);
    }
    return true;
}

// The first catalogue entry whose IdentifyFont accepts the file gets it. Only an accepted file's
// identity is stored, so a refused file is examined again if it is reached through another path.
void CFolderCheckCtrl::ExamineFontFile(const std::string& strFolder, const std::string& strName) {
    if (discovery::FontCandidateRow(strName) < 0) return;

    const std::string strPath = strFolder + strName;
    // A file already recorded under another path is not opened again; a file whose identity
    // cannot be had could not be told apart from one recorded, so it is passed over.
    platform::FileIdentity identity;
    if (!platform::GetFileIdentity(strPath, identity)) {
        ReportRunEvent("candidate " + strPath + " passed over: it cannot be looked at");
        return;
    }
    if (m_setFoundFonts.count(identity) != 0) {
        ReportRunEvent("candidate " + strPath + " passed over: the same file was found before");
        return;
    }
    for (const auto& pEntry : m_arrCatalog) {
        // An entry is tried only when its font file name is shorter than the whole path.
        if (std::strlen(pEntry->szFontFileName) >= strPath.size()) continue;
        constexpr std::uint32_t kNoRevision = 0xFFFFFFFFu;
        std::uint32_t dwRevision = kNoRevision;
        bool bAccepted = false;
        {
            COpenTypeManager manager;
            bAccepted = manager.IdentifyFont(strPath.c_str(), *pEntry, dwRevision);
        }
        if (!bAccepted) {
            if (HasRunEventSink()) {
                std::string strWhy;
                // The reason depends on how far identification got. A revision still at the
                // sentinel is reported as unreadable. A different revision is reported next; for
                // example, the fixture font at 0x00008000 against a patch for 0x00010000.
                // Otherwise the name did not match.
                if (dwRevision == kNoRevision) {
                    strWhy = "no readable CFF font with a head table";
                } else if (dwRevision != pEntry->dwFontRevision) {
                    char szWhy[96];
                    std::snprintf(szWhy, sizeof(szWhy),
                                  "head revision 0x%08X, the patch revises 0x%08X", dwRevision,
                                  pEntry->dwFontRevision);
                    strWhy = szWhy;
                } else {
                    strWhy = "its fifth name record is not \"" +
                             std::string(pEntry->szFontName) + "\"";
                }
                ReportRunEvent("candidate " + strPath + " not taken for " +
                               pEntry->szFontFileName + ": " + strWhy);
            }
            continue;
        }
        ReportRunEvent("candidate " + strPath + " taken for " + pEntry->szFontFileName);
        auto pRecord = std::make_unique<FoundFontRecord>();
        pRecord->szPath = strPath;
        pRecord->bSkip = 0;
        pRecord->dwFontRevision = dwRevision;
        m_arrFoundFonts.push_back(std::move(pRecord));
        m_setFoundFonts.insert(identity);
        return;
    }
}

// A file is recorded only after its name and its marker both pass, and only when its identity can
// be had and was not recorded before.
void CFolderCheckCtrl::ExamineDownloadFile(const std::string& strFolder,
                                           const std::string& strName) {
    if (!discovery::IsProductCodeName(strName)) return;
    const std::string strPath = strFolder + strName;
    if (!discovery::HasDownloadMarker(strPath)) return;
    platform::FileIdentity identity;
    if (!platform::GetFileIdentity(strPath, identity) ||
        !m_setDownloadFiles.insert(identity).second) {
        return;
    }
    m_arrDownloadFiles.push_back(std::make_unique<std::string>(strPath));
}

}  // namespace kelvaro
