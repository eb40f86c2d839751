/*
 * The start dialog binds its targets text during data exchange and asks before stopping: Cancel or
 * Esc opens a confirmation message, and only an OK answer passes on to the base cancel; any other
 * answer leaves the dialog open.
 */
#include "app/StartDialog.h"

#include "app/MessageDialogs.h"
#include "app/Resources.h"

namespace kelvaro {

CStartDialog::CStartDialog(platform::CDialog* pParent)
    : platform::CDialog(StartDialogTemplate(), pParent) {}

void CStartDialog::DoDataExchange(platform::CDataExchange* pDX) {
    platform::CDialog::DoDataExchange(pDX);
    platform::DDX_Control(pDX, IDC_STATIC_TARGETS, m_staticTargets);
}

bool CStartDialog::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    return true;
}

void CStartDialog::OnCancel() {
    CMessageDialog dlg;
    dlg.SetMessage(LoadString(IDS_CONFIRM_STOP_UPDATE));
    if (dlg.DoModal() == platform::IDOK) {
        platform::CDialog::OnCancel();
    }
}

}  // namespace kelvaro
