// kelvaro-patch run as a program on fixture fonts and patches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "contracts/BuildInfo.h"
#include "tests/patch/EngineFixture.h"

namespace kelvaro {
namespace {

using enginetest::FontPair;
using enginetest::MakePair;
using testsupport::Bytes;
using testsupport::TestFolder;

// status stays -1 when popen fails or when the tool ends without a normal exit.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool with the arguments (each quoted) and collects its exit status and output.
ToolRun Tool(const TestFolder& folder, const std::vector<std::string>& args) {
    // The tool and each argument go in single quotes so that paths with spaces reach it as one
    // argument; stderr goes to a file because popen reads only stdout.
    std::string command = std::string("'") + KELVARO_PATCH_TOOL + "'";
    for (const auto& a : args) command += " '" + a + "'";
    const std::string errFile = folder.File("stderr.txt");
    command += " 2>'" + errFile + "'";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    // pclose gives a wait status; only a normal exit yields an exit code, and a signal maps to -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // stderr is read after pclose, when the tool has ended and the file is complete.
    const Bytes err = TestFolder::Read(errFile);
    run.err.assign(err.begin(), err.end());
    return run;
}

// Members are built in declaration order, so folder exists before the paths are made;
// File("out/...") creates "out", so a -o there can be written.
struct ToolTest : ::testing::Test {
    TestFolder folder;
    FontPair pair = MakePair(3000);
    std::string font = folder.File("QnVeltoriStdDB.otf");
    std::string patch = folder.File("QnVeltoriStdDB.pa");
    std::string out = folder.File("out/QnVeltoriStdDB.otf");
    // Every test starts with the installed font and a valid patch for it on disk.
    void SetUp() override {
        ASSERT_TRUE(TestFolder::Write(font, pair.oldFont));
        ASSERT_TRUE(TestFolder::Write(patch, pair.patch.Build()));
    }
};

// The output must match the revised font byte for byte, and the input font file must stay
// untouched.
TEST_F(ToolTest, ApplyWritesTheRevisedFontAndLeavesTheInstalledOneAlone) {
    const ToolRun run = Tool(folder, {"apply", font, patch, "-o", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TestFolder::Read(out), pair.newFont);
    EXPECT_EQ(TestFolder::Read(font), pair.oldFont);
    EXPECT_NE(run.out.find("name ID 13 strings carried over"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// Each case overwrites the font and keeps the same patch; each must fail with status 1, give one
// stderr line with its reason and leave no output file.
TEST_F(ToolTest, ApplyRefusesAnotherReleaseAndSaysWhy) {
    struct Case {
        const char* name;
        Bytes font;
        const char* reason;  // part of the one-line message
    };
    testsupport::FontBuilder otherRevision = pair.installed;
    otherRevision.FontRevision(0x00010001u);
    testsupport::FontBuilder otherName = pair.installed;
    otherName.Names("QnVeltoriStd-DC", "m", "w");
    Bytes trueType = pair.oldFont;
    // Only the first four bytes, the sfnt version, change to the TrueType signature; the tables
    // stay as they were.
    testsupport::PutU32(trueType, 0, testsupport::kSignatureTrueType);
    testsupport::FontBuilder noHead = pair.installed;
    noHead.Remove("head");
    const Case cases[] = {
        {"another revision", otherRevision.Build(),
         "; the font has revision 1.0000 (0x00010001)"},
        {"another name", otherName.Build(), "fifth name record does not hold that name"},
        {"TrueType outlines", trueType, "is not a CFF OpenType font"},
        {"no head table", noHead.Build(), "no readable head table"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TestFolder::Write(font, c.font));
        const ToolRun run = Tool(folder, {"apply", font, patch, "-o", out});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << ": " << run.err;
        // The message never shows a zero revision, even for fonts whose head cannot be read.
        EXPECT_EQ(run.err.find("the font has revision 0.0000"), std::string::npos) << c.name;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name;
        EXPECT_FALSE(platform::PathExists(out)) << c.name;
    }
}

TEST_F(ToolTest, ApplyReportsTheStatusOfABrokenPatch) {
    Bytes broken = pair.patch.Build();
    broken.resize(broken.size() - 1);  // the last new piece's data cut short
    ASSERT_TRUE(TestFolder::Write(patch, broken));
    const ToolRun run = Tool(folder, {"apply", font, patch, "-o", out});
    // A patch that cannot be read gives status 9, unlike the status 1 for a font that does not
    // match.
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.err.find("patch file can't be read"), std::string::npos) << run.err;
    EXPECT_FALSE(platform::PathExists(out));
}

TEST_F(ToolTest, BadArgumentsGiveOneLineAndANonZeroStatus) {
    // Each case lacks an argument, adds an unknown one, names the input as output or names a
    // missing file; each must fail, name the program on stderr and leave no output.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"apply", font, patch},
        {"apply", font, "-o", out},
        {"apply", font, patch, "-o"},
        {"apply", font, patch, "-x", "-o", out},
        {"apply", font, patch, "-o", font},
        {"apply", folder.File("missing.otf"), patch, "-o", out},
        {"apply", font, folder.File("missing.pa"), "-o", out},
        {"info"},
        {"info", folder.File("missing.otf")},
        {"verify"},
        {"verify", patch},
    };
    for (const auto& args : cases) {
        const ToolRun run = Tool(folder, args);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_NE(run.status, 0) << joined;
        EXPECT_NE(run.err.find("kelvaro-patch"), std::string::npos) << joined << run.err;
        EXPECT_FALSE(platform::PathExists(out)) << joined;
    }
    // After all the cases the installed font is still byte-identical, including after "-o font".
    EXPECT_EQ(TestFolder::Read(font), pair.oldFont);
}

TEST_F(ToolTest, InfoOnACutPatchShowsWhatItCanAndFails) {
    Bytes cut = pair.patch.Build();
    // 53 header bytes plus four 18-byte entry records plus 7 bytes into the piece blocks: the
    // header still reads, so the name is printed before the failure.
    cut.resize(53 + 18 * 4 + 7);
    ASSERT_TRUE(TestFolder::Write(patch, cut));
    const ToolRun run = Tool(folder, {"info", patch});
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.out.find("\"QnVeltoriStd-DB\""), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("cut short"), std::string::npos) << run.err;
    // 20 bytes cut the header itself, which still gives status 9.
    cut.resize(20);
    ASSERT_TRUE(TestFolder::Write(patch, cut));
    EXPECT_EQ(Tool(folder, {"info", patch}).status, 9);
}

TEST_F(ToolTest, HelpListsTheCommands) {
    const ToolRun run = Tool(folder, {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"apply", "info", "verify", "make"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

TEST_F(ToolTest, VersionNamesTheProgramAndItsBuild) {
    const ToolRun run = Tool(folder, {"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("kelvaro-patch ") + kelvaro::VersionText() + "\n");
}

// Patch info must name the font and revision and show all three kinds of table: unchanged, old
// pieces and new pieces.
TEST_F(ToolTest, InfoDescribesPatchesAndFonts) {
    const ToolRun patchInfo = Tool(folder, {"info", patch});
    EXPECT_EQ(patchInfo.status, 0) << patchInfo.err;
    EXPECT_NE(patchInfo.out.find("\"QnVeltoriStd-DB\""), std::string::npos) << patchInfo.out;
    EXPECT_NE(patchInfo.out.find("1.0000 (0x00010000)"), std::string::npos);
    EXPECT_NE(patchInfo.out.find("unchanged"), std::string::npos);
    EXPECT_NE(patchInfo.out.find("bytes from the installed table in"), std::string::npos);
    EXPECT_NE(patchInfo.out.find("new bytes in"), std::string::npos);

    const ToolRun fontInfo = Tool(folder, {"info", font});
    EXPECT_EQ(fontInfo.status, 0) << fontInfo.err;
    EXPECT_NE(fontInfo.out.find("numTables        17"), std::string::npos) << fontInfo.out;
    EXPECT_NE(fontInfo.out.find("head fontRevision 1.0000 (0x00010000)"), std::string::npos);
    EXPECT_NE(fontInfo.out.find("fifth name record (1, 0, 0x0000, 6): \"QnVeltoriStd-DB\""),
              std::string::npos);
    EXPECT_NE(fontInfo.out.find("\"Licensed to: Windows user 0042\""), std::string::npos);
    EXPECT_NE(fontInfo.out.find("\"Licensed to: Mac user 0042\""), std::string::npos);

    // A font cut short: its directory is shown, and the failure is said on stderr.
    Bytes cut = pair.oldFont;
    // Dropping the last 40 bytes puts the end of the directory's last table past the file end;
    // info prints the directory, then fails with status 1.
    cut.resize(cut.size() - 40);
    ASSERT_TRUE(TestFolder::Write(font, cut));
    const ToolRun cutInfo = Tool(folder, {"info", font});
    EXPECT_EQ(cutInfo.status, 1);
    EXPECT_NE(cutInfo.out.find("(outside the file)"), std::string::npos) << cutInfo.out;
    EXPECT_NE(cutInfo.err.find("kelvaro-patch: info: "), std::string::npos) << cutInfo.err;
    EXPECT_NE(cutInfo.err.find("lies outside the file"), std::string::npos) << cutInfo.err;
}

// verify exits 0 only when every checksum matches; BreakChecksums makes the stored sums wrong.
TEST_F(ToolTest, VerifyPassesOnlyRightChecksums) {
    EXPECT_EQ(Tool(folder, {"verify", font}).status, 0);
    testsupport::FontBuilder broken = pair.installed;
    broken.BreakChecksums();
    ASSERT_TRUE(broken.WriteTo(font));
    const ToolRun run = Tool(folder, {"verify", font});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("WRONG"), std::string::npos);
    // One table changed after the checksums were made.
    Bytes changed = pair.oldFont;
    // Changing one byte after the sums were made must also be caught.
    changed[400] = static_cast<std::uint8_t>(changed[400] + 1);
    ASSERT_TRUE(TestFolder::Write(font, changed));
    EXPECT_EQ(Tool(folder, {"verify", font}).status, 1);
    // A head table too short for its checkSumAdjustment, and none at all.
    const std::pair<testsupport::FontBuilder, const char*> heads[] = {
        {testsupport::FontBuilder(pair.installed).Table("head", Bytes(8, 0)), "too short"},
        {testsupport::FontBuilder(pair.installed).Remove("head"), "no head table"},
    };
    // Eight zero bytes end before checkSumAdjustment, which sits at offset 8 of head; both fonts
    // must give status 1 and name the problem in stdout.
    for (const auto& [builder, text] : heads) {
        ASSERT_TRUE(builder.WriteTo(font));
        const ToolRun headRun = Tool(folder, {"verify", font});
        EXPECT_EQ(headRun.status, 1) << text;
        EXPECT_NE(headRun.out.find(text), std::string::npos) << headRun.out;
    }
}

}  // namespace
}  // namespace kelvaro
