// The main dialog (resource 102) and controller of the whole run: environment checks, start
// dialog, search under the wait window, the list of fonts, the revision under the progress
// window, the result, the clean-up and the restart prompt. It holds no font logic: discovery,
// the patch engine and the system services do the work.
#pragma once

#include "contracts/Contracts.h"
#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro {

// Exit statuses of the program besides 0 (full success) and the UpdateStatus of a failed or
// stopped revision (1 to 13).
inline constexpr int kExitSecondInstance = 20;
inline constexpr int kExitEnvironment = 21;
inline constexpr int kExitStoppedByUser = 22;
inline constexpr int kExitEmptyCatalog = 23;
inline constexpr int kExitNothingFound = 24;

// Forwards a search report to the CWaitDialog in context.
std::int32_t SearchProc(const char* text, void* context);
// Forwards an engine report to the CProgressDialog in context.
std::int32_t ProgressProc(std::int32_t total, std::int32_t current, const char* text1,
                          const char* text2, void* context);
// The system's font cache file that is deleted after a full success (empty where the system
// keeps no such file).
std::string GetFontCachePath();

// The message for an UpdateStatus: the string-table text with the patch file name or the
// font path in place of its "%s".
std::string BuildResultText(std::int32_t status, const char* pszFontPath);

struct InventoryItem;

// What the inventory run (--list) prints to and where it leaves its items.
struct InventoryRequest {
    std::ostream* pOut = nullptr;
    std::vector<InventoryItem>* pItems = nullptr;
};

class CKelvaroDlg : public platform::CDialog {
public:
    // With a request, the main dialogs that follow take an inventory instead of a revision: no
    // start dialog, and after the search the found fonts are printed and the dialog ends with 0
    // (nothing found) or kExitFontsWaiting; nothing is revised, deleted or restarted. Null
    // restores the revision run.
    static void SetInventoryRequest(const InventoryRequest* request);

    explicit CKelvaroDlg(platform::CDialog* pParent = nullptr);
    ~CKelvaroDlg() override;

    // 6 or 7 when the run may go on; 1000, 1001, 1002 or 1005 after a failure message.
    int CheckEnvironment();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void RemoveFontCache();
    void OnSysCommand(int nID, std::intptr_t lParam) override;
    void OnPaint() override;
    int OnQueryDragIcon() const { return m_hIcon; }

    // How the run ended, as the program's exit status.
    int GetExitStatus() const { return m_nExitStatus; }

    platform::CListCtrl m_listFonts;
    int m_hIcon;

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    int m_nExitStatus = kExitStoppedByUser;
};

}  // namespace kelvaro
