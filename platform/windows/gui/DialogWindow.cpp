/*
 * Puts a dialog described by a CDialog on screen as a modeless Win32 dialog and feeds user actions
 * back to it. The constructor builds an in-memory template. Create passes this object as the
 * creation parameter, and DialogProc stores it in DWLP_USER during WM_INITDIALOG, which runs
 * before Create returns. OnInitWindow collects the child windows and pairs them by position with
 * the template's controls, then copies each control's state into them. Button clicks, close
 * requests, system-menu commands and Enter/Escape keys become Message values that Deliver hands to
 * the dialog's HandleMessage.
 */
#include "platform/windows/gui/DialogWindow.h"

#include "platform/windows/gui/InMemoryTemplate.h"
#include "platform/windows/gui/WideText.h"

#include <commctrl.h>

namespace kelvaro::platform::wingui {

namespace {

// OnInitWindow gives every progress bar the range 0 to 100, so the position of a control's state
// is sent unchanged on that scale.
constexpr int kProgressMax = 100;

// Checkboxes and radio buttons share the "Button" class, so the style's type bits must also say
// push or default push button.
bool IsPushButton(HWND hWnd) {
    wchar_t name[16] = {};
    if (GetClassNameW(hWnd, name, 16) == 0 || lstrcmpiW(name, L"Button") != 0) {
        return false;
    }
    const auto type = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The buffer holds one more unit for the terminator, and the string is cut to the count
// GetWindowTextW actually copied, which may be shorter than the reported length.
std::wstring CurrentText(HWND hWnd) {
    const int length = GetWindowTextLengthW(hWnd);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

// Rebuilds the list completely on each call. It deletes column 0 as many times as the header has
// columns, inserts the state's columns at positions 0, 1, 2 and so on, and replaces every extended
// style, because the mask argument is zero. It then empties the rows and inserts one row per item
// string, with text in the first column only.
void SyncList(HWND hList, const ControlState& state) {
    HWND hHeader = ListView_GetHeader(hList);
    int columns = hHeader != nullptr ? Header_GetItemCount(hHeader) : 0;
    while (columns-- > 0) {
        ListView_DeleteColumn(hList, 0);
    }
    int index = 0;
    for (const ListColumn& column : state.columns) {
        std::wstring heading = Widen(column.heading);
        LVCOLUMNW lvc = {};
        lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        lvc.fmt = column.format;
        lvc.cx = column.width;
        lvc.pszText = heading.data();
        lvc.iSubItem = column.subItem;
        SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++),
                     reinterpret_cast<LPARAM>(&lvc));
    }
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(state.extendedStyle));
    ListView_DeleteAllItems(hList);
    int row = 0;
    for (const std::string& item : state.items) {
        std::wstring text = Widen(item);
        LVITEMW lvi = {};
        lvi.mask = LVIF_TEXT;
        lvi.iItem = row++;
        lvi.pszText = text.data();
        SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
    }
}

// Centres a window that the template does not centre over its owner, or on the work area.
void CentreOverOwner(HWND hWnd, HWND hOwner) {
    // The owner's rectangle is used only when the owner is visible and not minimized; otherwise
    // the desktop work area is used. Example: with an area from 0 to 1920 and a window 600 wide, x
    // is 660. A window larger than the area would get a negative position, which is clamped to
    // zero.
    RECT area = {};
    if (hOwner != nullptr && IsWindowVisible(hOwner) && !IsIconic(hOwner)) {
        GetWindowRect(hOwner, &area);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT rect = {};
    GetWindowRect(hWnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Keeps the dialog's address, not a copy, and builds the template bytes once for Create.
CDialogWindow::CDialogWindow(CDialog& dialog, HWND hOwner)
    : m_pDialog(&dialog), m_hOwner(hOwner), m_template(BuildInMemoryTemplate(dialog.GetTemplate())) {}

CDialogWindow::~CDialogWindow() {
    // m_hWnd is never cleared, so IsWindow tells whether the handle still names a live window.
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        // Messages that still arrive while the window goes find no object.
        SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        DestroyWindow(m_hWnd);
    }
}

// m_hWnd is assigned twice: DialogProc sets it during WM_INITDIALOG, inside the create call, so
// OnInitWindow can use it, and the return value then sets it again. Centring happens here only
// when the template lacks the Centered style.
bool CDialogWindow::Create() {
    m_hWnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                        reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()),
                                        m_hOwner, &CDialogWindow::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
    if (m_hWnd == nullptr) {
        return false;
    }
    if ((m_pDialog->GetTemplate().style & DialogStyle::Centered) == 0) {
        CentreOverOwner(m_hWnd, m_hOwner);
    }
    return true;
}

// Reads DWLP_USER as an object pointer only for a standard dialog-class window whose procedure is
// this class's DialogProc, so another dialog's user data is never taken as a pointer. After the
// destructor has cleared DWLP_USER, the result is null.
CDialogWindow* CDialogWindow::FromHandle(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    wchar_t name[16] = {};
    if (GetClassNameW(hWnd, name, 16) == 0 || lstrcmpW(name, L"#32770") != 0 ||
        GetWindowLongPtrW(hWnd, DWLP_DLGPROC) !=
            reinterpret_cast<LONG_PTR>(&CDialogWindow::DialogProc)) {
        return nullptr;
    }
    return reinterpret_cast<CDialogWindow*>(GetWindowLongPtrW(hWnd, DWLP_USER));
}

HWND CDialogWindow::ControlHandle(std::size_t index) const {
    return index < m_controls.size() ? m_controls[index] : nullptr;
}

// Pairs the i-th template control with the i-th child window and stops at the shorter of the two
// lists. IDC_STATIC never matches, so such controls can be reached only by position through
// ControlHandle.
HWND CDialogWindow::ControlHandleById(int controlId) const {
    const auto& controls = m_pDialog->GetTemplate().controls;
    for (std::size_t i = 0; i < controls.size() && i < m_controls.size(); ++i) {
        if (controls[i].id == controlId && controlId != IDC_STATIC) {
            return m_controls[i];
        }
    }
    return nullptr;
}

INT_PTR CALLBACK CDialogWindow::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDialogWindow*>(lParam);
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        self->m_hWnd = hWnd;
        self->OnInitWindow();
        return TRUE;   // the focus goes to the first control of the tab order
    }
    // Messages that arrive before WM_INITDIALOG, or after the destructor cleared DWLP_USER, find
    // null here and get the dialog manager's default handling.
    auto* self = reinterpret_cast<CDialogWindow*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (self == nullptr || self->m_pDialog == nullptr) {
        return FALSE;
    }
    return self->OnMessage(message, wParam, lParam);
}

