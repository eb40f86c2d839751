// The command line: every switch in both forms, values after a blank or joined, and the lines
// that are refused before anything is done.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "contracts/BuildInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

// One command line with either the options it must yield or a fragment of the error it must raise.
struct Case {
    std::vector<std::string> args;
    // Chooses which group of the remaining fields is checked.
    bool ok;
    // Expected options when ok; the part of the error message otherwise.
    bool unattended = false;
    bool list = false;
    bool version = false;
    bool help = false;
    // nullopt when the switch is absent; otherwise the file name exactly as given.
    std::optional<std::string> log;
    std::optional<std::string> report;
    // Matched as a substring, so the table needs only the distinctive part of the message.
    std::string error = "";
};

// Builds a case that must parse; the empty error string is required, since success must leave the
// error empty.
Case Good(std::vector<std::string> args, bool unattended, bool list, bool version, bool help,
          std::optional<std::string> log = std::nullopt,
          std::optional<std::string> report = std::nullopt) {
    return Case{std::move(args), true, unattended, list, version, help, log, report, ""};
}

// Leaves every option at its default because a refused line checks only the message.
Case Bad(std::vector<std::string> args, std::string error) {
    Case c;
    c.args = std::move(args);
    c.ok = false;
    c.error = std::move(error);
    return c;
}

// Each switch appears with "--" and "/", its value after a blank or joined with "=" or ":". The
// table also holds refusals for unknown, repeated, valueless and value-taking switches. "/"
// switches ignore case while "--" switches do not, and a bare "-", "--" or "/" is an unknown
// argument.
TEST(CommandLineTest, TableOfCommandLines) {
    const std::vector<Case> cases = {
        Good({}, false, false, false, false),
        Good({"--unattended"}, true, false, false, false),
        Good({"/unattended"}, true, false, false, false),
        Good({"/Unattended"}, true, false, false, false),
        Good({"--list"}, false, true, false, false),
        Good({"/LIST"}, false, true, false, false),
        Good({"--version"}, false, false, true, false),
        Good({"/version"}, false, false, true, false),
        Good({"--help"}, false, false, false, true),
        Good({"/help"}, false, false, false, true),
        Good({"/?"}, false, false, false, true),
        Good({"--log", "/var/log/k.log"}, false, false, false, false, "/var/log/k.log"),
        Good({"--log=k.log"}, false, false, false, false, "k.log"),
        Good({"/log", "C:\\logs\\k.log"}, false, false, false, false, "C:\\logs\\k.log"),
        Good({"/log:C:\\logs\\k.log"}, false, false, false, false, "C:\\logs\\k.log"),
        Good({"--report", "r.json", "--unattended", "--log", "k.log"}, true, false, false, false,
             "k.log", "r.json"),
        Good({"/report:r.json", "/list"}, false, true, false, false, std::nullopt, "r.json"),
        // A value that looks like a switch is still the value.
        Good({"--log", "--list"}, false, false, false, false, "--list"),
        Bad({"--frobnicate"}, "unknown switch \"--frobnicate\""),
        Bad({"/frobnicate"}, "unknown switch \"/frobnicate\""),
        Bad({"--LIST"}, "unknown switch \"--LIST\""),
        Bad({"-list"}, "unknown argument \"-list\""),
        Bad({"list"}, "unknown argument \"list\""),
        Bad({""}, "unknown argument \"\""),
        Bad({"--"}, "unknown argument \"--\""),
        Bad({"/"}, "unknown argument \"/\""),
        Bad({"--unattended", "--list", "--bogus"}, "unknown switch \"--bogus\""),
        Bad({"--list", "--list"}, "\"--list\" given more than once"),
        Bad({"--list", "/list"}, "\"/list\" given more than once"),
        Bad({"--log", "a.log", "/log:b.log"}, "\"/log:b.log\" given more than once"),
        Bad({"--help", "/?"}, "\"/?\" given more than once"),
        Bad({"--log"}, "\"--log\" needs a file name"),
        Bad({"--log="}, "\"--log=\" needs a file name"),
        Bad({"/report"}, "\"/report\" needs a file name"),
        Bad({"--list=yes"}, "\"--list=yes\" takes no value"),
        Bad({"/unattended:1"}, "\"/unattended:1\" takes no value"),
    };
    for (const Case& c : cases) {
        std::string line;
        // Brackets each argument so empty ones show in the trace, e.g. {"--log", "k.log"} gives
        // "[--log][k.log]".
        for (const std::string& arg : c.args) line += "[" + arg + "]";
        SCOPED_TRACE(line);
        CommandLineOptions options;
        // Seeded with the opposite of the expected value, so a parser that skips resetting bList
        // fails the comparison.
        options.bList = !c.list;   // stale values must not survive a parse
        // A parse that succeeds must clear this, and one that fails must overwrite it with its
        // message.
        std::string error = "stale";
        const bool ok = ParseCommandLine(c.args, options, error);
        // ASSERT ends the test here, because comparing options after a wrong outcome would only
        // add noise.
        ASSERT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_TRUE(error.empty());
            EXPECT_EQ(options.bUnattended, c.unattended);
            EXPECT_EQ(options.bList, c.list);
            EXPECT_EQ(options.bVersion, c.version);
            EXPECT_EQ(options.bHelp, c.help);
            EXPECT_EQ(options.logFile, c.log);
            EXPECT_EQ(options.reportFile, c.report);
        } else {
            // The message as a whole may add context, such as the trailing advice
            // HandleCommandLine prints, so only containment is checked.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(CommandLineTest, HelpNamesEverySwitchInBothForms) {
    const std::string help = CommandLineHelp();
    // Every switch must appear in both forms in the help text, plus the short "/?" alias.
    for (const char* name : {"unattended", "list", "log", "report", "version", "help"}) {
        EXPECT_NE(help.find(std::string("--") + name), std::string::npos) << name;
        EXPECT_NE(help.find(std::string("/") + name), std::string::npos) << name;
    }
    EXPECT_NE(help.find("/?"), std::string::npos);
}

TEST(CommandLineTest, HelpVersionAndErrorsEndAtOnceWithTheirStatus) {
    struct EndCase {
        std::vector<std::string> args;
        // A status means the program ends at once with it; an empty optional means the controller
        // runs.
        std::optional<int> status;  // nullopt: the run goes on
        std::string out;
        std::string err;
    };
    const std::vector<EndCase> cases = {
        {{}, std::nullopt, "", ""},
        {{"--unattended", "--log", "x.log"}, std::nullopt, "", ""},
        {{"/?"}, 0, CommandLineHelp(), ""},
        {{"--list", "--help"}, 0, CommandLineHelp(), ""},
        {{"/version"}, 0, std::string("kelvaro ") + VersionText() + "\n", ""},
        {{"--help", "--bogus"}, kExitUsage, "",
         "kelvaro: unknown switch \"--bogus\"; nothing was done (kelvaro --help lists the "
         "switches)\n"},
    };
    // Fresh streams and options per case, so output from one case cannot carry into the next.
    for (const EndCase& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        CommandLineOptions options;
        EXPECT_EQ(HandleCommandLine(c.args, options, out, err), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
}  // namespace kelvaro
