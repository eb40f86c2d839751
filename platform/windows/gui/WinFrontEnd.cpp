#include "platform/windows/gui/WinFrontEnd.h"

#include "platform/dialog/Dialog.h"
#include "platform/windows/gui/DialogWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

namespace kelvaro::platform {

namespace wingui {

namespace {

// At most this many messages are dispatched by one pump, so that a source that always has
// something pending cannot keep a report from returning.
constexpr int kMaxMessagesPerPump = 10000;

// The newest visible window of the program other than `except`: the owner of a window whose
// dialog names no parent.
HWND NewestVisibleWindow(const CDialog& except) {
    const std::vector<CDialog*>& windows = CDialog::GetWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it != &except && (*it)->IsWindowVisible()) {
            if (CDialogWindow* window = CWinFrontEnd::WindowOf(**it)) {
                return window->Handle();
            }
        }
    }
    return nullptr;
}

// Hands one message to the dialog it belongs to: Enter and Esc to the dialog layer, the rest of
// the keyboard to the dialog manager (Tab, arrows, access keys), everything else dispatched.
void DispatchOne(MSG& msg) {
    HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (CDialogWindow* window = CDialogWindow::FromHandle(root)) {
        if (window->TranslateKey(msg)) {
            return;
        }
        if (IsDialogMessageW(root, &msg)) {
            return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace

CWinFrontEnd::CWinFrontEnd() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

CWinFrontEnd::~CWinFrontEnd() {
    for (CDialog* dialog : CDialog::GetWindows()) {
        delete WindowOf(*dialog);
        dialog->SetFrontEndData(nullptr);
    }
}

CDialogWindow* CWinFrontEnd::WindowOf(const CDialog& dialog) {
    return static_cast<CDialogWindow*>(dialog.GetFrontEndData());
}

void CWinFrontEnd::OnCreateWindow(CDialog& dialog) {
    HWND hOwner = nullptr;
    if (dialog.GetParent() != nullptr) {
        if (CDialogWindow* parent = WindowOf(*dialog.GetParent())) {
            hOwner = parent->Handle();
        }
    }
    if (hOwner == nullptr) {
        hOwner = NewestVisibleWindow(dialog);
    }
    auto window = std::make_unique<CDialogWindow>(dialog, hOwner);
    // The window object is known to the dialog before the system sends the first messages.
    dialog.SetFrontEndData(window.get());
    if (!window->Create()) {
        dialog.SetFrontEndData(nullptr);
        return;
    }
    window.release();
}

void CWinFrontEnd::OnDestroyWindow(CDialog& dialog) {
    CDialogWindow* window = WindowOf(dialog);
    dialog.SetFrontEndData(nullptr);
    delete window;
}

void CWinFrontEnd::OnShowWindow(CDialog& dialog, bool visible) {
    if (CDialogWindow* window = WindowOf(dialog)) {
        window->Show(visible);
    }
}

void CWinFrontEnd::OnControlChanged(CDialog& dialog, int controlId) {
    if (CDialogWindow* window = WindowOf(dialog)) {
        window->UpdateControl(controlId);
    }
}

void CWinFrontEnd::OnUpdateWindow(CDialog& dialog) {
    if (CDialogWindow* window = WindowOf(dialog)) {
        RedrawWindow(window->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void CWinFrontEnd::OnWindowDecorationChanged(CDialog& dialog) {
    if (CDialogWindow* window = WindowOf(dialog)) {
        window->UpdateDecoration();
    }
}

void CWinFrontEnd::OnEndDialog(CDialog& dialog) {
    // Wakes the GetMessage of the loop, which then sees that its dialog has ended.
    if (CDialogWindow* window = WindowOf(dialog)) {
        PostMessageW(window->Handle(), WM_NULL, 0, 0);
    } else {
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
}

bool CWinFrontEnd::IsIconic(const CDialog& dialog) const {
    const CDialogWindow* window = WindowOf(dialog);
    return window != nullptr && ::IsIconic(window->Handle()) != FALSE;
}

void CWinFrontEnd::RunModalLoop(CDialog& dialog) {
    CDialogWindow* window = WindowOf(dialog);
    if (window == nullptr) {
        return;
    }
    // Every other window of the program takes no input while the modal dialog runs.
    std::vector<HWND> disabled;
    for (CDialog* other : CDialog::GetWindows()) {
        CDialogWindow* otherWindow = other != &dialog ? WindowOf(*other) : nullptr;
        if (otherWindow != nullptr && IsWindowEnabled(otherWindow->Handle())) {
            EnableWindow(otherWindow->Handle(), FALSE);
            disabled.push_back(otherWindow->Handle());
        }
    }
    MSG msg = {};
    while (!dialog.IsEnded()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to the outermost loop: leave it for that one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) {
            break;
        }
        DispatchOne(msg);
    }
    for (HWND hWnd : disabled) {
        if (IsWindow(hWnd)) {
            EnableWindow(hWnd, TRUE);
        }
    }
}

void CWinFrontEnd::PumpPendingMessages() {
    MSG msg = {};
    for (int i = 0; i < kMaxMessagesPerPump && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchOne(msg);
    }
}

}  // namespace wingui

std::unique_ptr<CFrontEnd> CreateGuiFrontEnd() {
    return std::make_unique<wingui::CWinFrontEnd>();
}

}  // namespace kelvaro::platform