void CDialogWindow::OnInitWindow() {
    m_controls.clear();
    // Children are listed from GW_CHILD along GW_HWNDNEXT, and the list's positions are what
    // ControlHandle and ControlHandleById pair with the template's control list.
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        m_controls.push_back(child);
    }
    const auto& controls = m_pDialog->GetTemplate().controls;
    for (std::size_t i = 0; i < controls.size() && i < m_controls.size(); ++i) {
        if (controls[i].kind == ControlKind::ProgressBar) {
            SendMessageW(m_controls[i], PBM_SETRANGE32, 0, kProgressMax);
        } else if (controls[i].kind == ControlKind::Icon) {
            m_hControlIcon = LoadIconOfSize(controls[i].iconId, true);
            SendMessageW(m_controls[i], STM_SETICON, reinterpret_cast<WPARAM>(m_hControlIcon), 0);
        }
    }
    // Static controls are skipped because ControlHandleById cannot find an IDC_STATIC id.
    for (const ControlState& state : m_pDialog->GetControls()) {
        if (state.pTemplate->id != IDC_STATIC) {
            UpdateControl(state.pTemplate->id);
        }
    }
    UpdateDecoration();
}

// Takes the size from the system metrics for large or small icons. LR_SHARED makes the system own
// the loaded icon, so nothing here destroys it. An id of 0 skips the module lookup and goes
// straight to the fallback.
HICON CDialogWindow::LoadIconOfSize(int iconId, bool big) {
    const int cx = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    const int cy = GetSystemMetrics(big ? SM_CYICON : SM_CYSMICON);
    HANDLE icon = nullptr;
    if (iconId != 0) {
        icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, cx, cy,
                          LR_SHARED);
    }
    if (icon == nullptr) {
        // A build without the icon resource shows the system's application icon.
        icon = LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, cx, cy, LR_SHARED);
    }
    return static_cast<HICON>(icon);
}

void CDialogWindow::UpdateControl(int controlId) {
    const ControlState* state = m_pDialog->FindControl(controlId);
    HWND hControl = ControlHandleById(controlId);
    // A state or control that cannot be found leaves the window unchanged without error.
    if (state == nullptr || hControl == nullptr) {
        return;
    }
    switch (state->pTemplate->kind) {
    case ControlKind::PushButton:
    case ControlKind::StaticText:
    case ControlKind::Edit: {
        const std::wstring text = WindowText(state->text);
        // Text is written only when it differs from what the control shows, so repeating an update
        // with the same state sends nothing.
        if (CurrentText(hControl) != text) {
            SetWindowTextW(hControl, text.c_str());
        }
        break;
    }
    case ControlKind::ProgressBar:
        SendMessageW(hControl, PBM_SETPOS, static_cast<WPARAM>(state->position), 0);
        break;
    case ControlKind::ListView:
        SyncList(hControl, *state);
        break;
    // An icon control gets its image once, in OnInitWindow, and has nothing to update.
    case ControlKind::Icon:
        break;
    }
}

