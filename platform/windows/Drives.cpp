// Windows drives: the logical drives the system reports, or the folders of KELVARO_DRIVES
// (separated by ';', as PATH is on Windows).
#include "platform/Drives.h"

#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/windows/WinText.h"

#include <string_view>
#include <vector>

namespace kelvaro::platform {
namespace {

bool g_bFailDriveList = false;

std::string AsRoot(std::string folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) {
        folder.push_back(kPathSeparator);
    }
    return folder;
}

// The folders of KELVARO_DRIVES as root strings, each once; false when the variable is not set.
bool SubstituteRoots(std::vector<std::string>& roots) {
    const std::optional<std::string> value = GetEnvironmentVariable("KELVARO_DRIVES");
    if (!value.has_value()) return false;
    roots.clear();
    const std::string_view list(*value);
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t end = list.find(';', pos);
        if (end == std::string_view::npos) end = list.size();
        if (end > pos) {
            std::string root = AsRoot(std::string(list.substr(pos, end - pos)));
            bool seen = false;
            for (const std::string& r : roots) seen = seen || r == root;
            if (!seen) roots.push_back(std::move(root));
        }
        pos = end + 1;
    }
    return true;
}

}  // namespace

bool GetLogicalDriveStrings(std::string& drives) {
    drives.clear();
    if (g_bFailDriveList) return false;
    std::vector<std::string> roots;
    if (!SubstituteRoots(roots)) {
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
    for (const std::string& root : roots) {
        drives.append(root);
        drives.push_back('\0');
    }
    drives.push_back('\0');
    return true;
}

std::uint32_t GetDriveType(const std::string& root) {
    std::vector<std::string> roots;
    if (SubstituteRoots(roots)) {
        for (const std::string& r : roots) {
            if (r == root) return kDriveFixed;
        }
        return kDriveNoRootDir;
    }
    return ::GetDriveTypeW(win::Widen(root).c_str());
}

namespace testing {

void SetDriveListVariable(const char* value) {
    if (value == nullptr) {
        UnsetEnvironmentVariable("KELVARO_DRIVES");
    } else {
        SetEnvironmentVariable("KELVARO_DRIVES", value);
    }
}

void FailDriveList(bool fail) { g_bFailDriveList = fail; }

// Mounting a folder onto another is not something a test can do here: the mount cases skip.
bool BindMount(const std::string& /*source*/, const std::string& /*target*/) { return false; }
bool Unmount(const std::string& /*target*/) { return false; }

}  // namespace testing
}  // namespace kelvaro::platform
