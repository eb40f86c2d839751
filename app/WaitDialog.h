// The search-wait window (resource 170): modeless while the search walks the drives; shows the
// search's latest text and has a stop button that is seen at the next report.
#pragma once

#include "platform/dialog/Dialog.h"

#include <string>

namespace kelvaro {

class CWaitDialog : public platform::CDialog {
public:
    explicit CWaitDialog(platform::CDialog* pParent = nullptr);

    // Creates the (hidden) window with pParentWnd as its parent.
    virtual bool Create(platform::CDialog* pParentWnd);
    // One report of the search: 1 when the user confirmed a stop, else 0.
    int ReportSearch(std::string text);
    void OnBnClickedStop();

    std::string m_strStatus;
    bool m_bCancel = false;

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    // Enter and Esc do nothing here.
    bool PreTranslateMessage(const platform::Message& msg) override;
};

// True for a key-down of Enter or Esc: the keys that the wait and progress windows swallow.
bool IsEnterOrEscape(const platform::Message& msg);

}  // namespace kelvaro
