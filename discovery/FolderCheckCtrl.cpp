// The discovery singleton, the patch catalogue and the accessors.
#include "discovery/FolderCheckCtrl.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "contracts/RunEvents.h"
#include "discovery/PathParts.h"
#include "patch/MakeSabunData.h"
#include "platform/FileSystem.h"

namespace kelvaro {
namespace {

// Owns the one discovery object. Every pointer handed out by its accessors stays valid only until
// ReleaseFolderCheckCtrl resets it.
std::unique_ptr<CFolderCheckCtrl> g_pFolderCheckCtrl;

template <typename T>
const T& At(const std::vector<T>& array, int nIndex, const char* pszWhat) {
    // A negative index is rejected as well as one past the end. For example, GetFoundFont(-1)
    // throws "GetFoundFont: index -1 out of range".
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= array.size()) {
        throw CInvalidArgException(std::string(pszWhat) + ": index " + std::to_string(nIndex) +
                                   " out of range");
    }
    return array[static_cast<std::size_t>(nIndex)];
}

// Copies text into a zero-filled fixed-width field; false (field untouched) when it does not fit.
template <std::size_t N>
bool CopyField(char (&field)[N], std::string_view text) {
    // One byte is kept for the terminator, so a 260-byte field takes at most 259 bytes of text.
    // The terminator comes from the field being value-initialised, since memcpy writes none.
    if (text.size() >= N) return false;
    std::memcpy(field, text.data(), text.size());
    return true;
}

}  // namespace

CFolderCheckCtrl::CFolderCheckCtrl() = default;

CFolderCheckCtrl::~CFolderCheckCtrl() {
    m_mapDrives.clear();
    m_arrFoundFonts.clear();
    m_arrCatalog.clear();
    m_arrDownloadFiles.clear();
}

// Appends to the catalogue without clearing it, so it is meant to run once per object, as
// GetFolderCheckCtrl does. A host folder that cannot be listed leaves the catalogue empty while
// still returning true.
bool CFolderCheckCtrl::BuildCatalog() {
    const std::string strHost = platform::GetExecutableFolder() + "host" + platform::kPathSeparator;
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(strHost, entries)) {
        ReportRunEvent("host folder " + strHost + " cannot be listed");
        return true;
    }

    for (const platform::FolderEntry& entry : entries) {
        // Folders, devices and anything else that is not a regular file are never patch files;
        // a symbolic link is one when it leads to a regular file.
        if (entry.kind == platform::EntryKind::Directory) continue;
        bool bTarget = false;
        for (int i = 0; i < kTargetCount && !bTarget; ++i) {
            // Only an exact match with a row of g_szTargetPatches makes a file a patch candidate;
            // any other name is reported and skipped.
            bTarget = entry.name == g_szTargetPatches[i];
        }
        if (!bTarget) {
            ReportRunEvent("host: " + entry.name + " ignored (not the name of a patch file)");
            continue;
        }

        const std::string strPatchPath = strHost + entry.name;
        // A kind other than File, such as a link, is kept only when its path leads to a regular
        // file.
        if (entry.kind != platform::EntryKind::File && !platform::IsRegularFile(strPatchPath)) {
            continue;
        }
        auto pEntry = std::make_unique<PatchCatalogEntry>();
        pEntry->szPatchPath = strPatchPath;
        const std::string strFontFile = std::string(discovery::StemOf(entry.name)) + ".otf";
        // When the stem plus ".otf" needs 260 bytes or more, the entry is dropped without a
        // report.
        if (!CopyField(pEntry->szFontFileName, strFontFile)) continue;

        CMakeSabunData sabun;
        char szFontName[33] = {};
        std::uint32_t dwRevision = 0;
        if (!sabun.ReadPatchHeader(strPatchPath.c_str(), szFontName, dwRevision)) {
            ReportRunEvent("patch " + entry.name + " refused: unreadable or not a patch file");
            continue;
        }
        // The name is cut to at most 32 bytes whatever the header held. It therefore always fits
        // the 260-byte field, and the CopyField result below needs no check.
        szFontName[32] = '\0';
        CopyField(pEntry->szFontName, std::string_view(szFontName));
        pEntry->dwFontRevision = dwRevision;
        // The revision text is formatted only when a sink can receive it; 0x00010000 prints as
        // "1.0000 (0x00010000)".
        if (HasRunEventSink()) {
            char szRevision[48];
            std::snprintf(szRevision, sizeof(szRevision), "%.4f (0x%08X)", dwRevision / 65536.0,
                          dwRevision);
            ReportRunEvent("patch " + entry.name + " read: font \"" + std::string(szFontName) +
                           "\", revises revision " + szRevision);
        }
        // Catalogue order is the order ListFolder returned, and ExamineFontFile tries entries in
        // that order.
        m_arrCatalog.push_back(std::move(pEntry));
    }
    return true;
}

int CFolderCheckCtrl::GetCatalogCount() const { return static_cast<int>(m_arrCatalog.size()); }

const PatchCatalogEntry* CFolderCheckCtrl::GetCatalogEntry(int nIndex) const {
    return At(m_arrCatalog, nIndex, "GetCatalogEntry").get();
}

int CFolderCheckCtrl::GetFoundFontCount() const { return static_cast<int>(m_arrFoundFonts.size()); }

FoundFontRecord* CFolderCheckCtrl::GetFoundFont(int nIndex) const {
    return At(m_arrFoundFonts, nIndex, "GetFoundFont").get();
}

int CFolderCheckCtrl::GetDownloadFileCount() const {
    return static_cast<int>(m_arrDownloadFiles.size());
}

const char* CFolderCheckCtrl::GetDownloadFile(int nIndex) const {
    return At(m_arrDownloadFiles, nIndex, "GetDownloadFile")->c_str();
}

// Matching is by prefix: the stem "QnVeltoriStdDB" also matches "QnVeltoriStdDB-old.otf". The
// first entry in catalogue order whose stem begins the file name wins.
const PatchCatalogEntry* CFolderCheckCtrl::FindCatalogEntry(const char* pszPath) const {
    if (pszPath == nullptr) return nullptr;
    const std::string_view fileName = discovery::FileNameOf(pszPath);
    for (const auto& pEntry : m_arrCatalog) {
        const std::string_view fontFile(pEntry->szFontFileName);
        const std::string_view stem = discovery::StemOf(fontFile);
        if (fileName.substr(0, stem.size()) == stem) return pEntry.get();
    }
    return nullptr;
}

// Created lazily, with the catalogue read once at creation; patch files added to host later are
// seen only after ReleaseFolderCheckCtrl.
CFolderCheckCtrl* GetFolderCheckCtrl() {
    if (!g_pFolderCheckCtrl) {
        g_pFolderCheckCtrl = std::make_unique<CFolderCheckCtrl>();
        g_pFolderCheckCtrl->BuildCatalog();
    }
    return g_pFolderCheckCtrl.get();
}

void ReleaseFolderCheckCtrl() { g_pFolderCheckCtrl.reset(); }

}  // namespace kelvaro
