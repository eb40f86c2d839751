// The command line of kelvaro. With no argument the program runs as it always has; the optional
// switches are accepted in the Linux form (--list) and in the Windows form (/list, /LIST),
// values after a blank or joined (--log=FILE, /log:FILE).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro {

// Exit status of a command line that cannot be understood; nothing else was done.
inline constexpr int kExitUsage = 2;

struct CommandLineOptions {
    bool bUnattended = false;              // --unattended: the unattended front end
    bool bList = false;                    // --list: inventory only, nothing is changed
    bool bVersion = false;                 // --version: print the version and end
    bool bHelp = false;                    // --help, /?: print the switches and end
    std::optional<std::string> logFile;     // --log FILE: the run log written there as well
    std::optional<std::string> reportFile;  // --report FILE: the result as JSON
};

// Parses the arguments after the program name. False with a one-line message in error when an
// argument is not a known switch, a switch is given twice or a value is missing.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLineOptions& options,
                      std::string& error);

// The text that --help prints.
std::string CommandLineHelp();

// What the program does with its arguments before anything else: a wrong command line is said
// on err (status kExitUsage), --help and --version print on out (status 0); each of these
// returns the status to end with at once. Otherwise nullopt, with options filled.
std::optional<int> HandleCommandLine(const std::vector<std::string>& args,
                                     CommandLineOptions& options, std::ostream& out,
                                     std::ostream& err);

}  // namespace kelvaro
