// The last line of defence of a program's main: whatever escapes the run (an allocation failure,
// any other exception, or an exception thrown where none may pass and the run would be
// terminated) ends the process with one line on standard error and a documented status, never
// with an abort.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace kelvaro::platform {

// Exit status of a run that was stopped by an internal fault (out of memory, unexpected error).
inline constexpr int kExitInternalError = 26;

// Runs run and returns its status. An exception that leaves it is reported on err as
// "<program>: out of memory; the run was stopped" or "<program>: unexpected error (...); the run
// was stopped" and gives kExitInternalError. While run runs, std::terminate writes such a line
// to standard error and ends the process at once with kExitInternalError.
int RunGuardedMain(const char* program, std::ostream& err, const std::function<int()>& run);

// The line that describes the exception being handled now (call it inside a catch block).
std::string DescribeCurrentException(const char* program);

}  // namespace kelvaro::platform
