// The built kelvaro run as a program, beside a temporary `host` folder and over a temporary
// drive tree, the way cron, a shell without a terminal or a launcher whose window cannot open
// would start it.
#include "tests/app/AppFixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "app/FrontEndChoice.h"

namespace kelvaro::apptest {
namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ProgramRunTest : public AppFixture {
protected:
    // Copies the program beside the fixture's host folder and runs it there with only the
    // given variables, standard input from /dev/null and standard output into a pipe.
    ProgramRun RunProgram(const std::string& variables) {
        const std::string program = m_folder.Path() + "app/kelvaro";
        if (!std::filesystem::exists(program)) {
            std::filesystem::copy_file(KELVARO_PROGRAM, program);
        }
        const std::string errFile = m_folder.File("stderr.txt");
        const std::string command = "env -i PATH=/usr/bin:/bin KELVARO_NO_RESTART=1 "
                                    "TMPDIR='" + m_folder.TempPath() + "' "
                                    "KELVARO_DRIVES='" + Drive(1) + "' " + variables + " '" +
                                    program + "' </dev/null 2>'" + errFile + "'";
        ProgramRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return run;
        }
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.out.append(buffer, n);
        }
        const int raw = ::pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        const Bytes err = testsupport::TestFolder::Read(errFile);
        run.err.assign(err.begin(), err.end());
        return run;
    }
};

TEST_F(ProgramRunTest, WithNobodyToAskNothingIsSearchedOrRevised) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    const struct {
        const char* name;
        const char* variables;
    } cases[] = {
        {"no front end asked", ""},
        {"empty choice", "KELVARO_FRONTEND="},
        {"desktop asked, no display", "KELVARO_FRONTEND=gui"},
        {"unknown front end", "KELVARO_FRONTEND=tui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.variables);
        EXPECT_EQ(run.status, kExitNoFrontEnd) << run.out << run.err;
        EXPECT_NE(run.err.find(NoFrontEndMessage()), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");   // not even the start dialog
        EXPECT_EQ(testsupport::TestFolder::Read(font), InstalledFont(kVeltori));
    }
}

}  // namespace
}  // namespace kelvaro::apptest
