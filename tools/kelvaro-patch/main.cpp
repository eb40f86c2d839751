// kelvaro-patch: the patch engine by hand, for a maker's support engineers.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "contracts/BuildInfo.h"
#include "platform/GuardedMain.h"
#include "tools/kelvaro-patch/Commands.h"

namespace {

// Written to standard output when help is asked for and to standard error when no command is
// given.
const char kUsage[] =
    "usage: kelvaro-patch COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  apply FONT PATCH -o OUT   rebuild the revised font from the installed font FONT and the\n"
    "                            patch PATCH and write it to OUT (FONT is left alone); FONT's\n"
    "                            name ID 13 strings are carried over and the checksums renewed.\n"
    "                            Exit status 0, or the update status of the failure.\n"
    "  info FILE                 show a patch file's header and entries, or a font's offset\n"
    "                            table, directory, head fontRevision, fifth name record and\n"
    "                            name ID 13 strings\n"
    "  verify FONT               check every table checksum and the checkSumAdjustment;\n"
    "                            exit status 0 only when all are right\n"
    "  make ...                  make a patch from two releases of a font (see make --help)\n"
    "  --help                    show this text\n"
    "  --version                 show the version and build\n"
    "\n"
    "An internal fault (out of memory, an unexpected error) ends any command with one line on\n"
    "standard error and exit status 26.\n";

// Each subcommand receives argv shifted by one, so its argv[0] is the command's own name and its
// argc excludes the tool name.
int RunTool(int argc, char** argv) {
    using namespace kelvaro::tool;
    // With no command at all the usage goes to standard error and the status is kUsageError,
    // unlike an explicit help request.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    const char* command = argv[1];
    // Three spellings of help are accepted here, although only --help is listed in the usage text.
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0 ||
        std::strcmp(command, "help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::strcmp(command, "--version") == 0) {
        std::printf("kelvaro-patch %s\n", kelvaro::VersionText());
        return 0;
    }
    // Command names are matched exactly and case-sensitively; each subcommand's return value
    // becomes the process exit status.
    if (std::strcmp(command, "apply") == 0) return RunApplyCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "info") == 0) return RunInfoCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "verify") == 0) return RunVerifyCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "make") == 0) return RunMakeCommand(argc - 1, argv + 1);
    // An unknown command is named back to the user with a pointer to --help and exits with
    // kUsageError.
    return Fail(kUsageError, "unknown command '%s' (try kelvaro-patch --help)", command);
}

}  // namespace

int main(int argc, char** argv) {
    // RunTool runs inside RunGuardedMain, given the tool name and std::cerr; the usage text tells
    // users that an internal fault such as running out of memory ends any command with one line on
    // standard error and status 26.
    return kelvaro::platform::RunGuardedMain("kelvaro-patch", std::cerr,
                                             [argc, argv] { return RunTool(argc, argv); });
}
