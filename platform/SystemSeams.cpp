// The test seams of the system interface, the same for every system.
#include "platform/SystemSeams.h"

#include "platform/System.h"

#include <utility>

namespace kelvaro::platform {

namespace seams {

// Built on first use; every seam setter and the system code share this one instance.
SystemSeams& System() {
    static SystemSeams seams;
    return seams;
}

// Only the exact value "1" counts; "true", "01" or an empty value leave the restart and the
// refresh real.
bool NoRestartRequested() {
    const std::optional<std::string> value = GetEnvironmentVariable("KELVARO_NO_RESTART");
    return value.has_value() && *value == "1";
}

}  // namespace seams

namespace testing {

void SetRestartHandler(std::function<void()> handler) {
    seams::System().restartHandler = std::move(handler);
}

void SetFontCacheRefreshHandler(std::function<bool()> handler) {
    seams::System().fontCacheHandler = std::move(handler);
}

// The flag is kept apart from the value, so std::nullopt can mean an unreadable release while
// replaced, as distinct from no replacement at all.
void SetKernelReleaseForTesting(std::optional<std::string> release) {
    seams::System().kernelReleaseReplaced = true;
    seams::System().kernelRelease = std::move(release);
}

void ClearKernelReleaseForTesting() {
    seams::System().kernelReleaseReplaced = false;
    seams::System().kernelRelease.reset();
}

void SetAdministratorForTesting(std::optional<bool> administrator) {
    seams::System().administrator = administrator;
}

int FontChangeBroadcastCount() { return seams::System().fontChangeCount; }

}  // namespace testing
}  // namespace kelvaro::platform
