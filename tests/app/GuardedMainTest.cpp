// The guard around a program's main: whatever escapes the run ends with one line on standard
// error and the internal-fault status, never with an abort.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/GuardedMain.h"

namespace kelvaro::platform {
namespace {

// What an allocation that cannot be met throws.
int RunOutOfMemory() {
    throw std::bad_alloc();
}

struct EscapeCase {
    const char* name;
    std::function<int()> run;
    int status;
    const char* message;   // the whole line on the error stream, empty when none
};

TEST(GuardedMain, EveryEscapeEndsWithItsLineAndTheStatus) {
    const EscapeCase cases[] = {
        {"normal end", [] { return 24; }, 24, ""},
        {"allocation failure", RunOutOfMemory, kExitInternalError,
         "tool: out of memory; the run was stopped\n"},
        {"standard exception", []() -> int { throw std::runtime_error("table index 7"); },
         kExitInternalError, "tool: unexpected error (table index 7); the run was stopped\n"},
        {"anything else", []() -> int { throw 42; }, kExitInternalError,
         "tool: unexpected error; the run was stopped\n"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        EXPECT_EQ(RunGuardedMain("tool", err, c.run), c.status);
        EXPECT_EQ(err.str(), c.message);
    }
}

// An exception thrown where none may pass (a noexcept function) ends in std::terminate.
int (*volatile g_throwing)() = RunOutOfMemory;
void CallWhereNothingMayPass() noexcept {
    g_throwing();
}

TEST(GuardedMainDeathTest, ATerminateEndsWithTheLineAndTheStatusNotAnAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::ostringstream err;
    EXPECT_EXIT(RunGuardedMain("tool", err,
                               [] {
                                   CallWhereNothingMayPass();
                                   return 0;
                               }),
                ::testing::ExitedWithCode(kExitInternalError),
                "tool: out of memory; the run was stopped");
}

}  // namespace
}  // namespace kelvaro::platform
