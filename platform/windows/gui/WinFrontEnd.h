// The Windows front end of the dialog layer: every dialog as a native Win32 dialog built from its
// template, a nested GetMessage loop for modal dialogs and a PeekMessage pump for the reports of
// long operations.
#pragma once

#include "platform/dialog/FrontEnd.h"

#include <functional>

namespace kelvaro::platform::wingui {

class CDialogWindow;

class CWinFrontEnd : public CFrontEnd {
public:
    CWinFrontEnd();
    ~CWinFrontEnd() override;
    CWinFrontEnd(const CWinFrontEnd&) = delete;
    CWinFrontEnd& operator=(const CWinFrontEnd&) = delete;

    void OnCreateWindow(CDialog& dialog) override;
    void OnDestroyWindow(CDialog& dialog) override;
    void OnShowWindow(CDialog& dialog, bool visible) override;
    void OnControlChanged(CDialog& dialog, int controlId) override;
    void OnUpdateWindow(CDialog& dialog) override;
    void OnWindowDecorationChanged(CDialog& dialog) override;
    void OnEndDialog(CDialog& dialog) override;
    bool IsIconic(const CDialog& dialog) const override;
    void RunModalLoop(CDialog& dialog) override;
    void PumpPendingMessages() override;

    // The window of a dialog, or null.
    static CDialogWindow* WindowOf(const CDialog& dialog);
};

}  // namespace kelvaro::platform::wingui
