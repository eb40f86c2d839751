/*
 * Builds the four message dialogs and the about box from their templates. Each message dialog
 * differs from the others only in its template and in the control id that carries the text. The
 * shared base binds that control and fills it from the stored message when the dialog opens.
 */
#include "app/MessageDialogs.h"

#include "app/Resources.h"

namespace kelvaro {

CMessageDialogBase::CMessageDialogBase(const platform::DialogTemplate& dialogTemplate,
                                       int nTextControl, platform::CDialog* pParent)
    : platform::CDialog(dialogTemplate, pParent),
      m_nTextControl(nTextControl) {}

void CMessageDialogBase::DoDataExchange(platform::CDataExchange* pDX) {
    platform::CDialog::DoDataExchange(pDX);
    platform::DDX_Control(pDX, m_nTextControl, m_ctlMessage);
}

bool CMessageDialogBase::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    // The control is written only here, so the text must be set with SetMessage before DoModal; a
    // later SetMessage changes m_strMessage but not what is shown.
    m_ctlMessage.SetWindowText(m_strMessage);
    return true;
}

CMessageDialog::CMessageDialog(platform::CDialog* pParent)
    : CMessageDialogBase(MessageDialogTemplate(), IDC_EDIT_MESSAGE, pParent) {}

COKDialog::COKDialog(platform::CDialog* pParent)
    : CMessageDialogBase(OKDialogTemplate(), IDC_EDIT_MESSAGE, pParent) {}

CEndDialog::CEndDialog(platform::CDialog* pParent)
    : CMessageDialogBase(EndDialogTemplate(), IDC_STATIC_MESSAGE, pParent) {}

CNormalEndDialog::CNormalEndDialog(platform::CDialog* pParent)
    : CMessageDialogBase(NormalEndDialogTemplate(), IDC_STATIC_MESSAGE, pParent) {}

CAboutDlg::CAboutDlg() : platform::CDialog(AboutDialogTemplate(), nullptr) {}

}  // namespace kelvaro
