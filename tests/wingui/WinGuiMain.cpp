// The tests of the Windows front end share one front end: every dialog of the process shows
// through it.
#include "tests/wingui/WinGuiSupport.h"

#include "platform/windows/gui/WinTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kelvaro::wingui_test {

namespace gt = platform::wingui::testing;

namespace {
// The front end that main creates before any test runs and destroys after the last one; it is null
// outside RUN_ALL_TESTS.
std::unique_ptr<platform::CFrontEnd> g_frontEnd;
}  // namespace

// Null before main sets the front end up and after teardown; KELVARO_REQUIRE_WINGUI skips a test
// when this is null.
platform::CFrontEnd* FrontEnd() {
    return g_frontEnd.get();
}

// The folder comes from the build-time macro KELVARO_SCREENSHOT_DIR and is created on every call
// if it is missing; the trailing slash lets callers append a bare file name.
std::string ScreenshotFolder() {
    const std::string folder = KELVARO_SCREENSHOT_DIR;
    std::filesystem::create_directories(std::filesystem::path(folder));
    return folder + "/";
}

// A failed save does not stop the glyph and clipping checks, so one call can add several errors,
// each prefixed with the screenshot name.
void ShootAndCheck(const platform::CDialog& dialog, const std::string& name,
                   std::vector<std::string>& errors) {
    gt::Settle(200);   // painted
    if (!gt::SaveScreenshot(dialog, ScreenshotFolder() + name)) {
        errors.push_back("no screenshot " + name);
    }
    for (const std::string& missing : gt::MissingGlyphs(dialog)) {
        errors.push_back(name + ": no glyph: " + missing);
    }
    for (const std::string& clipped : gt::ClippedTexts(dialog)) {
        errors.push_back(name + ": clipped: " + clipped);
    }
}

// The hook captures this, so the script must outlive its installation; the destructor removes the
// hook, and copying is deleted so no second object holds it.
CUserScript::CUserScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
    gt::SetIdleHook([this] { OnIdle(); });
}

CUserScript::~CUserScript() {
    gt::SetIdleHook(nullptr);
}

void CUserScript::OnIdle() {
    platform::CDialog* top = nullptr;
    const auto& windows = platform::CDialog::GetWindows();
    // The last visible entry in GetWindows is taken as the newest, topmost dialog.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->IsWindowVisible()) {
            top = *it;
            break;
        }
    }
    // With nothing visible, m_since is left alone, so the 20-second wait keeps running across the
    // gap.
    if (top == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // A new window, or the same object showing another template, restarts the 20-second wait.
    if (top != m_pTop || top->GetTemplate().id != m_nTopId) {
        m_pTop = top;
        m_nTopId = top->GetTemplate().id;
        m_since = now;
    }
    // Only the next step can run, and only when its dialog is on top and its ready check passes;
    // an empty ready counts as passing.
    if (m_next < m_steps.size() && m_steps[m_next].dialogId == m_nTopId &&
        (!m_steps[m_next].ready || m_steps[m_next].ready(*top))) {
        // The index moves on before act runs, so a message loop entered from act that calls OnIdle
        // again does not repeat this step.
        Step& step = m_steps[m_next++];
        if (!step.shot.empty()) {
            ShootAndCheck(*top, step.shot, m_errors);
        }
        step.act(*top);
        m_since = std::chrono::steady_clock::now();
        return;
    }
    // Example: dialog 5 stays on top for 21 seconds while step 3 waits for another dialog; the
    // error names both numbers, then Cancel is pressed, or OK if there is no Cancel, and another
    // 20 seconds pass before the next press.
    if (now - m_since > std::chrono::seconds(20)) {
        m_errors.push_back("dialog " + std::to_string(m_nTopId) + " not expected by step " +
                           std::to_string(m_next));
        if (!gt::ClickButton(*top, platform::IDCANCEL)) {
            gt::ClickButton(*top, platform::IDOK);
        }
        m_since = now;
    }
}

// A failed click marks the test failed but does not stop it, and the message shows the button id.
std::function<void(platform::CDialog&)> Click(int id) {
    return [id](platform::CDialog& dialog) { EXPECT_TRUE(gt::ClickButton(dialog, id)) << id; };
}

// An action that does nothing, for steps that only take a screenshot or wait for a dialog.
std::function<void(platform::CDialog&)> Nothing() {
    return [](platform::CDialog&) {};
}

}  // namespace kelvaro::wingui_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvaro::wingui_test::g_frontEnd = kelvaro::platform::CreateGuiFrontEnd();
    // The front end is installed globally only for the duration of the tests and removed before it
    // is destroyed, so nothing global points at a freed object.
    kelvaro::platform::SetFrontEnd(kelvaro::wingui_test::g_frontEnd.get());
    const int result = RUN_ALL_TESTS();
    kelvaro::platform::SetFrontEnd(nullptr);
    kelvaro::wingui_test::g_frontEnd.reset();
    return result;
}
