// The Linux file layer: exclusive creation, safe replacement, the temporary folder and the
// fault-injection seam.
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kelvaro::platform {
namespace {

// Gives every test its own new folder and removes that folder's files afterwards; fault injection
// is switched off in SetUp and TearDown, so a failure set up in one test never reaches another.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR both fall back to /tmp.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kelvaro-platform-XXXXXX";
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable, null-terminated
        // copy of the template.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        // Ends with a separator, so the tests build paths by appending a name directly.
        m_dir = std::string(buf.data()) + "/";
        testing::FailNthFileOperation(0);
    }
    void TearDown() override {
        testing::FailNthFileOperation(0);
        std::vector<FolderEntry> entries;
        if (ListFolder(m_dir, entries)) {
            // Only unlinks entries, which does not remove folders; tests that make a subfolder
            // remove it themselves, otherwise the rmdir below fails on a non-empty folder.
            for (const auto& e : entries) ::unlink((m_dir + e.name).c_str());
        }
        ::rmdir(m_dir.c_str());
    }
    static std::vector<std::uint8_t> Bytes(const std::string& s) {
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    std::vector<std::uint8_t> Read(const std::string& path) {
        std::vector<std::uint8_t> data;
        // A failed read is reported together with its path, and whatever was read is still
        // returned.
        EXPECT_TRUE(ReadWholeFile(path, data)) << path;
        return data;
    }
    std::vector<std::string> Names() {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(ListFolder(m_dir, entries));
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        return names;
    }
    std::string m_dir;
};

TEST_F(FileSystemTest, CreateNewFileIsExclusiveOwnerOnlyAndNeverFollowsALink) {
    const std::string path = m_dir + "12345";
    ASSERT_EQ(CreateNewFile(path, Bytes("first")), CreateResult::Created);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 0777 checks only the rwx bits: the new file is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(path), Bytes("first"));

    // An existing file is neither opened nor overwritten.
    EXPECT_EQ(CreateNewFile(path, Bytes("second")), CreateResult::Exists);
    EXPECT_EQ(Read(path), Bytes("first"));

    // A link (even a dangling one) is never written through.
    const std::string victim = m_dir + "victim";
    const std::string link = m_dir + "67890";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    // The link's target does not exist, so creating through the link would have made victim; the
    // Exists result and the missing victim show the link was not followed.
    EXPECT_EQ(CreateNewFile(link, Bytes("x")), CreateResult::Exists);
    EXPECT_FALSE(PathExists(victim));

    // A folder that does not exist is a failure, not a collision.
    EXPECT_EQ(CreateNewFile(m_dir + "missing/1", Bytes("x")), CreateResult::Failed);
}

TEST_F(FileSystemTest, ReplaceFileContentsKeepsPermissionsAndLeavesNothingBeside) {
    const std::string source = m_dir + "source";
    const std::string target = m_dir + "target.otf";
    ASSERT_EQ(CreateNewFile(source, Bytes("revised bytes")), CreateResult::Created);
    ASSERT_EQ(CreateNewFile(target, Bytes("original")), CreateResult::Created);
    // Different from the 0600 that CreateNewFile gives, so the check below shows the target keeps
    // its own mode rather than taking the source's.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    ASSERT_TRUE(ReplaceFileContents(source, target));
    EXPECT_EQ(Read(target), Bytes("revised bytes"));
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The source stays and no other file remains in the folder after the replacement.
    EXPECT_EQ(Names().size(), 2u);  // source and target only
}

TEST_F(FileSystemTest, ReplaceThroughALinkReplacesTheFileItLeadsTo) {
    const std::string source = m_dir + "source";
    const std::string real = m_dir + "real.otf";
    const std::string link = m_dir + "link.otf";
    ASSERT_EQ(CreateNewFile(source, Bytes("new")), CreateResult::Created);
    ASSERT_EQ(CreateNewFile(real, Bytes("old")), CreateResult::Created);
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(ReplaceFileContents(source, link));
    EXPECT_EQ(Read(real), Bytes("new"));
    struct stat st {};
    // lstat does not follow the link, so this shows the link itself is still a link and only the
    // file it leads to was replaced.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileSystemTest, FailedReplaceLeavesTargetIntact) {
    const std::string target = m_dir + "target.otf";
    ASSERT_EQ(CreateNewFile(target, Bytes("original")), CreateResult::Created);
    // A missing source fails before the target is touched, and no side file is left in the folder.
    EXPECT_FALSE(ReplaceFileContents(m_dir + "no-such-source", target));
    EXPECT_EQ(Read(target), Bytes("original"));
    EXPECT_EQ(Names().size(), 1u);
}

