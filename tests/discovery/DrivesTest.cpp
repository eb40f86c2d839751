// The drive list: the substitute roots of KELVARO_DRIVES, and the mount table when it is unset.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "tests/discovery/DiscoveryFixture.h"

namespace kelvaro::platform {
namespace {

// Splits a list of NUL-terminated strings, stopping at the first empty string or at the buffer's
// end. Each step moves past one string and its terminator, so "/a/\0/b/\0\0" gives {"/a/", "/b/"}.
std::vector<std::string> Split(const std::string& drives) {
    std::vector<std::string> roots;
    std::size_t pos = 0;
    while (pos < drives.size() && drives[pos] != '\0') {
        roots.emplace_back(drives.c_str() + pos);
        pos += roots.back().size() + 1;
    }
    return roots;
}

// Restores KELVARO_DRIVES as it was before the test.
class DrivesTest : public ::testing::Test {
protected:
    // m_saved is set only when the variable exists, so TearDown can tell "unset" apart from "set
    // to empty".
    void SetUp() override {
        if (const char* value = std::getenv("KELVARO_DRIVES")) m_saved = value;
    }
    void TearDown() override {
        // The injected failure is cleared before the variable is restored, so a failing test
        // cannot leave later tests with no drive list.
        testing::FailDriveList(false);
        // A null pointer removes the variable again when it was unset before the test.
        testing::SetDriveListVariable(m_saved ? m_saved->c_str() : nullptr);
    }
    std::optional<std::string> m_saved;
};

TEST_F(DrivesTest, SubstituteRootsReplaceTheListInOrderEachOnceEndingWithSeparator) {
    // The input holds a duplicate that differs only by its trailing '/', and an empty entry
    // between the two colons. The result must keep first-seen order, add '/' to each root, drop
    // the empty entry and keep only the first copy of "/srv/b".
    testing::SetDriveListVariable("/srv/b:/srv/a/::/srv/b/:/srv/c");
    std::string drives;
    ASSERT_TRUE(GetLogicalDriveStrings(drives));
    // At least two bytes are needed before the last two can be read.
    ASSERT_GE(drives.size(), 2u);
    EXPECT_EQ(drives.substr(drives.size() - 2), std::string(2, '\0'));  // ended by an empty string
    EXPECT_EQ(Split(drives), (std::vector<std::string>{"/srv/b/", "/srv/a/", "/srv/c/"}));
    // With a substitute list, only the listed roots are fixed drives; neither their parent nor the
    // real "/" is.
    EXPECT_EQ(GetDriveType("/srv/a/"), kDriveFixed);
    EXPECT_NE(GetDriveType("/srv/"), kDriveFixed);
    EXPECT_NE(GetDriveType("/"), kDriveFixed);
}

TEST_F(DrivesTest, EmptySubstituteGivesAnEmptyList) {
    testing::SetDriveListVariable("");
    std::string drives;
    ASSERT_TRUE(GetLogicalDriveStrings(drives));
    // An empty variable still counts as a substitute. The list holds only its closing NUL and is
    // not filled from the mount table.
    EXPECT_EQ(drives, std::string(1, '\0'));
}

TEST_F(DrivesTest, FailureIsReported) {
    testing::SetDriveListVariable("/srv/a");
    testing::FailDriveList(true);
    // The string is filled with something beforehand; only the false return is checked, not what
    // the string holds afterwards.
    std::string drives = "stale";
    EXPECT_FALSE(GetLogicalDriveStrings(drives));
}

// Only lists mount points and asks their types; no folder is walked.
TEST_F(DrivesTest, MountTableListsEveryMountPointOnceWithTheRootFixed) {
    // Unsetting the variable makes the list come from the machine's mount table.
    testing::SetDriveListVariable(nullptr);
    std::string drives;
    ASSERT_TRUE(GetLogicalDriveStrings(drives));
    const std::vector<std::string> roots = Split(drives);
    ASSERT_FALSE(roots.empty());
    bool sawRoot = false;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // The stream insertion names the offending root in the failure message.
        EXPECT_EQ(roots[i].back(), '/') << roots[i];
        // Each root is compared with every earlier one, so any duplicate fails.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(roots[i], roots[j]);
        sawRoot = sawRoot || roots[i] == "/";
    }
    EXPECT_TRUE(sawRoot);
    EXPECT_EQ(GetDriveType("/"), kDriveFixed);
    // Virtual file systems are never fixed drives.
    for (const std::string& root : roots) {
        // These virtual mounts are checked only when the machine actually lists them.
        if (root == "/proc/" || root == "/sys/" || root == "/dev/" || root == "/dev/pts/") {
            EXPECT_NE(GetDriveType(root), kDriveFixed) << root;
        }
    }
}

TEST_F(DrivesTest, NestedMountWithABlankInItsNameIsListedAfterTheRootAsAFixedDrive) {
    testing::SetDriveListVariable(nullptr);
    testsupport::TestFolder folder;
    // File creates the path and returns it with "/.keep" on the end. Dropping the five bytes of
    // ".keep" leaves the folder with a trailing '/', in the same form as the list's roots.
    const std::string source = folder.File("source/.keep");
    // The folder name holds a blank and a backslash, so the list must give the path back exactly
    // as spelt here.
    const std::string target = folder.File("mount point\\x/.keep");
    const std::string mountPoint = target.substr(0, target.size() - 5);
    discoverytest::BindMount mount(source.substr(0, source.size() - 5), mountPoint);
    // Without permission to mount, the test is skipped rather than failed.
    if (!mount.Mounted()) GTEST_SKIP() << "bind mounts need the right to mount";

    std::string drives;
    ASSERT_TRUE(GetLogicalDriveStrings(drives));
    const std::vector<std::string> roots = Split(drives);
    // rootAt may be end() if "/" were missing; the ordering check below then fails.
    const auto rootAt = std::find(roots.begin(), roots.end(), "/");
    const auto mountAt = std::find(roots.begin(), roots.end(), mountPoint);
    ASSERT_NE(mountAt, roots.end()) << mountPoint;
    // The nested mount must come after the root it lies under.
    EXPECT_LT(rootAt, mountAt);
    // A bind mount has the file system type of its source.
    struct statfs info {};
    ASSERT_EQ(::statfs(mountPoint.c_str(), &info), 0);
    // Only the disk file systems known here and tmpfs are checked; any other source type is left
    // unchecked.
    if (info.f_type == EXT4_SUPER_MAGIC || info.f_type == XFS_SUPER_MAGIC ||
        info.f_type == BTRFS_SUPER_MAGIC) {
        EXPECT_EQ(GetDriveType(mountPoint), kDriveFixed);
    } else if (info.f_type == TMPFS_MAGIC) {
        EXPECT_EQ(GetDriveType(mountPoint), kDriveRamDisk);
    }
}

}  // namespace
}  // namespace kelvaro::platform
