// The system services: version classification, the named instance lock, and the seams that keep
// the restart and the font cache away from every test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/System.h"

namespace kelvaro::platform {
namespace {

struct ReleaseCase {
    const char* release;
    std::int32_t code;
    const char* label;
};

TEST(GetOSVersion, ClassifiesKernelReleases) {
    const ReleaseCase cases[] = {
        {"6.1.0-18-amd64", OSVER_VISTA, "Linux 6.1"},
        {"3.0", OSVER_VISTA, "Linux 3.0"},
        {"5.15.0-91-generic", OSVER_VISTA, "Linux 5.15"},
        {"2.6.32-754.el6.x86_64", OSVER_XP, "Linux 2.6"},
        {"2.4.37", OSVER_OLD, "Linux 2.4 or older"},
        {"1.2.13", OSVER_OLD, "Linux 2.4 or older"},
        {"unknown", OSVER_NOSUPPORT, "NOSUPPORTVERSION"},
        {"6", OSVER_NOSUPPORT, "NOSUPPORTVERSION"},
        {"", OSVER_NOSUPPORT, "NOSUPPORTVERSION"},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.release);
        char buffer[kVersionBufferSize];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ClassifyKernelRelease(c.release, buffer), c.code);
        EXPECT_STREQ(buffer, c.label);
        EXPECT_EQ(buffer[kVersionBufferSize - 1], 0);   // the whole buffer was cleared
    }
}

struct WindowsCase {
    WindowsVersion version;
    std::int32_t code;
    const char* label;
};

TEST(GetOSVersion, ClassifiesWindowsVersions) {
    const WindowsCase cases[] = {
        {{0, 3, 10, '\0'}, OSVER_OLD, "Windows 31"},
        {{1, 4, 0, 'C'}, OSVER_OLD, "Windows 95 OSR2"},
        {{1, 4, 0, 'B'}, OSVER_OLD, "Windows 95"},
        {{1, 4, 10, '\0'}, OSVER_OLD, "Windows 98"},
        {{1, 4, 90, '\0'}, OSVER_OLD, "Windows Me"},
        {{1, 5, 0, '\0'}, OSVER_NOSUPPORT, "NOSUPPORTVERSION"},   // not 4: not an old one
        {{2, 3, 51, '\0'}, OSVER_OLD, "Windows NT 3.5"},
        {{2, 4, 0, '\0'}, OSVER_OLD, "Windows NT 4"},
        {{2, 5, 0, '\0'}, OSVER_NOSUPPORT, "NOSUPPORTVERSION"},   // Windows 2000
        {{2, 5, 1, '\0'}, OSVER_XP, "Windows XP"},
        {{2, 5, 2, '\0'}, OSVER_XP, "Windows XP"},
        {{2, 6, 0, '\0'}, OSVER_VISTA, "Windows Vista"},
        {{2, 6, 1, '\0'}, OSVER_VISTA, "Windows Vista"},
        {{2, 10, 0, '\0'}, OSVER_VISTA, "Windows Vista"},
        {{3, 10, 0, '\0'}, OSVER_NOSUPPORT, "NOSUPPORTVERSION"},
    };
    for (const WindowsCase& c : cases) {
        SCOPED_TRACE(c.label);
        SCOPED_TRACE(c.version.major * 100 + c.version.minor);
        char buffer[kVersionBufferSize];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ClassifyWindowsVersion(c.version, buffer), c.code);
        EXPECT_STREQ(buffer, c.label);
        EXPECT_EQ(buffer[kVersionBufferSize - 1], 0);
    }
}

TEST(GetOSVersion, UnreadableReleaseGivesTheErrorCodeAndAnEmptyLabel) {
    char buffer[kVersionBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    testing::SetKernelReleaseForTesting(std::nullopt);
    EXPECT_EQ(GetOSVersion(buffer), OSVER_ERROR);
    EXPECT_EQ(buffer[0], 0);
    testing::SetKernelReleaseForTesting(std::string("2.6.18"));
    EXPECT_EQ(GetOSVersion(buffer), OSVER_XP);
    testing::ClearKernelReleaseForTesting();
    const std::int32_t real = GetOSVersion(buffer);
    EXPECT_TRUE(real == OSVER_XP || real == OSVER_VISTA) << buffer;
}

TEST(NamedMutex, ExistsWhileItsCreatorHoldsItAndOnlyUnderItsOwnName) {
    const std::string name = "kelvaro-system-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".EXE";
    EXPECT_EQ(OpenNamedMutex(name), 0);
    const MutexHandle held = CreateNamedMutex(name);
    ASSERT_NE(held, 0);
    const MutexHandle seen = OpenNamedMutex(name);
    EXPECT_NE(seen, 0);
    CloseMutexHandle(seen);
    EXPECT_EQ(OpenNamedMutex(name + "2"), 0);
    EXPECT_EQ(CreateNamedMutex(name), 0);   // cannot be created twice
    ReleaseNamedMutex(held);                 // never owned: still there
    const MutexHandle stillSeen = OpenNamedMutex(name);
    EXPECT_NE(stillSeen, 0);
    CloseMutexHandle(stillSeen);
    CloseMutexHandle(held);
    EXPECT_EQ(OpenNamedMutex(name), 0);
}

TEST(NamedMutex, ManySecondStartsAllSeeItAtOnce) {
    // The holder never takes the probes off its queue; more probes than that queue holds must
    // still each see the name, without waiting for the holder to end.
    const std::string name = "kelvaro-system-test-many-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".EXE";
    const MutexHandle held = CreateNamedMutex(name);
    ASSERT_NE(held, 0);
    for (int start = 0; start < 40; ++start) {
        SCOPED_TRACE(start);
        const MutexHandle seen = OpenNamedMutex(name);
        EXPECT_NE(seen, 0);
        CloseMutexHandle(seen);
    }
    CloseMutexHandle(held);
    EXPECT_EQ(OpenNamedMutex(name), 0);
}

TEST(Restart, GoesToTheReplacementAndNowhereElse) {
    int restarts = 0;
    testing::SetRestartHandler([&restarts] { ++restarts; });
    EXPECT_TRUE(RestartWindows());
    EXPECT_EQ(restarts, 1);
}

TEST(FontCache, RefreshGoesToTheReplacementAndBroadcastsAreCounted) {
    int refreshes = 0;
    testing::SetFontCacheRefreshHandler([&refreshes] {
        ++refreshes;
        return true;
    });
    EXPECT_TRUE(RefreshFontCache());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(GetSystemFontCacheFile(), "");
    const int before = testing::FontChangeBroadcastCount();
    BroadcastFontChange();
    EXPECT_EQ(testing::FontChangeBroadcastCount(), before + 1);
}

TEST(Environment, VariablesAndTheAdministratorSeam) {
    SetEnvironmentVariable("KELVARO_SYSTEM_TEST", "値");
    EXPECT_EQ(GetEnvironmentVariable("KELVARO_SYSTEM_TEST"), std::optional<std::string>("値"));
    UnsetEnvironmentVariable("KELVARO_SYSTEM_TEST");
    EXPECT_EQ(GetEnvironmentVariable("KELVARO_SYSTEM_TEST"), std::nullopt);
    testing::SetAdministratorForTesting(false);
    EXPECT_FALSE(IsAdministrator());
    testing::SetAdministratorForTesting(true);
    EXPECT_TRUE(IsAdministrator());
    testing::SetAdministratorForTesting(std::nullopt);
}

}  // namespace
}  // namespace kelvaro::platform