// m_nMenuItems counts the system-menu items already appended, so each call appends only the new
// ones, each after a separator. Example: with 2 appended and 3 now listed, only item index 2 is
// added. For the window icons, an id of 0 keeps whatever icon is set.
void CDialogWindow::UpdateDecoration() {
    const std::vector<SystemMenuItem>& items = m_pDialog->GetSystemMenuItems();
    if (m_nMenuItems > items.size()) {
        m_nMenuItems = 0;   // the layer started a new menu: the items were already appended
    }
    if (HMENU hMenu = GetSystemMenu(m_hWnd, FALSE); hMenu != nullptr) {
        for (; m_nMenuItems < items.size(); ++m_nMenuItems) {
            const SystemMenuItem& item = items[m_nMenuItems];
            AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(hMenu, MF_STRING, static_cast<UINT_PTR>(item.commandId),
                        Widen(item.text).c_str());
        }
    }
    for (const bool big : {true, false}) {
        const int iconId = m_pDialog->GetIcon(big);
        if (iconId == 0) {
            continue;
        }
        HICON icon = LoadIconOfSize(iconId, big);
        (big ? m_hBigIcon : m_hSmallIcon) = icon;
        SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

// A modal dialog, or one whose template asks for it, is brought to the foreground. If the focus is
// outside this window, it moves to the first tab stop; the lParam of TRUE makes WM_NEXTDLGCTL take
// wParam as that control's handle.
void CDialogWindow::Show(bool visible) {
    if (!visible) {
        ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    if ((m_pDialog->GetTemplate().style & DialogStyle::SetForeground) != 0 || m_pDialog->IsModal()) {
        SetForegroundWindow(m_hWnd);
    }
    HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(m_hWnd, focus)) {
        if (HWND first = GetNextDlgTabItem(m_hWnd, nullptr, FALSE); first != nullptr) {
            SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
        }
    }
}

bool CDialogWindow::TranslateKey(const MSG& msg) {
    // Only key-down of Enter or Escape is taken; returning true tells the caller the key has been
    // consumed, and false lets it handle the key as usual.
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) {
        return false;
    }
    Message key{MessageKind::KeyDown, static_cast<int>(msg.wParam), 0};
    if (msg.wParam == VK_RETURN) {
        HWND focus = GetFocus();
        // With a push button focused, Enter carries that button's id; otherwise focusedButton
        // stays 0.
        if (focus != nullptr && IsChild(m_hWnd, focus) && IsPushButton(focus)) {
            key.focusedButton = GetDlgCtrlID(focus);
        }
    }
    Deliver(key);
    return true;
}

void CDialogWindow::Deliver(const Message& msg) {
    // The handler may destroy this window object (and open further dialogs); nothing of it is
    // used afterwards.
    CDialog* dialog = m_pDialog;
    dialog->HandleMessage(msg);
}

// Draws the minimized window: the background is erased through WM_ICONERASEBKGND, then the large
// icon is centred. Example: a client area 36 wide with a 32-wide icon gives x = (36 - 32 + 1) / 2
// = 2.
void CDialogWindow::PaintIconic() {
    PAINTSTRUCT ps = {};
    HDC hdc = BeginPaint(m_hWnd, &ps);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    if (m_hBigIcon != nullptr) {
        DrawIcon(hdc, x, y, m_hBigIcon);
    }
    EndPaint(m_hWnd, &ps);
}

// TRUE marks a message as handled here; FALSE leaves it to the dialog manager's default
// processing.
INT_PTR CDialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_COMMAND:
        // Clicks of buttons (and the dialog manager's IDOK/IDCANCEL); edit notifications are not
        // the layer's business.
        if (HIWORD(wParam) == BN_CLICKED) {
            // The id goes through short so that 0xFFFF arrives as -1 rather than 65535.
            Deliver(Message{MessageKind::Command, static_cast<int>(static_cast<short>(LOWORD(wParam))), 0});
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        // Only a window with a system menu has a close box; other close requests do nothing.
        if (m_pDialog->HasSystemMenu()) {
            Deliver(Message{MessageKind::Close, 0, 0});
        }
        return TRUE;
    case WM_SYSCOMMAND: {
        // The system uses the four low bits of a system command, so both sides are masked before
        // comparing; the handler still receives the full wParam.
        const auto command = static_cast<int>(wParam & 0xFFF0u);
        for (const SystemMenuItem& item : m_pDialog->GetSystemMenuItems()) {
            if ((item.commandId & 0xFFF0) == command) {
                HWND hWnd = m_hWnd;
                // The handle is copied and the result set before Deliver, because the handler may
                // destroy this object.
                SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, 0);
                Deliver(Message{MessageKind::SysCommand, static_cast<int>(wParam), 0});
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_PAINT:
        // Painting is taken over only while the window is minimized; the dialog's OnPaint runs
        // before the icon is drawn.
        if (IsIconic(m_hWnd)) {
            m_pDialog->OnPaint();
            PaintIconic();
            return TRUE;
        }
        return FALSE;
    case WM_QUERYDRAGICON:
        // Gives the large icon to show while the minimized window is dragged; with no icon set,
        // the value is null.
        return reinterpret_cast<INT_PTR>(m_hBigIcon);
    default:
        return FALSE;
    }
}

}  // namespace kelvaro::platform::wingui
