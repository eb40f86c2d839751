/*
 * Runs the patch maker's command-line entry point on fonts written to a per-test folder and checks
 * its exit status and the files it leaves. SetUp builds an installed font and a revision of it
 * with a later revision number and a larger CFF table, and each test passes OLD, NEW and "-o OUT"
 * in some arrangement to RunMake. A status of 0 means a patch was written, 1 a refusal or a file
 * error, and tool::kUsageError a malformed command line. Besides the status, the tests check that
 * a failure leaves OUT absent or untouched, and that no temporary entries remain in the folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/FontRebuilder.h"
#include "platform/FileSystem.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/TestFolder.h"
#include "tools/kelvaro-patch/Commands.h"

namespace kelvaro {
namespace {

using testsupport::Bytes;
using testsupport::FontBuilder;
using testsupport::TestFolder;

// Builds a C-style argv with "make" as argv[0] and the arguments after it, ending in a null
// pointer as main receives it; argc counts only the entries before that null.
int RunMake(const std::vector<std::string>& args)
{
    std::string command = "make";
    // The arguments are copied so that data() yields the writable char pointers argv holds, and
    // the copies live until RunMakeCommand returns.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{command.data()};
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    return RunMakeCommand(argc, argv.data());
}

class MakeCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontBuilder installed;
        installed.NameRecords(FontBuilder::DefaultNameRecords("QnVeltoriStd-DB", "Mac", "Windows"))
            .CffSize(20000, 3);
        FontBuilder revised = installed;
        revised.FontRevision(0x00011000u).CffSize(20400, 4);
        m_old = installed.Build();
        m_new = revised.Build();
        // An ASSERT failing in SetUp keeps the test body from running on fonts that were never
        // written.
        ASSERT_TRUE(TestFolder::Write(OldPath(), m_old));
        ASSERT_TRUE(TestFolder::Write(NewPath(), m_new));
    }

    std::string OldPath() const { return m_folder.File("old.otf"); }
    std::string NewPath() const { return m_folder.File("new.otf"); }
    std::string OutPath() const { return m_folder.File("out/QnVeltoriStdDB.pa"); }

    TestFolder m_folder;
    Bytes m_old;
    Bytes m_new;
};

TEST_F(MakeCommandTest, WritesAPatchThatRebuildsNew)
{
    ASSERT_EQ(RunMake({OldPath(), NewPath(), "-o", OutPath()}), 0);
    const Bytes patch = TestFolder::Read(OutPath());
    ASSERT_FALSE(patch.empty());
    Bytes rebuilt;
    ASSERT_EQ(RebuildFontInMemory(m_old, patch, rebuilt), 0);
    EXPECT_EQ(testsupport::ExtractTable(rebuilt, "CFF "), testsupport::ExtractTable(m_new, "CFF "));
    // The rebuilt head table keeps its 54-byte length, and an empty TempEntries shows the write
    // left no temporary file beside OUT.
    EXPECT_EQ(testsupport::ExtractTable(rebuilt, "head").size(), 54u);
    EXPECT_TRUE(m_folder.TempEntries().empty());
}

TEST_F(MakeCommandTest, OptionMayComeFirst)
{
    ASSERT_EQ(RunMake({"-o", OutPath(), OldPath(), NewPath()}), 0);
    EXPECT_TRUE(platform::PathExists(OutPath()));
}

TEST_F(MakeCommandTest, RefusalLeavesNoFileAndAnExistingOneAlone)
{
    // A hundred bytes of 0x41 hold no font structure, so the command refuses them as OLD here and
    // as NEW below.
    Bytes notAFont(100, 0x41);
    ASSERT_TRUE(TestFolder::Write(m_folder.File("bad.otf"), notAFont));
    EXPECT_EQ(RunMake({m_folder.File("bad.otf"), NewPath(), "-o", OutPath()}), 1);
    EXPECT_FALSE(platform::PathExists(OutPath()));

    // A refusal must leave an OUT written earlier exactly as it was.
    const Bytes earlier = {1, 2, 3};
    ASSERT_TRUE(TestFolder::Write(OutPath(), earlier));
    EXPECT_EQ(RunMake({OldPath(), m_folder.File("bad.otf"), "-o", OutPath()}), 1);
    EXPECT_EQ(TestFolder::Read(OutPath()), earlier);
}

TEST_F(MakeCommandTest, UnreadableInputIsAnError)
{
    EXPECT_EQ(RunMake({m_folder.File("missing.otf"), NewPath(), "-o", OutPath()}), 1);
    EXPECT_FALSE(platform::PathExists(OutPath()));
}

TEST_F(MakeCommandTest, FailedWriteIsAnError)
{
    platform::testing::FailNthFileOperation(3);  // read OLD, read NEW, write the patch
    const int status = RunMake({OldPath(), NewPath(), "-o", OutPath()});
    // The counter goes back to 0 before any later check, so no further file operation fails.
    platform::testing::FailNthFileOperation(0);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(platform::PathExists(OutPath()));
}

TEST_F(MakeCommandTest, WrongCommandLinesAreUsageErrors)
{
    // In order: no arguments, no -o, NEW missing, a third input, -o without a path, and -o given
    // twice.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {OldPath(), NewPath()},
        {OldPath(), "-o", OutPath()},
        {OldPath(), NewPath(), "extra.otf", "-o", OutPath()},
        {OldPath(), NewPath(), "-o"},
        {OldPath(), NewPath(), "-o", OutPath(), "-o", OutPath()},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(RunMake(line), tool::kUsageError) << ::testing::PrintToString(line);
    }
    // None of these lines may create OUT.
    EXPECT_FALSE(platform::PathExists(OutPath()));
}

TEST_F(MakeCommandTest, NeverOverwritesAnInput)
{
    // OUT naming either input is refused with status 1, and that input keeps its bytes.
    EXPECT_EQ(RunMake({OldPath(), NewPath(), "-o", NewPath()}), 1);
    EXPECT_EQ(TestFolder::Read(NewPath()), m_new);
    EXPECT_EQ(RunMake({OldPath(), NewPath(), "-o", OldPath()}), 1);
    EXPECT_EQ(TestFolder::Read(OldPath()), m_old);
}

TEST_F(MakeCommandTest, NeverOverwritesAnInputNamedAnotherWay)
{
    // The input's folder spelled with "." and "//" in it: the same file under another name.
    const auto otherSpelling = [](const std::string& path) {
        // For example "/t/old.otf" becomes "/t/.//old.otf", so a plain text comparison of paths
        // would not catch it.
        const std::size_t slash = path.rfind('/');
        return path.substr(0, slash) + "/.//" + path.substr(slash + 1);
    };
    EXPECT_EQ(RunMake({OldPath(), NewPath(), "-o", otherSpelling(OldPath())}), 1);
    EXPECT_EQ(TestFolder::Read(OldPath()), m_old);
    EXPECT_EQ(RunMake({OldPath(), NewPath(), "-o", otherSpelling(NewPath())}), 1);
    EXPECT_EQ(TestFolder::Read(NewPath()), m_new);
    // These refusals leave no temporary file behind either.
    EXPECT_TRUE(m_folder.TempEntries().empty());

    // An existing OUT that holds something else is replaced as before.
    ASSERT_TRUE(TestFolder::Write(OutPath(), Bytes{1, 2, 3}));
    ASSERT_EQ(RunMake({OldPath(), NewPath(), "-o", OutPath()}), 0);
    Bytes rebuilt;
    EXPECT_EQ(RebuildFontInMemory(m_old, TestFolder::Read(OutPath()), rebuilt), 0);
}

}  // namespace
}  // namespace kelvaro
