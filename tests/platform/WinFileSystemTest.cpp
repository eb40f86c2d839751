// The Windows file layer under Wine: long Japanese paths through the wide-character calls, the
// bounded reader and file identities, exclusive creation, and a replacement that leaves nothing
// beside its target on any path.
#include "platform/FileSystem.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace kelvaro::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<std::string> Names(const std::string& folder) {
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(ListFolder(folder, entries)) << folder;
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path AsPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

class WinFileSystemTest : public ::testing::Test {
protected:
    void TearDown() override { testing::FailNthFileOperation(0); }
    // A folder nested under Japanese names to well past 260 characters, created.
    std::string DeepFolder() {
        std::string relative;
        for (int i = 0; i < 12; ++i) relative += "フォント改訂プログラム\\";
        std::string path = m_folder.File(relative + ".keep");
        path.resize(path.size() - 5);
        EXPECT_GT(path.size(), 300u);
        return path;
    }
    testsupport::TestFolder m_folder;
};

TEST_F(WinFileSystemTest, LongJapanesePathsAreListedReadAndReplacedWhole) {
    const std::string folder = DeepFolder();
    const std::string path = folder + "改訂前のフォント.otf";
    ASSERT_EQ(CreateNewFile(path, Of("before")), CreateResult::Created);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"改訂前のフォント.otf"});
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder, entries));
    EXPECT_EQ(entries.at(0).kind, EntryKind::File);
    EXPECT_TRUE(IsRegularFile(path));
    EXPECT_FALSE(IsRegularFile(folder));

    const std::string source = folder + "新.otf";
    ASSERT_EQ(CreateNewFile(source, Of("after!")), CreateResult::Created);
    ASSERT_TRUE(ReplaceFileContents(source, path));
    Bytes read;
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_EQ(read, Of("after!"));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"改訂前のフォント.otf", "新.otf"}));
}

TEST_F(WinFileSystemTest, ReaderReadsExactRangesAndKnowsTheFileByItsIdentity) {
    const std::string path = m_folder.File("fonts\\QnVeltoriStdDB.otf");
    ASSERT_TRUE(testsupport::TestFolder::Write(path, Of("0123456789")));
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Size(), 10u);
    std::array<std::uint8_t, 4> out{};
    ASSERT_TRUE(reader.ReadAt(6, out));
    EXPECT_EQ(Bytes(out.begin(), out.end()), Of("6789"));
    EXPECT_FALSE(reader.ReadAt(7, out));              // runs past the end
    EXPECT_FALSE(reader.ReadAt(~std::uint64_t{0}, out));  // the offset wraps
    EXPECT_TRUE(reader.ReadAt(10, std::span<std::uint8_t>()));

    // The same file whatever the spelling of its path or the link that reaches it; another
    // file and a folder are not it.
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::string linked = m_folder.File("other\\copy.otf");
    std::error_code error;
    std::filesystem::create_hard_link(AsPath(path), AsPath(linked), error);
    const std::string other = m_folder.File("fonts\\other.otf");
    ASSERT_TRUE(testsupport::TestFolder::Write(other, Of("0123456789")));
    FileIdentity identity;
    ASSERT_TRUE(GetFileIdentity(slashed, identity));
    EXPECT_EQ(identity, reader.Identity());
    if (!error) {
        ASSERT_TRUE(GetFileIdentity(linked, identity));
        EXPECT_EQ(identity, reader.Identity());
    }
    ASSERT_TRUE(GetFileIdentity(other, identity));
    EXPECT_NE(identity, reader.Identity());
    FileIdentity folderIdentity;
    ASSERT_TRUE(GetFileIdentity(m_folder.Path() + "fonts", folderIdentity));
    EXPECT_NE(folderIdentity, reader.Identity());

    FileReader folderReader;
    EXPECT_FALSE(folderReader.Open(m_folder.Path() + "fonts"));
    EXPECT_FALSE(folderReader.Open(m_folder.Path() + "missing.otf"));
    EXPECT_FALSE(folderReader.IsOpen());
}

TEST_F(WinFileSystemTest, CreationIsExclusive) {
    const std::string path = m_folder.File("12345");
    ASSERT_EQ(CreateNewFile(path, Of("first")), CreateResult::Created);
    EXPECT_EQ(CreateNewFile(path, Of("second")), CreateResult::Exists);
    EXPECT_EQ(testsupport::TestFolder::Read(path), Of("first"));
}

// A replacement that fails, meets a file in use, or ends in an exception after it wrote the new
// bytes beside the target, leaves the target as it was and nothing beside it; a creation that
// throws leaves no file.
TEST_F(WinFileSystemTest, FailuresAndExceptionsLeaveNothingBehind) {
    const std::string folder = m_folder.File("fonts\\.keep").substr(0, m_folder.Path().size() + 6);
    const std::string target = folder + "QnVeltoriStdDB.otf";
    const std::string source = folder + "source.otf";
    ASSERT_TRUE(testsupport::TestFolder::Write(target, Of("installed")));
    ASSERT_TRUE(testsupport::TestFolder::Write(source, Of("revised")));
    const std::vector<std::string> before = Names(folder);

    testing::FailNthFileOperation(1);
    EXPECT_FALSE(ReplaceFileContents(source, target));
    testing::ThrowAtNthFileOperation(1);
    EXPECT_THROW(ReplaceFileContents(source, target), std::bad_alloc);
    testing::ThrowAtNthFileOperation(1);
    EXPECT_THROW(RestoreFileContents(target, Of("restored"), FileAttributes{}), std::bad_alloc);
    testing::ThrowAtNthFileOperation(1);
    EXPECT_THROW(WriteFileAtomically(target, Of("atomic")), std::bad_alloc);
    testing::ThrowAtNthFileOperation(1);
    EXPECT_THROW(CreateNewFile(folder + "new.tmp", Of("temporary")), std::bad_alloc);
    testing::FailNthFileOperation(0);
    {
        // In use: the system holds the file open.
        const testing::CFileHeldOpen held(target);
        ASSERT_TRUE(held.Held());
        EXPECT_FALSE(ReplaceFileContents(source, target));
    }

    EXPECT_EQ(testsupport::TestFolder::Read(target), Of("installed"));
    EXPECT_EQ(Names(folder), before);
    ASSERT_TRUE(ReplaceFileContents(source, target));
    EXPECT_EQ(testsupport::TestFolder::Read(target), Of("revised"));
    EXPECT_EQ(Names(folder), before);
}

}  // namespace
}  // namespace kelvaro::platform
