// The program itself with switches: an unknown switch does nothing at all, help and version
// print and end, and a whole --list run on a copy of the program over a temporary drive tree
// prints the waiting font, writes its log and report and changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contracts/BuildInfo.h"
#include "platform/System.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"
#include "tests/support/TestFolder.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::TestFolder;

// status stays -1 when popen fails or the program does not exit normally, so it never matches an
// expected status; err holds the redirected standard error file.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with the arguments in a clean environment of its own: TMPDIR and the drive list
// point into folder, the restart and the font cache are never touched.
ProgramRun RunProgram(const TestFolder& folder, const std::string& program,
                      const std::vector<std::string>& args) {
    // env -i empties the environment, so only the listed variables reach the program. Each piece
    // is quoted so a folder path stays one shell word.
    std::string command = "env -i PATH=/usr/bin:/bin KELVARO_NO_RESTART=1 'TMPDIR=" +
                          folder.TempPath() + "' 'KELVARO_DRIVES=" + folder.Path() + "drive' '" +
                          program + "'";
    // Quoting each argument keeps the shell from treating "/?" as a file name pattern.
    for (const std::string& arg : args) command += " '" + arg + "'";
    // Standard input is /dev/null, so any prompt sees the input end. Standard error goes to a file
    // because popen captures only standard output.
    command += " </dev/null 2>'" + folder.Path() + "stderr.txt'";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    // A program ended by a signal gives -1, which no case expects.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes err = TestFolder::Read(folder.Path() + "stderr.txt");
    run.err.assign(err.begin(), err.end());
    return run;
}

// Names come back in directory order, unsorted; the single-entry check below does not depend on
// the order.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(ProgramSwitchTest, WrongCommandLinesDoNothingAndHelpAndVersionOnlyPrint) {
    TestFolder folder;
    // The placeholder files make sure both the drive folder and the temporary folder exist before
    // any run.
    folder.File("drive/.keep");
    folder.File("tmp/.keep");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outPart;
        std::string errPart;
    };
    // Bad command lines end with 2 and print nothing on standard output. Help and version end with
    // 0 and print nothing on standard error. "/list" and "/LIST" count as the same switch.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, 2, "", "kelvaro: unknown switch \"--frobnicate\"; nothing was done"},
        {{"/list", "/LIST"}, 2, "", "given more than once"},
        {{"--report"}, 2, "", "needs a file name"},
        {{"stray"}, 2, "", "unknown argument \"stray\""},
        {{"/?"}, 0, "--report FILE", ""},
        {{"--help"}, 0, "Exit status:", ""},
        {{"/version"}, 0, std::string("kelvaro ") + VersionText() + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ProgramRun run = RunProgram(folder, KELVARO_PROGRAM, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // An empty expected part means the stream must be exactly empty, not merely lack some
        // text.
        if (c.outPart.empty()) {
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_NE(run.out.find(c.outPart), std::string::npos) << run.out;
        }
        if (c.errPart.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        }
        // Not even a log was written.
        EXPECT_TRUE(folder.TempEntries().empty());
    }
}

TEST(ProgramSwitchTest, ListRunOfTheProgramPrintsLogsAndReportsAndChangesNothing) {
    if (!platform::IsAdministrator()) {
        GTEST_SKIP() << "the environment check needs administrator rights";
    }
    TestFolder folder;
    folder.File("tmp/.keep");
    // A copy of the program under a name of its own (its own instance lock), with its host.
    const std::string program = folder.File("app/kelvaro-listtest-" +
                                            fs::path(folder.Path()).parent_path().filename().string());
    fs::copy_file(KELVARO_PROGRAM, program);
    testsupport::FontBuilder installed;
    // Revision 0x00010000 prints as 1.0000. 0x00010100 prints as 1.0039, since 0x0100 / 0x10000 =
    // 256 / 65536 = 0.0039.
    installed.FontRevision(0x00010000u).Names("QnVeltoriStd-DB", "serial-mac", "serial-win");
    testsupport::FontBuilder revised;
    revised.FontRevision(0x00010100u).Names("QnVeltoriStd-DB", "serial-mac", "serial-win");
    const Bytes installedFont = installed.Build();
    // The patch sits in app/host beside the copy and turns the installed font into the revised one
    // for that name and revision.
    ASSERT_TRUE(TestFolder::Write(
        folder.File("app/host/QnVeltoriStdDB.pa"),
        testsupport::MakePatch(installedFont, revised.Build(), "QnVeltoriStd-DB", 0x00010000u)
            .Build()));
    const std::string font = folder.File("drive/fonts/QnVeltoriStdDB.otf");
    ASSERT_TRUE(TestFolder::Write(font, installedFont));
    const std::string report = folder.Path() + "report.json";

    const ProgramRun run = RunProgram(folder, program, {"/list", "--report", report});
    // The list run ends with 30, and both the log and the report must record that same status.
    EXPECT_EQ(run.status, 30) << run.err;
    EXPECT_EQ(TestFolder::Read(font), installedFont);
    EXPECT_NE(run.out.find(font + "\n    installed revision: 1.0000 (0x00010000)\n"
                                  "    patch: QnVeltoriStdDB.pa, gives revision 1.0039 "
                                  "(0x00010100)\n    would be revised: yes\n"),
              std::string::npos)
        << run.out;
    // Only the run log is in the temporary folder, readable by its owner alone.
    const std::vector<std::string> temp = folder.TempEntries();
    ASSERT_EQ(temp.size(), 1u);
    EXPECT_EQ(temp[0].rfind("kelvaro-", 0), 0u);
    const std::string log = folder.TempPath() + temp[0];
    // Masking with perms::all drops the special bits, so the log must be exactly owner read and
    // write.
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const Bytes logBytes = TestFolder::Read(log);
    const std::string logText(logBytes.begin(), logBytes.end());
    EXPECT_NE(logText.find("switches: --list --report " + report), std::string::npos) << logText;
    EXPECT_NE(logText.find("exit status 30"), std::string::npos) << logText;
    const Bytes reportBytes = TestFolder::Read(report);
    const nlohmann::json document =
        nlohmann::json::parse(std::string(reportBytes.begin(), reportBytes.end()));
    EXPECT_EQ(document["mode"], "list");
    EXPECT_EQ(document["exit_status"], 30);
    // The report names the same log file that was found in the temporary folder.
    EXPECT_EQ(document["log"], log);
    ASSERT_EQ(document["fonts"].size(), 1u);
    EXPECT_EQ(document["fonts"][0]["revision_after"]["value"], 0x00010100u);
    // The font folder still holds only the original file, with nothing written beside it.
    EXPECT_EQ(Entries(folder.Path() + "drive/fonts"), std::vector<std::string>{"QnVeltoriStdDB.otf"});
}

}  // namespace
}  // namespace kelvaro
