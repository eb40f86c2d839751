// The native window of one dialog of the dialog layer: built by the system's dialog manager from
// the in-memory template, kept in step with the dialog's ControlStates, and turning what the user
// does into the dialog layer's Messages.
#pragma once

#include "platform/dialog/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kelvaro::platform::wingui {

class CDialogWindow {
public:
    CDialogWindow(CDialog& dialog, HWND hOwner);
    ~CDialogWindow();
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    // Creates the (hidden) modeless window; false when the system refused.
    bool Create();
    HWND Handle() const { return m_hWnd; }
    CDialog* Dialog() const { return m_pDialog; }
    // The child window of the control at index (template order), or null.
    HWND ControlHandle(std::size_t index) const;
    HWND ControlHandleById(int controlId) const;

    void UpdateControl(int controlId);
    void UpdateDecoration();
    void Show(bool visible);

    // Enter and Esc pressed in this window, as the dialog layer defines them. True when the
    // message was a key that the layer handles (it is then not processed further).
    bool TranslateKey(const MSG& msg);

    // The window object of a dialog window (a top-level window of the program), or null.
    static CDialogWindow* FromHandle(HWND hWnd);

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitWindow();
    void PaintIconic();
    void Deliver(const Message& msg);
    HICON LoadIconOfSize(int iconId, bool big);

    CDialog* m_pDialog;
    HWND m_hOwner;
    HWND m_hWnd = nullptr;
    std::vector<std::uint16_t> m_template;
    std::vector<HWND> m_controls;     // template order
    std::size_t m_nMenuItems = 0;     // items of the layer already in the system menu
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    HICON m_hControlIcon = nullptr;
};

}  // namespace kelvaro::platform::wingui