TEST_F(FileSystemTest, WriteFileAtomicallyCreatesAndReplaces) {
    const std::string path = m_dir + "out.otf";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("one")));
    EXPECT_EQ(Read(path), Bytes("one"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The second write replaces the file but keeps the mode it was given in between.
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("two!")));
    EXPECT_EQ(Read(path), Bytes("two!"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names().size(), 1u);
}

TEST_F(FileSystemTest, WriteFileAtomicallyInTheCurrentFolderWritesBesideTheTarget) {
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    // A bare file name with no folder part; the result is kept and checked only after the chdir
    // back, because an ASSERT failing here would skip that chdir.
    const bool written = WriteFileAtomically("plain.otf", Bytes("here"));
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_TRUE(written);
    EXPECT_EQ(Read(m_dir + "plain.otf"), Bytes("here"));
    // The single name shows the side file used during the write was made in the current folder and
    // removed there.
    EXPECT_EQ(Names(), std::vector<std::string>{"plain.otf"});
}

TEST_F(FileSystemTest, ReadWholeFileReadsEmptyFilesAndRefusesFolders) {
    const std::string empty = m_dir + "empty";
    ASSERT_EQ(CreateNewFile(empty, {}), CreateResult::Created);
    // Filled beforehand, so the empty result shows that reading an empty file clears the output.
    std::vector<std::uint8_t> data{1, 2, 3};
    EXPECT_TRUE(ReadWholeFile(empty, data));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(ReadWholeFile(m_dir, data));
    ASSERT_EQ(::mkfifo((m_dir + "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(m_dir + "pipe", data));  // refused at once, not waited on
    EXPECT_FALSE(ReadWholeFile(m_dir + "missing", data));
}

TEST_F(FileSystemTest, ListFolderTellsFilesFoldersAndLinksApart) {
    ASSERT_EQ(CreateNewFile(m_dir + "file", Bytes("x")), CreateResult::Created);
    ASSERT_EQ(::mkdir((m_dir + "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((m_dir + "sub").c_str(), (m_dir + "link").c_str()), 0);
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(m_dir, entries));
    // Exactly three entries: ListFolder does not report . and .. itself.
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& e : entries) {
        if (e.name == "file") EXPECT_EQ(e.kind, EntryKind::File);
        else if (e.name == "sub") EXPECT_EQ(e.kind, EntryKind::Directory);
        else if (e.name == "link") EXPECT_EQ(e.kind, EntryKind::Other);
        else ADD_FAILURE() << e.name;
    }
    ::rmdir((m_dir + "sub").c_str());
    EXPECT_FALSE(ListFolder(m_dir + "missing/", entries));
}

TEST_F(FileSystemTest, FileReaderReadsExactRangesAndTellsTheFileItHolds) {
    const std::string path = m_dir + "f";
    ASSERT_EQ(CreateNewFile(path, Bytes("0123456789")), CreateResult::Created);
    ASSERT_EQ(::link(path.c_str(), (m_dir + "hard").c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), (m_dir + "soft").c_str()), 0);
    ASSERT_EQ(::mkfifo((m_dir + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((m_dir + "sub").c_str(), 0700), 0);

    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Size(), 10u);
    struct Range {
        std::uint64_t offset;
        std::size_t length;
        const char* expected;  // null: refused
    };
    // A read must fit entirely inside the ten bytes: 10 with length 0 reads nothing at the end, 7
    // with length 4 runs past the end, and an offset near the maximum, whose sum with the length
    // would wrap, is refused.
    const Range ranges[] = {
        {0, 4, "0123"}, {6, 4, "6789"}, {9, 1, "9"}, {10, 0, ""}, {7, 4, nullptr},
        {10, 1, nullptr}, {~std::uint64_t{0} - 1, 4, nullptr},
    };
    for (const Range& r : ranges) {
        // Filled with 0xEE, so a read that wrote only part of the buffer would show up in the
        // comparison.
        std::vector<std::uint8_t> out(r.length, 0xEE);
        EXPECT_EQ(reader.ReadAt(r.offset, out), r.expected != nullptr) << r.offset;
        if (r.expected != nullptr) {
            EXPECT_EQ(out, Bytes(r.expected)) << r.offset;
        }
    }

    // The same file under every name has one identity; another file has another.
    FileIdentity identity;
    ASSERT_TRUE(GetFileIdentity(path, identity));
    // The reader's identity matches the one looked up by path.
    EXPECT_EQ(reader.Identity(), identity);
    for (const char* name : {"hard", "soft"}) {
        FileIdentity other;
        ASSERT_TRUE(GetFileIdentity(m_dir + name, other));
        // A hard link and a symbolic link both give the same identity as the file, so the symbolic
        // link is followed here.
        EXPECT_EQ(other, identity) << name;
    }
    FileIdentity folder;
    ASSERT_TRUE(GetFileIdentity(m_dir + "sub", folder));
    EXPECT_NE(folder, identity);
    EXPECT_FALSE(GetFileIdentity(m_dir + "missing", folder));
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(m_dir, entries));
    for (const auto& e : entries) {
        if (e.name == "sub") {
            // ListFolder attaches an identity to each entry; for the folder it equals the one
            // GetFileIdentity found.
            EXPECT_EQ(e.identity, std::optional<FileIdentity>(folder));
        }
    }

    // Only regular files are opened or count as regular files, links followed.
    EXPECT_TRUE(IsRegularFile(m_dir + "soft"));
    for (const char* name : {"pipe", "sub", "missing"}) {
        EXPECT_FALSE(reader.Open(m_dir + name)) << name;
        // A failed Open also leaves the reader closed, although it was holding a file just before.
        EXPECT_FALSE(reader.IsOpen()) << name;
        EXPECT_FALSE(IsRegularFile(m_dir + name)) << name;
    }
    std::vector<std::uint8_t> out(1);
    // With no file open, ReadAt fails.
    EXPECT_FALSE(reader.ReadAt(0, out));

    // Opening counts as one file operation.
    testing::FailNthFileOperation(1);
    EXPECT_FALSE(reader.Open(path));
    // Only the nth operation fails; the next Open goes through.
    EXPECT_TRUE(reader.Open(path));
    ::rmdir((m_dir + "sub").c_str());
}

TEST_F(FileSystemTest, FaultInjectionFailsExactlyTheNthOperation) {
    const std::string path = m_dir + "f";
    ASSERT_EQ(CreateNewFile(path, Bytes("abc")), CreateResult::Created);
    testing::FailNthFileOperation(2);
    std::vector<std::uint8_t> data;
    EXPECT_TRUE(ReadWholeFile(path, data));
    // Counting starts again when the failure is set: the second of the three reads fails and the
    // count ends at 3.
    EXPECT_FALSE(ReadWholeFile(path, data));
    EXPECT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(testing::FileOperationCount(), 3u);

    struct Case {
        const char* name;
        bool (*run)(const std::string& dir);
    };
    const Case cases[] = {
        {"create", [](const std::string& d) {
             return CreateNewFile(d + "c", std::vector<std::uint8_t>{1}) == CreateResult::Created;
         }},
        {"replace", [](const std::string& d) { return ReplaceFileContents(d + "f", d + "g"); }},
        {"atomic", [](const std::string& d) {
             return WriteFileAtomically(d + "h", std::vector<std::uint8_t>{1});
         }},
        {"remove", [](const std::string& d) { return RemoveFile(d + "f"); }},
    };
    for (const auto& c : cases) {
        testing::FailNthFileOperation(1);
        EXPECT_FALSE(c.run(m_dir)) << c.name;
        // Each call counts as exactly one file operation, since the first counted operation is the
        // one that fails.
        EXPECT_EQ(testing::FileOperationCount(), 1u) << c.name;
    }
    testing::FailNthFileOperation(0);
    EXPECT_TRUE(PathExists(path));
    // The failed remove kept f, and the failed create, replace and write left no file behind.
    EXPECT_EQ(Names().size(), 1u);  // no failed operation left a file behind
}

TEST(TempFolderTest, HonoursTmpdirAndEndsWithSeparator) {
    const char* old = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv may not stay valid once TMPDIR is changed in the
    // loop.
    const std::string saved = old ? old : "";
    struct Case {
        const char* value;  // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/var/tmp/x", "/var/tmp/x/"}, {"/var/tmp/x/", "/var/tmp/x/"}, {"", "/tmp/"},
        {nullptr, "/tmp/"}};
    for (const auto& c : cases) {
        if (c.value) ::setenv("TMPDIR", c.value, 1);
        else ::unsetenv("TMPDIR");
        EXPECT_EQ(GetTempFolder(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // TMPDIR is set back to what it was, or unset again, for the tests that follow.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

TEST(ExecutablePathTest, TestPathOverridesAndRestores) {
    const std::string real = GetExecutablePath();
    ASSERT_FALSE(real.empty());
    testing::SetExecutablePathForTesting("/some/where/kelvaro");
    EXPECT_EQ(GetExecutablePath(), "/some/where/kelvaro");
    // The folder is the path up to and including its last separator.
    EXPECT_EQ(GetExecutableFolder(), "/some/where/");
    // An empty string ends the override, and the real path comes back.
    testing::SetExecutablePathForTesting("");
    EXPECT_EQ(GetExecutablePath(), real);
    EXPECT_EQ(GetExecutableFolder().back(), '/');
}

}  // namespace
}  // namespace kelvaro::platform
