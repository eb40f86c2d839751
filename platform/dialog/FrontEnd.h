// What shows dialogs to the user and brings the user's input back: one CFrontEnd object for the
// whole run (console, unattended, scripted for tests, or the desktop GUI). CDialog calls it for
// every change of a window; it calls CDialog::HandleMessage for every input.
#pragma once

#include <memory>

namespace kelvaro::platform {

class CDialog;

class CFrontEnd {
public:
    virtual ~CFrontEnd() = default;

    // A dialog window was created (hidden) from its template; controls hold their template texts.
    virtual void OnCreateWindow(CDialog& dialog) = 0;
    // The window is about to disappear; the dialog object may live on.
    virtual void OnDestroyWindow(CDialog& dialog) = 0;
    // Shown or hidden.
    virtual void OnShowWindow(CDialog& dialog, bool visible) = 0;
    // The state of one control changed (text, bar position, list rows or columns).
    virtual void OnControlChanged(CDialog& dialog, int controlId) = 0;
    // The dialog asks to be painted now (UpdateWindow), not at some later idle time.
    virtual void OnUpdateWindow(CDialog& dialog) = 0;
    // One control asks to be painted now (the control's UpdateWindow). By default the dialog is.
    virtual void OnUpdateControl(CDialog& dialog, int /*controlId*/) { OnUpdateWindow(dialog); }
    // The system menu or the icon changed.
    virtual void OnWindowDecorationChanged(CDialog& /*dialog*/) {}
    // EndDialog was called on a modal dialog; a loop that waits for input should return soon.
    virtual void OnEndDialog(CDialog& /*dialog*/) {}
    // Whether the window is minimised.
    virtual bool IsIconic(const CDialog& /*dialog*/) const { return false; }

    // Runs the modal loop of a dialog that DoModal has created and shown: waits for input and
    // delivers it (to this dialog and to any other window that should react) until
    // dialog.IsEnded(). Handlers may open further modal dialogs from inside it.
    virtual void RunModalLoop(CDialog& dialog) = 0;
    // Delivers every input that is waiting now and returns without waiting for more.
    virtual void PumpPendingMessages() = 0;
};

// The front end of the run. Not owned; set it before the first dialog is created.
void SetFrontEnd(CFrontEnd* frontEnd);
CFrontEnd* GetFrontEnd();

// Dispatches everything that is pending for every window of the program and returns: the pump
// that long operations run at each progress report.
void PumpWaitingMessages();

// The desktop front end, built in platform/gui/ (only present when the GUI library is linked;
// the application calls it only under KELVARO_HAVE_GUI). Null when no display can be opened.
std::unique_ptr<CFrontEnd> CreateGuiFrontEnd();

}  // namespace kelvaro::platform
