/*
 * Runs the interactive or inventory flow from the main dialog. OnInitDialog loads the catalogue
 * through the shared CFolderCheckCtrl and checks the system and rights. It asks the start question
 * unless SetInventoryRequest set a request, then searches behind a wait dialog and either prints
 * the inventory and ends or fills the font list. OnBnClickedOk revises the found fonts behind a
 * progress dialog, stops at the first failure, reports, and cleans caches and offers a restart
 * only on success. Each path sets m_nExitStatus before the dialog ends.
 */
#include "app/KelvaroDlg.h"

#include "app/Inventory.h"
#include "app/MessageDialogs.h"
#include "app/ProgressDialog.h"
#include "app/Resources.h"
#include "app/StartDialog.h"
#include "app/WaitDialog.h"
#include "contracts/RunEvents.h"
#include "discovery/FolderCheckCtrl.h"
#include "patch/OpenTypeManager.h"
#include "platform/FileSystem.h"
#include "platform/System.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

namespace kelvaro {

namespace {

constexpr int kFontColumnWidth = 600;
constexpr unsigned kPauseAfterFontMs = 100;

// The file name (stem and extension) of a path.
std::string FileNameOf(const char* pszPath) {
    const std::string path = pszPath == nullptr ? std::string() : std::string(pszPath);
    const std::size_t slash = path.find_last_of(platform::kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name of the patch that revises the font at pszFontPath; empty when the catalogue has
// no entry for it.
std::string PatchFileNameFor(const char* pszFontPath) {
    const PatchCatalogEntry* entry = GetFolderCheckCtrl()->FindCatalogEntry(pszFontPath);
    if (entry == nullptr) {
        return std::string();
    }
    return FileNameOf(entry->szPatchPath.c_str());
}

// Set by SetInventoryRequest and read in OnInitDialog; while it is null the run is interactive.
// The request is not owned and must outlive OnInitDialog.
const InventoryRequest* g_pInventoryRequest = nullptr;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The text is logged before the modal dialog, so the run log holds every message shown.
void ShowOK(int nStringID) {
    ReportRunEvent("message: " + LoadString(nStringID));
    COKDialog dlg;
    dlg.SetMessage(LoadString(nStringID));
    dlg.DoModal();
}

}  // namespace

// Callback for SearchFonts. The context must be the CWaitDialog passed with it, and the dialog's
// answer is handed back to the search unchanged. A null text becomes empty.
std::int32_t SearchProc(const char* text, void* context) {
    auto* dialog = static_cast<CWaitDialog*>(context);
    return dialog->ReportSearch(std::string(text == nullptr ? "" : text));
}

// Same contract as SearchProc, with the CProgressDialog passed to UpdateFont as context.
std::int32_t ProgressProc(std::int32_t total, std::int32_t current, const char* text1,
                          const char* text2, void* context) {
    auto* dialog = static_cast<CProgressDialog*>(context);
    return dialog->ReportProgress(total, current, std::string(text1 == nullptr ? "" : text1),
                                  std::string(text2 == nullptr ? "" : text2));
}

std::string GetFontCachePath() {
    return platform::GetSystemFontCacheFile();
}

// Font read, read-back and checksum failures name the font path. Temp, copy, patch and name
// failures name the catalogue patch file, which is empty when the font has no entry. Any unlisted
// status gives the generic stopped text.
std::string BuildResultText(std::int32_t status, const char* pszFontPath) {
    const std::string fontPath = pszFontPath == nullptr ? std::string() : std::string(pszFontPath);
    switch (status) {
    case UPDATE_OK:
        return LoadString(IDS_UPDATE_SUCCEEDED);
    case UPDATE_ERR_READ_FONT:
        return FormatString(LoadString(IDS_READ_FONT_FAILED), fontPath);
    case UPDATE_ERR_CREATE_TEMP:
        return FormatString(LoadString(IDS_CREATE_TEMP_FAILED), PatchFileNameFor(pszFontPath));
    case UPDATE_ERR_COPY:
        return FormatString(LoadString(IDS_COPY_FAILED), PatchFileNameFor(pszFontPath));
    case UPDATE_ERR_READ_PATCH:
        return FormatString(LoadString(IDS_READ_PATCH_FAILED), PatchFileNameFor(pszFontPath));
    case UPDATE_ERR_NO_NAME:
        return FormatString(LoadString(IDS_UPDATE_FAILED), PatchFileNameFor(pszFontPath));
    case UPDATE_ERR_READ_BACK:
        return FormatString(LoadString(IDS_READ_BACK_FAILED), fontPath);
    case UPDATE_ERR_CHECKSUM:
        return FormatString(LoadString(IDS_CHECKSUM_FAILED), fontPath);
    default:
        return LoadString(IDS_UPDATE_STOPPED);
    }
}

CKelvaroDlg::CKelvaroDlg(platform::CDialog* pParent)
    : platform::CDialog(MainDialogTemplate(), pParent), m_hIcon(IDR_MAINFRAME) {
    MapButton(platform::IDCANCEL, [this] { OnBnClickedCancel(); });
    MapButton(platform::IDOK, [this] { OnBnClickedOk(); });
}

CKelvaroDlg::~CKelvaroDlg() {
    // The shared catalogue and search results are released with this dialog.
    ReleaseFolderCheckCtrl();
}

void CKelvaroDlg::DoDataExchange(platform::CDataExchange* pDX) {
    platform::CDialog::DoDataExchange(pDX);
    platform::DDX_Control(pDX, IDC_LIST_FONTS, m_listFonts);
}

bool CKelvaroDlg::OnInitDialog() {
    platform::CDialog::OnInitDialog();

    if (HasSystemMenu()) {
        const std::string about = LoadString(IDS_ABOUTBOX);
        if (!about.empty()) {
            AppendSystemMenuItem(IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    // The first call reads the patch catalogue from `host`.
    CFolderCheckCtrl* folderCheck = GetFolderCheckCtrl();
    ReportRunEvent("catalogue: " + std::to_string(folderCheck->GetCatalogCount()) +
                   " usable patch file(s)");

    // Any result other than these two ends the run with kExitEnvironment, including the value 1005
    // that CheckEnvironment returns for a non-administrator.
    const int environment = CheckEnvironment();
    if (environment != platform::OSVER_XP && environment != platform::OSVER_VISTA) {
        m_nExitStatus = kExitEnvironment;
        EndDialog(0);
        return false;
    }

    // An inventory skips the start question and later returns before the list is filled, so
    // nothing is revised.
    const InventoryRequest* inventory = g_pInventoryRequest;
    if (inventory == nullptr) {
        CStartDialog start;
        const bool stopped = start.DoModal() == platform::IDCANCEL;
        ReportRunEvent(stopped ? "start dialog: stopped by the user" : "start dialog: go on");
        if (stopped) {
            m_nExitStatus = kExitStoppedByUser;
            EndDialog(0);
            return false;
        }
    } else {
        ReportRunEvent("inventory only: nothing will be revised, deleted or restarted");
    }

    m_listFonts.InsertColumn(0, "フォント名", platform::LVCFMT_LEFT, kFontColumnWidth, 1);
    m_listFonts.SetExtendedStyle(platform::LVS_EX_FULLROWSELECT);

    // An empty catalogue is reported only after the start question or the inventory notice, and
    // before any search.
    if (folderCheck->GetCatalogCount() == 0) {
        ShowOK(IDS_NO_SOURCE_FONT);
        m_nExitStatus = kExitEmptyCatalog;
        EndDialog(0);
        return false;
    }

    CWaitDialog wait;
    wait.Create(this);
    wait.ShowWindow(platform::SW_SHOW);
    wait.UpdateWindow();

    ReportRunEvent("search started");
    const auto searchStart = std::chrono::steady_clock::now();
    // A search that stops early keeps its found fonts; they are logged and used like a complete
    // result.
    const bool searchCompleted = folderCheck->SearchFonts(SearchProc, &wait);
    const int count = folderCheck->GetFoundFontCount();
    char searchTime[32];
    std::snprintf(searchTime, sizeof(searchTime), "%.3f s", SecondsSince(searchStart));
    ReportRunEvent(std::string(searchCompleted ? "search ended" : "search stopped early") +
                   " after " + searchTime + ": " + std::to_string(count) + " font(s) found, " +
                   std::to_string(folderCheck->GetDownloadFileCount()) +
                   " download-folder file(s)");
    for (int i = 0; i < count; ++i) {
        const FoundFontRecord* record = folderCheck->GetFoundFont(i);
        ReportFontFound(record->szPath, record->dwFontRevision);
    }

    // The printout and the item hand-over each happen only when their pointer is set. The exit
    // status depends only on whether there are items.
    if (inventory != nullptr) {
        std::vector<InventoryItem> items = TakeInventory(*folderCheck);
        wait.DestroyWindow();
        if (inventory->pOut != nullptr) PrintInventory(*inventory->pOut, items);
        m_nExitStatus = InventoryExitStatus(items);
        if (inventory->pItems != nullptr) *inventory->pItems = std::move(items);
        EndDialog(0);
        return false;
    }

    if (count == 0) {
        wait.DestroyWindow();
        ShowOK(IDS_NO_FONT_FOUND);
        m_nExitStatus = kExitNothingFound;
        EndDialog(0);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_listFonts.InsertItem(i, folderCheck->GetFoundFont(i)->szPath.c_str());
    }
    wait.DestroyWindow();
    InvalidateRect(false);
    // True leaves the dialog open for OK or Cancel; every earlier return has already called
    // EndDialog.
    return true;
}

void CKelvaroDlg::SetInventoryRequest(const InventoryRequest* request) {
    g_pInventoryRequest = request;
}

// Each refusal shows its message here. The rights test runs only for a version result other than
// error, old or unsupported.
int CKelvaroDlg::CheckEnvironment() {
    char version[platform::kVersionBufferSize] = {};
    const int result = platform::GetOSVersion(version);
    ReportRunEvent("system check: \"" + std::string(version) + "\", result " +
                   std::to_string(result));
    if (result == platform::OSVER_ERROR) {
        ShowOK(IDS_SETUP_ERROR);
        return result;
    }
    if (result == platform::OSVER_OLD || result == platform::OSVER_NOSUPPORT) {
        ShowOK(IDS_OS_NOT_SUPPORTED);
        return result;
    }
    if (platform::IsAdministrator()) {
        ReportRunEvent("rights check: administrator");
        return result;
    }
    ReportRunEvent("rights check: not an administrator");
    ShowOK(IDS_NOT_ADMINISTRATOR);
    return 1005;
}

// Each font gets a fresh COpenTypeManager, in search order. A skipped font keeps the previous
// status, so it never stops the loop. On a break, record points at the failing font, which
// BuildResultText names.
void CKelvaroDlg::OnBnClickedOk() {
    CFolderCheckCtrl* folderCheck = GetFolderCheckCtrl();
    const int count = folderCheck->GetFoundFontCount();
    if (count == 0) {
        ShowOK(IDS_NO_FONT_TO_UPDATE);
        return;
    }
    // The main dialog stays hidden from here on and ends through OnOK below.
    ShowWindow(platform::SW_HIDE);
    ReportRunEvent("revision of " + std::to_string(count) + " font(s) started");

    std::int32_t status = UPDATE_OK;
    const FoundFontRecord* record = nullptr;
    {
        CProgressDialog progress;
        progress.Create(this);
        progress.ShowWindow(platform::SW_SHOW);
        progress.UpdateWindow();
        for (int i = 0; i < count; ++i) {
            record = folderCheck->GetFoundFont(i);
            if (record->bSkip == 0) {
                ReportRunEvent(std::string("revising ") + record->szPath);
                const auto fontStart = std::chrono::steady_clock::now();
                auto manager = std::make_unique<COpenTypeManager>();
                status = manager->UpdateFont(record->szPath.c_str(), record->dwFontRevision,
                                             ProgressProc, &progress, count, i);
                // The flag lives in the manager, so it is read before reset.
                if (manager->m_bRestoreFailed) {
                    // The message below names the failed check; this says what it left behind.
                    std::cerr << "kelvaro: " << record->szPath
                              << ": the original font could not be put back after the failed "
                                 "check; the file may be damaged or missing\n";
                    ReportRunEvent(std::string("the original could not be put back: ") +
                                   record->szPath);
                }
                manager.reset();
                ReportFontResult(record->szPath, status, SecondsSince(fontStart));
            } else {
                ReportRunEvent(std::string("passed over (skip flag): ") + record->szPath);
            }
            if (status != UPDATE_OK) {
                break;
            }
            platform::SleepMilliseconds(kPauseAfterFontMs);
        }
        progress.DestroyWindow();
    }

    const std::string result =
        BuildResultText(status, record == nullptr ? nullptr : record->szPath.c_str());
    ReportRunEvent("result: " + result);
    // The broadcast goes out after a failure too, since fonts before the failing one were already
    // revised.
    platform::BroadcastFontChange();
    ReportRunEvent("fonts-changed notice sent");

    // Download files and the font cache are removed, and a restart offered, only when the last
    // status is UPDATE_OK; the exit status is that last status.
    if (status == UPDATE_OK) {
        RemoveFontCache();
        CNormalEndDialog dlg;
        dlg.SetMessage(result);
        if (dlg.DoModal() == platform::IDOK) {
            ReportRunEvent("restart: chosen");
            platform::RestartWindows();
        } else {
            ReportRunEvent("restart: declined");
        }
    } else {
        ReportRunEvent("no clean-up and no restart after status " + std::to_string(status));
        CEndDialog dlg;
        dlg.SetMessage(result);
        dlg.DoModal();
    }
    m_nExitStatus = status;
    OnOK();
}

// Declining the confirmation leaves the dialog open and the exit status unchanged.
void CKelvaroDlg::OnBnClickedCancel() {
    CMessageDialog dlg;
    dlg.SetMessage(LoadString(IDS_CONFIRM_STOP_UPDATE));
    if (dlg.DoModal() == platform::IDOK) {
        ReportRunEvent("main dialog: stopped by the user");
        m_nExitStatus = kExitStoppedByUser;
        OnCancel();
    }
}

// Each download-folder file the search recorded is removed and its outcome logged. The system
// cache file is then tested and removed with WOW64 file-system redirection off around each access,
// so a 32-bit process reaches the native system folder.
void CKelvaroDlg::RemoveFontCache() {
    CFolderCheckCtrl* folderCheck = GetFolderCheckCtrl();
    for (int i = 0; i < folderCheck->GetDownloadFileCount(); ++i) {
        const bool removed = platform::RemoveFile(folderCheck->GetDownloadFile(i));
        ReportRunEvent(std::string(removed ? "clean-up: removed " : "clean-up: could not remove ") +
                       folderCheck->GetDownloadFile(i));
    }
    const std::string cachePath = GetFontCachePath();
    if (!cachePath.empty()) {
        bool exists = false;
        {
            platform::CWow64FsRedirectionGuard guard;
            exists = platform::PathExists(cachePath);
            guard.Revert();
        }
        if (exists) {
            bool stillExists = false;
            {
                platform::CWow64FsRedirectionGuard guard;
                stillExists = platform::PathExists(cachePath);
                guard.Revert();
            }
            if (stillExists) {
                platform::CWow64FsRedirectionGuard guard;
                platform::RemoveFile(cachePath);
                guard.Revert();
            }
        }
    }
    // Where the system keeps its font cache as a database of its own, it is rebuilt instead.
    const bool refreshed = platform::RefreshFontCache();
    ReportRunEvent(refreshed ? "clean-up: font cache refreshed"
                             : "clean-up: no font cache tool could be run");
}

void CKelvaroDlg::OnSysCommand(int nID, std::intptr_t lParam) {
    // The system uses the low four bits of a system command ID, so they are masked before the
    // comparison.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        platform::CDialog::OnSysCommand(nID, lParam);
    }
}

void CKelvaroDlg::OnPaint() {
    // A minimised window shows the icon (m_hIcon) in the middle of its client area; the front
    // end draws it from GetIcon(). Nothing else is painted by hand.
    platform::CDialog::OnPaint();
}

}  // namespace kelvaro
