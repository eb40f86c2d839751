// The dialog base class of the program's own small dialog framework. A dialog is built from its
// DialogTemplate; whatever shows it on screen (a CFrontEnd) is told about every change and hands
// the user's input back through HandleMessage. The dialog classes of the application derive from
// CDialog and never talk to a front end themselves.
//
// Modal:    DoModal creates the window, runs OnInitDialog, shows it and runs the front end's modal
//           loop until EndDialog; the window is destroyed before DoModal returns the result.
// Modeless: CreateModeless creates the window (visible only with DialogStyle::Visible), runs
//           OnInitDialog and returns; ShowWindow, UpdateWindow, IsWindowVisible and DestroyWindow
//           work on it. Input reaches it only while something pumps (PumpWaitingMessages) or
//           while some modal loop runs.
#pragma once

#include "platform/dialog/DialogTemplate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kelvaro::platform {

// Button identifiers that end a dialog by the standard handling.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Keys that dialogs look at.
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_ESCAPE = 27;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

// List-view column format and extended style.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x20;

// System command of the window's close item (the close box); other values are the program's
// own items (see AppendSystemMenuItem).
inline constexpr int SC_CLOSE = 0xF060;

// Input that a front end delivers to a dialog.
enum class MessageKind {
    KeyDown,     // code: VK_RETURN or VK_ESCAPE (other keys are the front end's own business)
    Command,     // code: id of the button that was clicked
    Close,       // the close box or the window manager's close request
    SysCommand,  // code: the system-menu command identifier
};

struct Message {
    MessageKind kind = MessageKind::Command;
    int code = 0;
    // For KeyDown VK_RETURN: the push button that has the focus, 0 for none; Enter presses it
    // instead of the default button.
    int focusedButton = 0;
};

// A list-view column.
struct ListColumn {
    std::string heading;
    int format = LVCFMT_LEFT;
    int width = 0;      // pixels
    int subItem = 0;
};

// The live state of one control of a created dialog window. Front ends read it to draw.
struct ControlState {
    const ControlTemplate* pTemplate = nullptr;
    std::string text;                   // window text of buttons, labels and edits
    int position = 0;                   // progress bars: 0 to 100
    std::vector<ListColumn> columns;    // list views
    std::vector<std::string> items;     // list views: text of each row's first column
    std::uint32_t extendedStyle = 0;    // list views
};

// An item that the program added to a window's system menu.
struct SystemMenuItem {
    int commandId = 0;
    std::string text;   // "&" marks the access key
};

class CDialog;

// Direction and target of one data exchange.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, bool bSaveAndValidate)
        : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;  // true: controls to members; false: members to controls
};

// Exchanges a string member with the text of control nIDC.
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);

class CDialog {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, CDialog* pParentWnd = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // ---- modal ----
    // Shows the dialog modally; returns the value given to EndDialog (-1 when the window could
    // not be created, for example without a front end).
    virtual int DoModal();
    // Ends the modal loop (or, for a modeless window, records the result and hides it).
    void EndDialog(int nResult);
    virtual bool OnInitDialog();   // exchanges data towards the controls; returns true
    virtual void OnOK();           // UpdateData(true), then EndDialog(IDOK)
    virtual void OnCancel();       // EndDialog(IDCANCEL)

    // ---- modeless ----
    bool CreateModeless(CDialog* pParentWnd);
    bool ShowWindow(int nCmdShow);   // returns whether the window was visible before
    bool IsWindowVisible() const;
    void UpdateWindow();             // repaint now
    void InvalidateRect(bool bErase);
    bool DestroyWindow();
    bool HasWindow() const { return m_bHasWindow; }
    bool IsIconic() const;

    // ---- data exchange ----
    virtual void DoDataExchange(CDataExchange* pDX);
    bool UpdateData(bool bSaveAndValidate = true);

    // ---- controls ----
    void SetDlgItemText(int nID, const std::string& text);
    std::string GetDlgItemText(int nID) const;
    ControlState* FindControl(int nID);
    const ControlState* FindControl(int nID) const;
    const std::vector<ControlState>& GetControls() const { return m_controls; }
    // Called by the control objects after they changed a control's state.
    void NotifyControlChanged(int nID);

    // ---- system menu and icon ----
    bool HasSystemMenu() const;
    // Appends a separator and an item; the front end offers it and delivers SysCommand(commandId).
    void AppendSystemMenuItem(int commandId, const std::string& text);
    const std::vector<SystemMenuItem>& GetSystemMenuItems() const { return m_systemMenu; }
    void SetIcon(int iconId, bool bBigIcon);
    int GetIcon(bool bBigIcon) const { return bBigIcon ? m_nBigIcon : m_nSmallIcon; }

    // ---- input (called by front ends) ----
    // PreTranslateMessage first; then the standard handling: Enter presses the focused or the
    // default push button, Esc and the close box click IDCANCEL, a click runs the button's
    // handler (IDOK and IDCANCEL without a handler run OnOK and OnCancel), a system command runs
    // OnSysCommand.
    void HandleMessage(const Message& msg);
    virtual bool PreTranslateMessage(const Message& msg);
    virtual void OnSysCommand(int nID, std::intptr_t lParam);
    virtual void OnPaint();

    // ---- what front ends read ----
    const DialogTemplate& GetTemplate() const { return m_template; }
    CDialog* GetParent() const { return m_pParentWnd; }
    bool IsModal() const { return m_bModal; }
    bool IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }
    // A place for the front end's own object for this window (not owned).
    void* GetFrontEndData() const { return m_pFrontEndData; }
    void SetFrontEndData(void* data) { m_pFrontEndData = data; }

    // Every dialog window that exists now, in the order of creation.
    static const std::vector<CDialog*>& GetWindows();

protected:
    // The message map: the handler of a click on button nID.
    void MapButton(int nID, std::function<void()> handler);
    virtual void OnCommand(int nID);
    // Sets the parent before the window is created (the modeless Create of derived classes).
    void SetParent(CDialog* pParentWnd) { m_pParentWnd = pParentWnd; }

private:
    bool CreateWindowObject();
    void DestroyWindowObject();

    const DialogTemplate& m_template;
    CDialog* m_pParentWnd;
    std::vector<ControlState> m_controls;
    std::map<int, std::function<void()>> m_handlers;
    std::vector<SystemMenuItem> m_systemMenu;
    int m_nBigIcon = 0;
    int m_nSmallIcon = 0;
    bool m_bHasWindow = false;
    bool m_bVisible = false;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = -1;
    void* m_pFrontEndData = nullptr;
};

}  // namespace kelvaro::platform
