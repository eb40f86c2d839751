// The substitute drive list of KELVARO_DRIVES and the drive list's test seams, shared by the
// Linux and the Windows drive code.
#include "platform/DriveList.h"

#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/System.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kelvaro::platform {
namespace {

constexpr const char* kDriveVariable = "KELVARO_DRIVES";

// A function-local flag, false until a test turns it on through FailDriveList.
bool& FailFlag() {
    static bool fail = false;
    return fail;
}

}  // namespace

namespace drivelist {

std::string AsRoot(std::string folder) {
    // An empty folder becomes a lone separator. A folder already ending in either accepted
    // separator is kept as it is.
    if (folder.empty() || kPathSeparators.find(folder.back()) == std::string_view::npos) {
        folder.push_back(kPathSeparator);
    }
    return folder;
}

bool SubstituteRoots(std::vector<std::string>& roots) {
    const std::optional<std::string> value = GetEnvironmentVariable(kDriveVariable);
    // When the variable is unset, roots is left untouched.
    if (!value.has_value()) return false;
    roots.clear();
    const std::string_view list(*value);
    std::size_t pos = 0;
    // Empty parts are skipped, so "a::b" gives two roots on Linux. Duplicates are compared after
    // AsRoot, so "x" and "x/" count once.
    while (pos <= list.size()) {
        std::size_t end = list.find(kDriveListSeparator, pos);
        if (end == std::string_view::npos) end = list.size();
        if (end > pos) {
            std::string root = AsRoot(std::string(list.substr(pos, end - pos)));
            if (std::find(roots.begin(), roots.end(), root) == roots.end()) {
                roots.push_back(std::move(root));
            }
        }
        // After the last part, pos goes past the end and the loop stops.
        pos = end + 1;
    }
    return true;
}

std::string JoinDriveStrings(const std::vector<std::string>& roots) {
    std::string drives;
    for (const std::string& root : roots) {
        drives.append(root);
        drives.push_back('\0');
    }
    // An empty list gives a single zero byte.
    drives.push_back('\0');
    return drives;
}

bool SubstituteDriveType(const std::string& root, std::uint32_t& type) {
    std::vector<std::string> roots;
    if (!SubstituteRoots(roots)) return false;
    // The match is exact, so root must end with a separator just as AsRoot makes it.
    type = std::find(roots.begin(), roots.end(), root) != roots.end() ? kDriveFixed
                                                                       : kDriveNoRootDir;
    return true;
}

bool ListFails() { return FailFlag(); }

}  // namespace drivelist

namespace testing {

void SetDriveListVariable(const char* value) {
    if (value == nullptr) {
        UnsetEnvironmentVariable(kDriveVariable);
    } else {
        SetEnvironmentVariable(kDriveVariable, value);
    }
}

void FailDriveList(bool fail) { FailFlag() = fail; }

}  // namespace testing
}  // namespace kelvaro::platform
