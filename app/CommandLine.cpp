/*
 * Turns the program's arguments into CommandLineOptions and decides whether the run ends at once.
 * ParseCommandLine resets the options and reads each argument in its Linux or Windows form. It
 * looks the name up in a fixed table that says whether a value is needed, rejects repeats and
 * missing or surplus values, and sets the matching field. HandleCommandLine calls it first,
 * reports a failure on err with kExitUsage, and answers help before version. Only when neither is
 * asked for does it return nullopt, and the caller goes on with the filled options.
 */
#include "app/CommandLine.h"

#include "contracts/BuildInfo.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kelvaro {
namespace {

enum class Switch { Unattended, List, Version, Help, Log, Report };

struct SwitchName {
    std::string_view name;
    Switch which;
    bool takesValue;
};

// Lookup is by exact name, so a Linux-form name must be written in lower case, while Windows names
// are lowered first. A row's position also indexes the seen flags in ParseCommandLine, so a new
// switch needs a row here and a case in the final switch statement.
constexpr SwitchName kSwitches[] = {
    {"unattended", Switch::Unattended, false}, {"list", Switch::List, false},
    {"version", Switch::Version, false},       {"help", Switch::Help, false},
    {"log", Switch::Log, true},                {"report", Switch::Report, true},
};

// Each byte goes through unsigned char before tolower, so bytes above 127 never reach it as
// negative values. Folding is per byte, not per multibyte character.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLineOptions& options,
                      std::string& error) {
    // Both outputs are reset first. A failed parse therefore returns options holding defaults plus
    // whatever the arguments before the bad one set.
    options = CommandLineOptions{};
    error.clear();
    // One flag per table row, so a repeat is caught even across forms: "--log a /LOG b" fails on
    // the second argument.
    bool seen[std::size(kSwitches)] = {};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The Linux form: --name or --name=value, the name as written. The Windows form:
        // /name or /name:value, the name in any letter case; /? asks for help.
        std::string name;
        std::optional<std::string> joined;
        // A bare "--" falls to the unknown-argument error, and "--=x" gives an empty name and
        // fails as an unknown switch. The first '=' splits: in "--log=a=b", equals is 5, so the
        // name length is 5 - 2 = 3 ("log") and the value is "a=b".
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const std::size_t equals = arg.find('=');
            name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos) joined = arg.substr(equals + 1);
        } else if (arg == "/?") {
            name = "help";
        } else if (arg.size() > 1 && arg[0] == '/') {
            const std::size_t colon = arg.find(':');
            name = Lower(arg.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
            if (colon != std::string::npos) joined = arg.substr(colon + 1);
        } else {
            // Bare words are never accepted, not even as file names; a value comes only after a
            // switch that takes one.
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
        const auto* found = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                         [&](const SwitchName& s) { return s.name == name; });
        if (found == std::end(kSwitches)) {
            error = "unknown switch \"" + arg + "\"";
            return false;
        }
        bool& already = seen[found - std::begin(kSwitches)];
        if (already) {
            error = "switch \"" + arg + "\" given more than once";
            return false;
        }
        already = true;
        std::string value;
        // A joined value wins. Otherwise the next argument is consumed whatever it looks like, so
        // "--log --list" logs to a file named "--list". An empty joined value ("--log=") fails
        // instead of taking the next argument, and so does a value switch given last.
        if (found->takesValue) {
            if (joined) {
                value = *joined;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (value.empty()) {
                error = "switch \"" + arg + "\" needs a file name";
                return false;
            }
        } else if (joined) {
            error = "switch \"" + arg + "\" takes no value";
            return false;
        }
        switch (found->which) {
        case Switch::Unattended: options.bUnattended = true; break;
        case Switch::List: options.bList = true; break;
        case Switch::Version: options.bVersion = true; break;
        case Switch::Help: options.bHelp = true; break;
        case Switch::Log: options.logFile = value; break;
        case Switch::Report: options.reportFile = value; break;
        }
    }
    return true;
}

// The statuses listed here must stay in step with kExitUsage (2), kExitNoFrontEnd (25) and
// kExitFontsWaiting (30).
std::string CommandLineHelp() {
    return "Usage: kelvaro [SWITCH]...\n"
           "Revise the installed fonts from the patch files in the folder host beside the\n"
           "program. Without a switch the program asks the user through its dialogs.\n"
           "\n"
           "Every switch has a Linux form (--list) and a Windows form (/list).\n"
           "  --unattended, /unattended  run without asking anyone: every found font is revised\n"
           "                             and the system is never restarted (the same as\n"
           "                             KELVARO_FRONTEND=unattended, which it overrides)\n"
           "  --list, /list              inventory only: print each found font with its path,\n"
           "                             installed revision, the revision its patch gives and\n"
           "                             whether a run would revise it; nothing is changed\n"
           "  --log FILE, /log FILE      write the run log to FILE as well (appended)\n"
           "  --report FILE, /report FILE\n"
           "                             write the result of the run to FILE as one JSON document\n"
           "  --version, /version        print the version and end\n"
           "  --help, /help, /?          print this text and end\n"
           "\n"
           "Every run also writes its log to the temporary folder as\n"
           "kelvaro-YYYYMMDD-HHMMSS.log (times in UTC); the last 10 are kept.\n"
           "\n"
           "Exit status:\n"
           "  0      every found font was revised and verified\n"
           "  1-13   the revision stopped at a font with this update status\n"
           "  2      the command line is wrong; nothing was done\n"
           "  20     another instance is running\n"
           "  21     the system or the user's rights do not allow the revision\n"
           "  22     the user stopped before any font was revised\n"
           "  23     no usable patch file in host\n"
           "  24     no installed font that a patch revises was found\n"
           "  25     nobody can be asked (no display, no terminal) and no unattended run was\n"
           "         asked for; nothing was done\n"
           "  26     the run was stopped by an internal fault\n"
           "  30     --list: at least one installed font waits to be revised (0: none waits)\n";
}

// The order decides what wins when several switches are given. A parse error beats everything,
// then help beats version. Unattended, list, log and report are left to the caller.
std::optional<int> HandleCommandLine(const std::vector<std::string>& args,
                                     CommandLineOptions& options, std::ostream& out,
                                     std::ostream& err) {
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        err << "kelvaro: " << error << "; nothing was done (kelvaro --help lists the switches)\n";
        return kExitUsage;
    }
    if (options.bHelp) {
        out << CommandLineHelp();
        return 0;
    }
    if (options.bVersion) {
        out << "kelvaro " << VersionText() << '\n';
        return 0;
    }
    return std::nullopt;
}

}  // namespace kelvaro
