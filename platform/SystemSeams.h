// What the Linux and the Windows system code share: the test seams of platform/System.h and the
// switch that keeps the restart and the font-cache refresh off. Only the system code in
// platform/ includes this header; tests use the functions in platform/System.h's testing
// namespace.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kelvaro::platform::seams {

struct SystemSeams {
    std::function<void()> restartHandler;    // set: a restart calls it instead
    std::function<bool()> fontCacheHandler;  // set: the font-cache refresh calls it instead
    bool kernelReleaseReplaced = false;      // true: kernelRelease stands for the system's own
    std::optional<std::string> kernelRelease;
    std::optional<bool> administrator;       // set: the rights check gives it
    int fontChangeCount = 0;                 // notices that fonts changed, sent or not
};

SystemSeams& System();

// True when KELVARO_NO_RESTART=1: the restart and the font-cache refresh only say what they
// would do.
bool NoRestartRequested();

}  // namespace kelvaro::platform::seams
