#include "app/WaitDialog.h"

#include "app/MessageDialogs.h"
#include "app/Resources.h"
#include "platform/dialog/FrontEnd.h"

namespace kelvaro {

bool IsEnterOrEscape(const platform::Message& msg) {
    return msg.kind == platform::MessageKind::KeyDown &&
           (msg.code == platform::VK_RETURN || msg.code == platform::VK_ESCAPE);
}

CWaitDialog::CWaitDialog(platform::CDialog* pParent)
    : platform::CDialog(WaitDialogTemplate(), pParent) {
    MapButton(IDC_WAIT_STOP, [this] { OnBnClickedStop(); });
}

bool CWaitDialog::Create(platform::CDialog* pParentWnd) {
    SetParent(pParentWnd);
    return CreateModeless(pParentWnd);
}

void CWaitDialog::DoDataExchange(platform::CDataExchange* pDX) {
    platform::CDialog::DoDataExchange(pDX);
    platform::DDX_Text(pDX, IDC_EDIT_STATUS, m_strStatus);
}

bool CWaitDialog::PreTranslateMessage(const platform::Message& msg) {
    if (IsEnterOrEscape(msg)) {
        return true;
    }
    return platform::CDialog::PreTranslateMessage(msg);
}

void CWaitDialog::OnBnClickedStop() {
    m_bCancel = true;
}

int CWaitDialog::ReportSearch(std::string text) {
    if (!IsWindowVisible()) {
        ShowWindow(platform::SW_SHOW);
    }
    platform::PumpWaitingMessages();
    if (m_bCancel) {
        CMessageDialog dlg;
        dlg.SetMessage(LoadString(IDS_CONFIRM_STOP_SEARCH));
        if (dlg.DoModal() != platform::IDOK) {
            m_bCancel = false;
        }
    }
    m_strStatus = std::move(text);
    UpdateData(false);
    // The answer is the one given above: a click that the repaint below lets through is asked
    // about at the next report, never taken as a confirmed stop.
    const int result = m_bCancel ? 1 : 0;
    UpdateWindow();   // shown now, not only at the next report
    return result;
}

}  // namespace kelvaro
