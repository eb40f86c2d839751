// Test entry of the application tests: before any test runs, the restart and the font-cache
// refresh are replaced, so no test can restart the machine or touch the system's font cache.
// A test that expects a restart installs its own recorder; reaching the guard below fails it.
#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/System.h"

namespace {

void InstallGuards() {
    kelvaro::platform::SetEnvironmentVariable("KELVARO_NO_RESTART", "1");
    kelvaro::platform::testing::SetRestartHandler(
        [] { ADD_FAILURE() << "a test reached the restart without replacing it"; });
    kelvaro::platform::testing::SetFontCacheRefreshHandler([] {
        ADD_FAILURE() << "a test reached the font-cache refresh without replacing it";
        return false;
    });
    kelvaro::platform::testing::SkipSleeps(true);
}

// Puts the guards back after every test, whatever the test replaced.
class GuardListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*info*/) override { InstallGuards(); }
    void OnTestEnd(const ::testing::TestInfo& /*info*/) override { InstallGuards(); }
};

}  // namespace

int main(int argc, char** argv) {
    InstallGuards();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardListener);
    return RUN_ALL_TESTS();
}
