// The four modal message dialogs and the about box. The caller sets the text with SetMessage
// and runs DoModal; the result is the id of the button that ended the dialog (IDCANCEL also for
// Esc and the close box).
#pragma once

#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"

#include <string>

namespace kelvaro {

// Base of the message dialogs: one text control bound to m_ctlMessage and filled from
// m_strMessage when the dialog opens.
class CMessageDialogBase : public platform::CDialog {
public:
    void SetMessage(const std::string& message) { m_strMessage = message; }
    const std::string& GetMessage() const { return m_strMessage; }

protected:
    CMessageDialogBase(const platform::DialogTemplate& dialogTemplate, int nTextControl,
                       platform::CDialog* pParent);
    void DoDataExchange(platform::CDataExchange* pDX) override;
    bool OnInitDialog() override;

    std::string m_strMessage;
    platform::CWndControl m_ctlMessage;   // an edit or a static control, by resource

private:
    int m_nTextControl;
};

// "はい" / "いいえ" (resource 132).
class CMessageDialog : public CMessageDialogBase {
public:
    explicit CMessageDialog(platform::CDialog* pParent = nullptr);
};

// "はい" alone, with a close box (resource 133).
class COKDialog : public CMessageDialogBase {
public:
    explicit COKDialog(platform::CDialog* pParent = nullptr);
};

// "はい" alone, no close box (resource 131).
class CEndDialog : public CMessageDialogBase {
public:
    explicit CEndDialog(platform::CDialog* pParent = nullptr);
};

// "再起動" / "キャンセル" (resource 134).
class CNormalEndDialog : public CMessageDialogBase {
public:
    explicit CNormalEndDialog(platform::CDialog* pParent = nullptr);
};

// The about box (resource 100).
class CAboutDlg : public platform::CDialog {
public:
    CAboutDlg();
};

}  // namespace kelvaro
