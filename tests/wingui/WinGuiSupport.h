// Shared pieces of the tests of the Windows front end: the one front end of the test process,
// the folder of the screenshots, and the user who acts on the dialogs from the message loops.
#pragma once

#include "platform/dialog/Dialog.h"
#include "platform/dialog/FrontEnd.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvaro::wingui_test {

platform::CFrontEnd* FrontEnd();
std::string ScreenshotFolder();

// Saves the screenshot and checks what a person would check on it: every text drawn with
// glyphs (no empty boxes) and nothing clipped. Failures are added to errors.
void ShootAndCheck(const platform::CDialog& dialog, const std::string& name,
                   std::vector<std::string>& errors);

// One thing the user does: when the newest visible window is dialog `dialogId` (and `ready`
// holds), save its screenshot as `shot` (none when empty) and then `act` on it.
struct Step {
    int dialogId;
    std::string shot;
    std::function<void(platform::CDialog&)> act;
    std::function<bool(const platform::CDialog&)> ready;
};

// Runs the steps from the message loops, in order, while installed. A window that no step
// expects and that stays up for 20 seconds is answered with its cancel (or OK) button, so that
// a broken flow fails instead of hanging.
class CUserScript {
public:
    explicit CUserScript(std::vector<Step> steps);
    ~CUserScript();
    CUserScript(const CUserScript&) = delete;
    CUserScript& operator=(const CUserScript&) = delete;

    std::size_t StepsLeft() const { return m_steps.size() - m_next; }
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    void OnIdle();

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    platform::CDialog* m_pTop = nullptr;
    int m_nTopId = 0;
    std::chrono::steady_clock::time_point m_since = std::chrono::steady_clock::now();
    std::vector<std::string> m_errors;
};

std::function<void(platform::CDialog&)> Click(int id);
std::function<void(platform::CDialog&)> Nothing();

}  // namespace kelvaro::wingui_test

#define KELVARO_REQUIRE_WINGUI()                                              \
    do {                                                                      \
        if (::kelvaro::wingui_test::FrontEnd() == nullptr) {                  \
            GTEST_SKIP() << "no front end";                                   \
        }                                                                     \
    } while (false)
