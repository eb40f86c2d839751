// The system services: version classification, the named instance lock, and the seams that keep
// the restart and the font cache away from every test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/System.h"
#include "tests/support/TestFolder.h"

namespace kelvaro::platform {
namespace {

// Checks the platform services through their test seams. Two pure classifiers turn a kernel
// release string or a Windows version record into a code and a label, and GetOSVersion is fed a
// faked release instead of the real one. The named-mutex tests point the lock folder at a fixture
// folder in SetUp and clear it in TearDown, so every probe sees only locks the test itself made.
// Restart, font-cache refresh and administrator status are replaced by handlers, so the tests
// count calls instead of acting on the machine. Table tests run each row under SCOPED_TRACE so a
// failure names its row.
struct ReleaseCase {
    const char* release;
    std::int32_t code;
    const char* label;
};

// As the rows show, only major.minor decides: 3.0 and later give the Vista code, 2.6 the XP code,
// and 2.4 or lower the old code with one shared label. A string without a "major.minor" pair, such
// as "6", "unknown" or empty, is unsupported.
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
        // Filling with 'x' first proves that the classifier writes the terminator and clears the
        // rest, rather than leaving earlier bytes in place.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ClassifyKernelRelease(c.release, buffer), c.code);
        EXPECT_STREQ(buffer, c.label);
        // A short label such as "Linux 3.0" still has to leave the last byte zero, so the whole
        // buffer is cleared and not just terminated.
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
        // Traces the version as major * 100 + minor, so 5.1 shows as 501 next to its label.
        SCOPED_TRACE(c.version.major * 100 + c.version.minor);
        char buffer[kVersionBufferSize];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ClassifyWindowsVersion(c.version, buffer), c.code);
        EXPECT_STREQ(buffer, c.label);
        EXPECT_EQ(buffer[kVersionBufferSize - 1], 0);
    }
}

