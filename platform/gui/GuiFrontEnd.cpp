#include "platform/gui/GuiFrontEnd.h"

#include "platform/System.h"
#include "platform/gui/GuiDialogWindow.h"
#include "platform/gui/GuiTesting.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>

namespace kelvaro::platform {

namespace gui {

namespace {

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    std::fprintf(stderr, "kelvaro: toolkit check failed: %s:%d %s: %s %s\n",
                 file.utf8_str().data(), line, func.utf8_str().data(), cond.utf8_str().data(),
                 msg.utf8_str().data());
}

// The toolkit's application object: no frame, no loop of its own; the dialog layer drives it.
class CGuiApp : public wxApp {
public:
    bool OnInit() override {
        // Toolkit messages go to the error stream; a message box of the toolkit's own would
        // come up between the program's dialogs.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxSetAssertHandler(ReportAssert);
        wxInitAllImageHandlers();
        return true;
    }
    // Nothing ends the program when its last window goes: the dialog layer decides.
    void OnInitCmdLine(wxCmdLineParser&) override {}
};

std::function<void()>& IdleHook() {
    static std::function<void()> hook;
    return hook;
}

// At most this many events are dispatched by one pump, so that a source that is always
// pending cannot keep a report from returning.
constexpr int kMaxEventsPerPump = 10000;

// The idle wait of a modal loop: how long it sleeps when nothing happens.
constexpr unsigned long kModalIdleWaitMs = 30;

// The newest visible window of the program: the owner of a window that names none.
CGuiDialogWindow* NewestVisibleWindow(const CDialog& except) {
    const std::vector<CDialog*>& windows = CDialog::GetWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it != &except && (*it)->IsWindowVisible()) {
            if (CGuiDialogWindow* window = CGuiFrontEnd::WindowOf(**it)) {
                return window;
            }
        }
    }
    return nullptr;
}

}  // namespace

CGuiFrontEnd::CGuiFrontEnd() : m_pLoop(new wxGUIEventLoop) {
    wxEventLoopBase::SetActive(m_pLoop.get());
}

CGuiFrontEnd::~CGuiFrontEnd() {
    for (CDialog* dialog : CDialog::GetWindows()) {
        if (CGuiDialogWindow* window = WindowOf(*dialog)) {
            window->Detach();
            window->Destroy();
            dialog->SetFrontEndData(nullptr);
        }
    }
    DispatchPending();
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessIdle();
    }
    if (wxEventLoopBase::GetActive() == m_pLoop.get()) {
        wxEventLoopBase::SetActive(nullptr);
    }
    m_pLoop.reset();
    wxEntryCleanup();
}

CGuiDialogWindow* CGuiFrontEnd::WindowOf(const CDialog& dialog) {
    return static_cast<CGuiDialogWindow*>(dialog.GetFrontEndData());
}

void CGuiFrontEnd::OnCreateWindow(CDialog& dialog) {
    CGuiDialogWindow* owner = nullptr;
    if (dialog.GetParent() != nullptr) {
        owner = WindowOf(*dialog.GetParent());
    }
    if (owner == nullptr) {
        owner = NewestVisibleWindow(dialog);
    }
    auto* window = new CGuiDialogWindow(dialog, owner);
    dialog.SetFrontEndData(window);
}

void CGuiFrontEnd::OnDestroyWindow(CDialog& dialog) {
    CGuiDialogWindow* window = WindowOf(dialog);
    if (window == nullptr) {
        return;
    }
    dialog.SetFrontEndData(nullptr);
    window->Detach();
    window->Hide();
    // Deleted at the next idle time: the window may be inside one of its own handlers.
    window->Destroy();
}

void CGuiFrontEnd::OnShowWindow(CDialog& dialog, bool visible) {
    CGuiDialogWindow* window = WindowOf(dialog);
    if (window == nullptr) {
        return;
    }
    if (!visible) {
        window->Hide();
        return;
    }
    window->Show(true);
    if ((dialog.GetTemplate().style & DialogStyle::SetForeground) != 0 || dialog.IsModal()) {
        window->Raise();
    }
    window->FocusFirstControl();
}

void CGuiFrontEnd::OnControlChanged(CDialog& dialog, int controlId) {
    if (CGuiDialogWindow* window = WindowOf(dialog)) {
        window->UpdateControl(controlId);
    }
}

void CGuiFrontEnd::OnUpdateWindow(CDialog& dialog) {
    CGuiDialogWindow* window = WindowOf(dialog);
    if (window == nullptr || !window->IsShown()) {
        return;
    }
    window->Refresh(false);
    window->Update();
    // The toolkit paints from its own loop: let it run what is pending now.
    DispatchPending();
}

void CGuiFrontEnd::OnWindowDecorationChanged(CDialog& dialog) {
    if (CGuiDialogWindow* window = WindowOf(dialog)) {
        window->UpdateDecoration();
    }
}

void CGuiFrontEnd::OnEndDialog(CDialog& /*dialog*/) {
    // Wakes the loop that waits for input; it sees that its dialog ended.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->WakeUp();
    }
}

bool CGuiFrontEnd::IsIconic(const CDialog& dialog) const {
    const CGuiDialogWindow* window = WindowOf(dialog);
    return window != nullptr && window->IsIconized();
}

void CGuiFrontEnd::RunModalLoop(CDialog& dialog) {
    CGuiDialogWindow* window = WindowOf(dialog);
    if (window == nullptr) {
        return;
    }
    // Every other window of the program is disabled while the modal dialog runs.
    wxWindowDisabler disabler(window);
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    while (!dialog.IsEnded()) {
        if (loop.Pending()) {
            loop.Dispatch();
            continue;
        }
        if (wxTheApp != nullptr) {
            wxTheApp->ProcessPendingEvents();
        }
        if (dialog.IsEnded()) {
            break;
        }
        loop.ProcessIdle();
        RunIdleHook();
        if (!dialog.IsEnded()) {
            loop.DispatchTimeout(kModalIdleWaitMs);
        }
    }
}

void CGuiFrontEnd::PumpPendingMessages() {
    RunIdleHook();
    DispatchPending();
}

void CGuiFrontEnd::DispatchPending() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr) {
        loop = m_pLoop.get();
    }
    for (int i = 0; i < kMaxEventsPerPump && loop->Pending(); ++i) {
        loop->Dispatch();
    }
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void CGuiFrontEnd::RunIdleHook() {
    std::function<void()>& hook = IdleHook();
    if (!hook || m_bInHook) {
        return;
    }
    m_bInHook = true;
    // A copy: the hook may replace itself.
    std::function<void()> call = hook;
    call();
    m_bInHook = false;
}

namespace testing {

void SetIdleHook(std::function<void()> hook) {
    IdleHook() = std::move(hook);
}

}  // namespace testing

}  // namespace gui

std::unique_ptr<CFrontEnd> CreateGuiFrontEnd() {
    if (!HasDisplay()) {
        return nullptr;
    }
    if (wxTheApp == nullptr) {
        static int argc = 1;
        static char name[] = "kelvaro";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new gui::CGuiApp);
        if (!wxEntryStart(argc, argv)) {
            return nullptr;
        }
        if (!wxTheApp->CallOnInit()) {
            wxEntryCleanup();
            return nullptr;
        }
    }
    return std::make_unique<gui::CGuiFrontEnd>();
}

}  // namespace kelvaro::platform
