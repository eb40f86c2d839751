// The desktop front end of the dialog layer (wxWidgets): every dialog in a real window.
#pragma once

#include "platform/dialog/FrontEnd.h"

#include <memory>

class wxEventLoopBase;

namespace kelvaro::platform::gui {

class CGuiDialogWindow;

class CGuiFrontEnd : public CFrontEnd {
public:
    // The toolkit must be initialised (CreateGuiFrontEnd does it).
    CGuiFrontEnd();
    ~CGuiFrontEnd() override;
    CGuiFrontEnd(const CGuiFrontEnd&) = delete;
    CGuiFrontEnd& operator=(const CGuiFrontEnd&) = delete;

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
    static CGuiDialogWindow* WindowOf(const CDialog& dialog);

    // Dispatches everything that is pending, idle processing included, without waiting.
    void DispatchPending();

private:
    void RunIdleHook();

    std::unique_ptr<wxEventLoopBase> m_pLoop;   // the loop that is active outside modal loops
    bool m_bInHook = false;
};

}  // namespace kelvaro::platform::gui