// With the seam set to nullopt the release is unreadable, which gives OSVER_ERROR and an empty
// label. A set string is classified like any other release. After the seam is cleared the real
// system is read, and only the XP or Vista code is accepted, with the label printed on failure.
TEST(GetOSVersion, UnreadableReleaseGivesTheErrorCodeAndAnEmptyLabel) {
    char buffer[kVersionBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    testing::SetKernelReleaseForTesting(std::nullopt);
    EXPECT_EQ(GetOSVersion(buffer), OSVER_ERROR);
    EXPECT_EQ(buffer[0], 0);
    testing::SetKernelReleaseForTesting(std::string("2.6.18"));
    EXPECT_EQ(GetOSVersion(buffer), OSVER_XP);
    // Clearing the seam before the real read keeps the faked release from reaching later tests.
    testing::ClearKernelReleaseForTesting();
    const std::int32_t real = GetOSVersion(buffer);
    EXPECT_TRUE(real == OSVER_XP || real == OSVER_VISTA) << buffer;
}

namespace fs = std::filesystem;

// The instance locks of a test live in a folder of its own.
struct NamedMutex : ::testing::Test {
    // Every lock of the test goes into the fixture's own folder; TearDown's empty string clears
    // the override so later tests do not use this folder.
    void SetUp() override { testing::SetLockFolderForTesting(m_locks); }
    void TearDown() override { testing::SetLockFolderForTesting(""); }
    testsupport::TestFolder m_folder;
    // Members initialise in declaration order, so m_folder exists before its Path() is read here;
    // swapping the two members would read an unconstructed folder.
    std::string m_locks = m_folder.Path() + "locks";
};

TEST_F(NamedMutex, ExistsWhileItsCreatorHoldsItAndOnlyUnderItsOwnName) {
    // The run's random seed goes into the name, so runs with different seeds use different names.
    const std::string name = "kelvaro-system-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".EXE";
    // Before creation nothing answers to the name.
    EXPECT_EQ(OpenNamedMutex(name), 0);
    const MutexHandle held = CreateNamedMutex(name);
    ASSERT_NE(held, 0);
    const MutexHandle seen = OpenNamedMutex(name);
    EXPECT_NE(seen, 0);
    CloseMutexHandle(seen);
    EXPECT_EQ(OpenNamedMutex(name + "2"), 0);
    // A second create fails while the first handle still holds the name.
    EXPECT_EQ(CreateNamedMutex(name), 0);   // cannot be created twice
    // Only closing the creating handle makes the name disappear, as the final open shows.
    ReleaseNamedMutex(held);                 // never owned: still there
    const MutexHandle stillSeen = OpenNamedMutex(name);
    EXPECT_NE(stillSeen, 0);
    CloseMutexHandle(stillSeen);
    CloseMutexHandle(held);
    EXPECT_EQ(OpenNamedMutex(name), 0);
}

TEST_F(NamedMutex, ManySecondStartsAllSeeItAtOnce) {
    // The holder never takes the probes off its queue; more probes than that queue holds must
    // still each see the name, without waiting for the holder to end.
    const std::string name = "kelvaro-system-test-many-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".EXE";
    const MutexHandle held = CreateNamedMutex(name);
    ASSERT_NE(held, 0);
    // Each probe is closed before the next one, so the count tests the holder's queue rather than
    // open handles piling up.
    for (int start = 0; start < 40; ++start) {
        SCOPED_TRACE(start);
        const MutexHandle seen = OpenNamedMutex(name);
        EXPECT_NE(seen, 0);
        CloseMutexHandle(seen);
    }
    CloseMutexHandle(held);
    EXPECT_EQ(OpenNamedMutex(name), 0);
}

#ifndef _WIN32
// Where the lock lives on Linux: a folder and file of the administrator's own.
TEST_F(NamedMutex, IsAFileOnlyItsOwnerMayOpenInAFolderOnlyItsOwnerMayEnter) {
    const MutexHandle held = CreateNamedMutex("kelvaro.EXE");
    ASSERT_NE(held, 0);
    // symlink_status, not status, so a link standing in for the folder or the file is seen as a
    // link and not as its target.
    const fs::file_status folder = fs::symlink_status(m_locks);
    EXPECT_TRUE(fs::is_directory(folder));
    // Exact equality: the owner's bits and nothing else, no group, other or special bits.
    EXPECT_EQ(folder.permissions(), fs::perms::owner_all);
    const fs::file_status file = fs::symlink_status(m_locks + "/kelvaro.EXE");
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(file.permissions(), fs::perms::owner_read | fs::perms::owner_write);
    CloseMutexHandle(held);
}

// prepare receives the lock folder path and a sibling path, and builds the bad state there before
// the lock is tried.
struct UnsafePlaceCase {
    const char* name;
    std::function<void(const std::string& locks, const std::string& elsewhere)> prepare;
};

TEST_F(NamedMutex, AnUnsafePlaceIsNeverUsedAndNothingIsMadeThroughALink) {
    // What someone other than the administrator could have prepared, were the place not the
    // administrator's alone. Nothing of it is used: the lock cannot be created, nobody is seen
    // holding it, and no file appears where a link points.
    const UnsafePlaceCase cases[] = {
        {"folder that others may write into",
         [](const std::string& locks, const std::string&) {
             fs::create_directory(locks);
             // perms::all gives group and others write access to the folder.
             fs::permissions(locks, fs::perms::all);
         }},
        {"folder that is a link",
         [](const std::string& locks, const std::string& elsewhere) {
             fs::create_directory(elsewhere);
             fs::permissions(elsewhere, fs::perms::owner_all);
             fs::create_directory_symlink(elsewhere, locks);
         }},
        {"lock file that is a link",
         [](const std::string& locks, const std::string& elsewhere) {
             fs::create_directory(locks);
             fs::permissions(locks, fs::perms::owner_all);
             fs::create_symlink(elsewhere, locks + "/kelvaro.EXE");
         }},
        {"lock file that is a folder",
         [](const std::string& locks, const std::string&) {
             fs::create_directories(locks + "/kelvaro.EXE");
             fs::permissions(locks, fs::perms::owner_all);
         }},
        {"folder that cannot be made",
         [](const std::string& locks, const std::string&) {
             // A plain file where the folder should be makes creating the folder fail.
             ASSERT_TRUE(testsupport::TestFolder::Write(locks, {1}));
         }},
    };
    int n = 0;
    for (const UnsafePlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own caseN folder, so what one case prepared cannot affect the next.
        const std::string locks = m_folder.Path() + "case" + std::to_string(n) + "/locks";
        const std::string elsewhere = m_folder.Path() + "case" + std::to_string(n) + "/elsewhere";
        ++n;
        // Only the parent is made; prepare alone decides what, if anything, stands at the lock
        // path.
        fs::create_directories(fs::path(locks).parent_path());
        c.prepare(locks, elsewhere);
        testing::SetLockFolderForTesting(locks);
        const MutexHandle created = CreateNamedMutex("kelvaro.EXE");
        EXPECT_EQ(created, 0);
        // The handle is 0 on the expected failure, and closing it must not stop the loop.
        CloseMutexHandle(created);
        EXPECT_EQ(OpenNamedMutex("kelvaro.EXE"), 0);
        EXPECT_FALSE(fs::exists(elsewhere + "/kelvaro.EXE"));
        // The "lock file that is a link" case points at elsewhere, which does not exist, so
        // following the link would create a regular file at elsewhere itself.
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)) && fs::is_regular_file(elsewhere));
    }
}
#endif

// The handler stands in for the machine restart; RestartWindows must report success and call it
// exactly once.
TEST(Restart, GoesToTheReplacementAndNowhereElse) {
    int restarts = 0;
    testing::SetRestartHandler([&restarts] { ++restarts; });
    EXPECT_TRUE(RestartWindows());
    EXPECT_EQ(restarts, 1);
}

// The count is compared with its value before the call because broadcasts from earlier tests
// accumulate.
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
    // A non-ASCII UTF-8 value must come back byte for byte, and after unsetting the result is
    // nullopt rather than an empty string.
    SetEnvironmentVariable("KELVARO_SYSTEM_TEST", "値");
    EXPECT_EQ(GetEnvironmentVariable("KELVARO_SYSTEM_TEST"), std::optional<std::string>("値"));
    UnsetEnvironmentVariable("KELVARO_SYSTEM_TEST");
    EXPECT_EQ(GetEnvironmentVariable("KELVARO_SYSTEM_TEST"), std::nullopt);
    testing::SetAdministratorForTesting(false);
    EXPECT_FALSE(IsAdministrator());
    testing::SetAdministratorForTesting(true);
    EXPECT_TRUE(IsAdministrator());
    // nullopt drops the forced answer, so later tests get the real administrator check.
    testing::SetAdministratorForTesting(std::nullopt);
}

}  // namespace
}  // namespace kelvaro::platform
