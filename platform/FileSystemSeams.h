// The test seams of the file interface, shared by every system's implementation. Only the
// implementations in platform/ include this header; tests use the functions in
// platform/FileSystem.h's testing namespace.
#pragma once

#include <string>

namespace kelvaro::platform::seams {

// What fault injection has in store for one file operation.
enum class Injected { None, Fail, Throw };

// Counts one file operation and tells what is injected into it. The caller makes a Fail look
// like the system's own failure (errno, the last error) and throws for Throw where the
// operation says it does.
Injected NextFileOperation();

// Counts one file operation; true when it is to fail. An injected exception is thrown here.
bool InjectedFailure();

// The executable path a test put in place of the real one (empty: none).
const std::string& ExecutablePathOverride();

// True when sleeps are skipped; the pause is then recorded instead of taken.
bool SkipSleep(unsigned milliseconds);

// True while appended files are to fail as a full disk would fail them.
bool AppendFilesFail();

}  // namespace kelvaro::platform::seams
