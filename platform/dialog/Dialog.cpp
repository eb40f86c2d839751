/*
 * Runs CDialog's window lifecycle and input dispatch on top of the process-wide front end.
 * CreateWindowObject builds one ControlState per template control and adds the dialog to the
 * static list that GetWindows returns. DestroyWindowObject tells the front end first and then
 * undoes both. DoModal and CreateModeless both go through creation and then OnInitDialog. Front
 * ends deliver input to HandleMessage, which turns Enter, Esc, close and clicks into OnCommand.
 * Front-end notifications are sent only while m_bHasWindow is true.
 */
#include "platform/dialog/Dialog.h"

#include "platform/dialog/FrontEnd.h"

#include <algorithm>
#include <stdexcept>

namespace kelvaro::platform {

namespace {

// The list is a function-local static, so it is constructed on first use whatever the order of
// static initialisation across files.
std::vector<CDialog*>& Windows() {
    static std::vector<CDialog*> windows;
    return windows;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
    CDialog* dialog = pDX->m_pDlgWnd;
    if (dialog->FindControl(nIDC) == nullptr) {
        throw std::logic_error("DDX_Text: no such control");
    }
    // Saving reads the control's current text into the member; loading writes the member into the
    // control, which notifies only on a real change.
    if (pDX->m_bSaveAndValidate) {
        value = dialog->GetDlgItemText(nIDC);
    } else {
        dialog->SetDlgItemText(nIDC, value);
    }
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CDialog* pParentWnd)
    : m_template(dialogTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // Destroying a dialog whose window still exists removes it from the window list, so GetWindows
    // never keeps a pointer to a dead object.
    DestroyWindowObject();
}

const std::vector<CDialog*>& CDialog::GetWindows() {
    return Windows();
}

bool CDialog::CreateWindowObject() {
    CFrontEnd* frontEnd = GetFrontEnd();
    // Creating again over a live window fails rather than rebuilding its state, and without a
    // front end nothing can be shown.
    if (m_bHasWindow || frontEnd == nullptr) {
        return false;
    }
    m_controls.clear();
    // With the capacity reserved, the push_backs below never reallocate; each pointer FindControl
    // hands out stays valid until the window is destroyed.
    m_controls.reserve(m_template.controls.size());
    for (const ControlTemplate& control : m_template.controls) {
        ControlState state;
        state.pTemplate = &control;
        state.text = control.text;
        m_controls.push_back(std::move(state));
    }
    m_systemMenu.clear();
    // These flags are reset on every creation, so one dialog object can be shown again after an
    // earlier run: not ended, result -1.
    m_bHasWindow = true;
    m_bVisible = false;
    m_bEnded = false;
    m_nResult = -1;
    // The dialog is registered before OnCreateWindow, so the front end already finds it in
    // GetWindows.
    Windows().push_back(this);
    frontEnd->OnCreateWindow(*this);
    return true;
}

void CDialog::DestroyWindowObject() {
    if (!m_bHasWindow) {
        return;
    }
    // The front end is told before the controls are cleared, so it can still read them.
    if (CFrontEnd* frontEnd = GetFrontEnd()) {
        frontEnd->OnDestroyWindow(*this);
    }
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    m_bHasWindow = false;
    m_bVisible = false;
    m_pFrontEndData = nullptr;
    m_controls.clear();
}

int CDialog::DoModal() {
    m_bModal = true;
    // m_bModal is set before creation, so OnCreateWindow and OnInitDialog already see IsModal() as
    // true.
    if (!CreateWindowObject()) {
        m_bModal = false;
        return -1;
    }
    OnInitDialog();
    // OnInitDialog may call EndDialog itself; the dialog is then never shown, the loop is skipped
    // and that result is returned.
    if (!m_bEnded) {
        ShowWindow(SW_SHOW);
        GetFrontEnd()->RunModalLoop(*this);
    }
    // Destruction leaves m_nResult alone; it is -1 unless EndDialog was called after this window
    // was created.
    const int result = m_nResult;
    DestroyWindowObject();
    m_bModal = false;
    return result;
}

void CDialog::EndDialog(int nResult) {
    // Result and ended flag are kept even without a window, so IsEnded and GetResult reflect the
    // call; only the notification needs a window.
    m_nResult = nResult;
    m_bEnded = true;
    if (!m_bHasWindow) {
        return;
    }
    if (m_bModal) {
        if (CFrontEnd* frontEnd = GetFrontEnd()) {
            frontEnd->OnEndDialog(*this);
        }
    } else {
        // A modeless dialog has no loop to stop, so ending it only hides it; the window lasts
        // until DestroyWindow.
        ShowWindow(SW_HIDE);
    }
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    // UpdateData fails only when no window exists, and the dialog then stays open.
    if (!UpdateData(true)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::CreateModeless(CDialog* pParentWnd) {
    m_pParentWnd = pParentWnd;
    m_bModal = false;
    if (!CreateWindowObject()) {
        return false;
    }
    OnInitDialog();
    // Only templates with DialogStyle::Visible are shown at once; otherwise the caller shows the
    // window with ShowWindow.
    if ((m_template.style & DialogStyle::Visible) != 0) {
        ShowWindow(SW_SHOW);
    }
    return true;
}

bool CDialog::ShowWindow(int nCmdShow) {
    const bool wasVisible = m_bVisible;
    if (!m_bHasWindow) {
        return false;
    }
    // Every command except SW_HIDE shows the window, and the front end hears only of a real
    // change: two ShowWindow(SW_SHOW) calls send one OnShowWindow.
    const bool visible = nCmdShow != SW_HIDE;
    if (visible != m_bVisible) {
        m_bVisible = visible;
        GetFrontEnd()->OnShowWindow(*this, visible);
    }
    return wasVisible;
}

bool CDialog::IsWindowVisible() const {
    return m_bHasWindow && m_bVisible;
}

void CDialog::UpdateWindow() {
    if (m_bHasWindow) {
        GetFrontEnd()->OnUpdateWindow(*this);
    }
}

void CDialog::InvalidateRect(bool /*bErase*/) {
    // Front ends repaint a changed window on their own; nothing is pending here.
}

bool CDialog::DestroyWindow() {
    if (!m_bHasWindow) {
        return false;
    }
    DestroyWindowObject();
    return true;
}

bool CDialog::IsIconic() const {
    const CFrontEnd* frontEnd = GetFrontEnd();
    // Without a window or a front end the dialog never counts as minimised.
    return m_bHasWindow && frontEnd != nullptr && frontEnd->IsIconic(*this);
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    if (!m_bHasWindow) {
        return false;
    }
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return true;
}

ControlState* CDialog::FindControl(int nID) {
    // Every label has IDC_STATIC, so that id cannot name one control; returning null keeps DDX and
    // control binding off an arbitrary label.
    if (nID == IDC_STATIC) {
        return nullptr;
    }
    for (ControlState& state : m_controls) {
        if (state.pTemplate->id == nID) {
            return &state;
        }
    }
    return nullptr;
}

const ControlState* CDialog::FindControl(int nID) const {
    return const_cast<CDialog*>(this)->FindControl(nID);
}

void CDialog::SetDlgItemText(int nID, const std::string& text) {
    ControlState* state = FindControl(nID);
    if (state == nullptr) {
        return;
    }
    // Setting the same text again sends no notification.
    if (state->text != text) {
        state->text = text;
        NotifyControlChanged(nID);
    }
}

std::string CDialog::GetDlgItemText(int nID) const {
    const ControlState* state = FindControl(nID);
    return state == nullptr ? std::string() : state->text;
}

void CDialog::NotifyControlChanged(int nID) {
    if (m_bHasWindow) {
        GetFrontEnd()->OnControlChanged(*this, nID);
    }
}

bool CDialog::HasSystemMenu() const {
    return (m_template.style & DialogStyle::SystemMenu) != 0;
}

void CDialog::AppendSystemMenuItem(int commandId, const std::string& text) {
    // Items are dropped when there is no window or no system-menu style; creation clears
    // m_systemMenu, so items must be added after each creation, for example in OnInitDialog.
    if (!m_bHasWindow || !HasSystemMenu()) {
        return;
    }
    m_systemMenu.push_back(SystemMenuItem{commandId, text});
    GetFrontEnd()->OnWindowDecorationChanged(*this);
}

void CDialog::SetIcon(int iconId, bool bBigIcon) {
    (bBigIcon ? m_nBigIcon : m_nSmallIcon) = iconId;
    if (m_bHasWindow) {
        GetFrontEnd()->OnWindowDecorationChanged(*this);
    }
}

void CDialog::MapButton(int nID, std::function<void()> handler) {
    // A later mapping for the same id replaces the earlier handler.
    m_handlers[nID] = std::move(handler);
}

void CDialog::OnCommand(int nID) {
    // A mapped handler takes priority over OnOK and OnCancel for IDOK and IDCANCEL; ids with
    // neither a handler nor default handling are ignored.
    auto it = m_handlers.find(nID);
    if (it != m_handlers.end()) {
        it->second();
    } else if (nID == IDOK) {
        OnOK();
    } else if (nID == IDCANCEL) {
        OnCancel();
    }
}

bool CDialog::PreTranslateMessage(const Message& /*msg*/) {
    return false;
}

void CDialog::OnSysCommand(int nID, std::intptr_t /*lParam*/) {
    if (nID == SC_CLOSE) {
        // The close item becomes a Close message, so it passes through PreTranslateMessage and
        // then reaches OnCommand(IDCANCEL).
        HandleMessage(Message{MessageKind::Close, 0, 0});
    }
}

void CDialog::OnPaint() {}

void CDialog::HandleMessage(const Message& msg) {
    if (!m_bHasWindow) {
        return;
    }
    // A derived dialog swallows any message by returning true here.
    if (PreTranslateMessage(msg)) {
        return;
    }
    switch (msg.kind) {
    case MessageKind::KeyDown:
        if (msg.code == VK_RETURN) {
            // Example: with no focused button and default button 5 in the template, Enter runs
            // OnCommand(5); with no default button it runs IDOK.
            int button = msg.focusedButton;
            if (button == 0) {
                button = m_template.DefaultButtonId();
            }
            OnCommand(button != 0 ? button : IDOK);
        } else if (msg.code == VK_ESCAPE) {
            OnCommand(IDCANCEL);
        }
        break;
    case MessageKind::Command:
        OnCommand(msg.code);
        break;
    case MessageKind::Close:
        OnCommand(IDCANCEL);
        break;
    case MessageKind::SysCommand:
        OnSysCommand(msg.code, 0);
        break;
    }
}

}  // namespace kelvaro::platform
