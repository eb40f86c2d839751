// Windows drives: the logical drives the system reports, or the folders of KELVARO_DRIVES
// (separated by ';', as PATH is on Windows).
#include "platform/Drives.h"

#include "platform/DriveList.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/windows/WinText.h"

#include <string_view>
#include <vector>

namespace kelvaro::platform {

bool GetLogicalDriveStrings(std::string& drives) {
    drives.clear();
    if (drivelist::ListFails()) return false;
    std::vector<std::string> roots;
    if (!drivelist::SubstituteRoots(roots)) {
        std::vector<wchar_t> buffer(128);
        for (;;) {
            const DWORD got =
                ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
            if (got == 0) return false;
            if (got < buffer.size()) break;
            buffer.resize(got + 1);
        }
        for (const wchar_t* p = buffer.data(); *p != L'\0';) {
            const std::wstring_view root(p);
            roots.push_back(win::Narrow(root));
            p += root.size() + 1;
        }
    }
    drives = drivelist::JoinDriveStrings(roots);
    return true;
}

std::uint32_t GetDriveType(const std::string& root) {
    std::uint32_t substitute = kDriveUnknown;
    if (drivelist::SubstituteDriveType(root, substitute)) return substitute;
    return ::GetDriveTypeW(win::Widen(root).c_str());
}

namespace testing {

// Mounting a folder onto another is not something a test can do here: the mount cases skip.
bool BindMount(const std::string& /*source*/, const std::string& /*target*/) { return false; }
bool Unmount(const std::string& /*target*/) { return false; }

}  // namespace testing
}  // namespace kelvaro::platform
