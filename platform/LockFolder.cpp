// The test seam of the single-instance lock's folder, the same for every system.
#include "platform/System.h"

namespace kelvaro::platform::testing {

namespace {
std::string& Folder() {
    static std::string folder;
    return folder;
}
}  // namespace

void SetLockFolderForTesting(const std::string& folder) {
    Folder() = folder;
}

std::string LockFolderForTesting() {
    return Folder();
}

}  // namespace kelvaro::platform::testing
