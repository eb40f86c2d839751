// The subcommands of kelvaro-patch. Each takes the arguments after its name (argv[0] is the
// subcommand) and returns the process exit status.
#pragma once

namespace kelvaro::tool {

int RunApplyCommand(int argc, char** argv);
int RunInfoCommand(int argc, char** argv);
int RunVerifyCommand(int argc, char** argv);

// One line "kelvaro-patch: message" on stderr; returns status.
int Fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Exit status for a wrong command line.
inline constexpr int kUsageError = 2;

}  // namespace kelvaro::tool

int RunMakeCommand(int argc, char** argv);
