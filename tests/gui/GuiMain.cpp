// The GUI tests share one desktop front end: the toolkit is set up once per process.
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace kelvaro::guitest {

namespace {
std::unique_ptr<platform::CFrontEnd> g_frontEnd;
}  // namespace

platform::CFrontEnd* GuiFrontEnd() {
    return g_frontEnd.get();
}

std::string ScreenshotFolder() {
    const std::string folder = KELVARO_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    return folder + "/";
}

}  // namespace kelvaro::guitest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Never a real restart, whatever a test does.
    ::setenv("KELVARO_NO_RESTART", "1", 1);
    kelvaro::guitest::g_frontEnd = kelvaro::platform::CreateGuiFrontEnd();
    kelvaro::platform::SetFrontEnd(kelvaro::guitest::g_frontEnd.get());
    const int result = RUN_ALL_TESTS();
    kelvaro::platform::SetFrontEnd(nullptr);
    kelvaro::guitest::g_frontEnd.reset();
    return result;
}
