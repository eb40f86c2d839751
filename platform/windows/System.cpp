// Windows side of platform/System.h: version and rights, the single-instance mutex, the restart,
// the font cache file and the notice that fonts changed.
#include "platform/System.h"

#include "platform/SystemSeams.h"

#include "platform/windows/WinText.h"

#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace kelvaro::platform {
namespace {

using seams::NoRestartRequested;

// The single-instance mutex lives in the global namespace: creating a named object there takes
// a privilege that administrators and services hold and ordinary users do not, so no other user
// can create the name first. Everybody may wait on it (what a second start's probe does).
std::wstring MutexObjectName(const std::string& name) {
    return L"Global\\" + win::Widen(name);
}

// The program writes UTF-8: a console shows it as such while the program runs, and gets its own
// code page back at the end.
class ConsoleCodePage {
public:
    ConsoleCodePage() : m_saved(::GetConsoleOutputCP()) {
        if (m_saved != 0 && m_saved != CP_UTF8) ::SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleCodePage() {
        if (m_saved != 0 && m_saved != CP_UTF8) ::SetConsoleOutputCP(m_saved);
    }
    ConsoleCodePage(const ConsoleCodePage&) = delete;
    ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

private:
    UINT m_saved;
};
const ConsoleCodePage g_consoleCodePage;

template <typename Function>
Function LookUp(const wchar_t* module, const char* name) {
    HMODULE handle = ::GetModuleHandleW(module);
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}

}  // namespace

// ---- version and rights ---------------------------------------------------------------------

std::int32_t GetOSVersion(char* buffer) {
    const seams::SystemSeams& replaced = seams::System();
    if (replaced.kernelReleaseReplaced) {
        return ClassifyKernelRelease(
            replaced.kernelRelease ? replaced.kernelRelease->c_str() : nullptr, buffer);
    }
    // RtlGetVersion reports the real version; the compatibility layer's answer of the older
    // query depends on the manifest and lies on newer systems.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    const auto rtlGetVersion = LookUp<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) {
        std::memset(buffer, 0, kVersionBufferSize);
        return OSVER_ERROR;
    }
    WindowsVersion version;
    version.platformId = info.dwPlatformId;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    // The service-pack text's second character, as one byte of the system code page.
    version.servicePackSecond = info.szCSDVersion[0] != L'\0' && info.szCSDVersion[1] < 0x80
                                    ? static_cast<char>(info.szCSDVersion[1])
                                    : '\0';
    return ClassifyWindowsVersion(version, buffer);
}

bool IsAdministrator() {
    if (seams::System().administrator.has_value()) return *seams::System().administrator;

    // An access check against a descriptor that grants access to the Administrators group only:
    // a group that is present but serves only to deny (no elevation) fails it.
    if (!::ImpersonateSelf(SecurityImpersonation)) return false;
    bool granted = false;
    HANDLE token = nullptr;
    PSID administrators = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL acl = nullptr;
    do {
        if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
            if (::GetLastError() != ERROR_NO_TOKEN) break;
            if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) break;
        }
        SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
        if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                        DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                        &administrators)) {
            break;
        }
        descriptor = ::LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
        if (descriptor == nullptr ||
            !::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) {
            break;
        }
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) +
                              ::GetLengthSid(administrators);
        acl = static_cast<PACL>(::LocalAlloc(LPTR, aclSize));
        constexpr DWORD kRead = 1;
        constexpr DWORD kWrite = 2;
        if (acl == nullptr || !::InitializeAcl(acl, aclSize, ACL_REVISION2) ||
            !::AddAccessAllowedAce(acl, ACL_REVISION2, kRead | kWrite, administrators) ||
            !::SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE)) {
            break;
        }
        if (!::SetSecurityDescriptorGroup(descriptor, administrators, FALSE) ||
            !::SetSecurityDescriptorOwner(descriptor, administrators, FALSE) ||
            !::IsValidSecurityDescriptor(descriptor)) {
            break;
        }
        GENERIC_MAPPING mapping{kRead, kWrite, 0, kRead | kWrite};
        PRIVILEGE_SET privileges{};
        DWORD privilegesLength = sizeof privileges;
        DWORD grantedAccess = 0;
        BOOL status = FALSE;
        if (::AccessCheck(descriptor, token, kRead, &mapping, &privileges, &privilegesLength,
                          &grantedAccess, &status)) {
            granted = status != FALSE;
        }
    } while (false);
    ::RevertToSelf();
    if (token != nullptr) ::CloseHandle(token);
    if (acl != nullptr) ::LocalFree(acl);
    if (descriptor != nullptr) ::LocalFree(descriptor);
    if (administrators != nullptr) ::FreeSid(administrators);
    return granted;
}

bool RestartWindows() {
    if (seams::System().restartHandler) {
        seams::System().restartHandler();
        return true;
    }
    if (NoRestartRequested()) {
        std::cout << "KELVARO_NO_RESTART=1: the system is not restarted (ExitWindowsEx skipped)"
                  << std::endl;
        return true;
    }
    std::cout.flush();
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege",
                                    &privileges.Privileges[0].Luid)) {
            ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        }
        ::CloseHandle(token);
    }
    ::ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
    return true;
}

CWow64FsRedirectionGuard::CWow64FsRedirectionGuard() {
    m_pfnDisable = reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "Wow64DisableWow64FsRedirection"));
    m_pfnRevert = reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "Wow64RevertWow64FsRedirection"));
    if (m_pfnDisable != nullptr) {
        using Disable = BOOL(WINAPI*)(PVOID*);
        m_bDisabled = reinterpret_cast<Disable>(m_pfnDisable)(&m_pOldValue) != FALSE;
    } else {
        m_bDisabled = false;
    }
}

CWow64FsRedirectionGuard::~CWow64FsRedirectionGuard() { Revert(); }

void CWow64FsRedirectionGuard::Revert() {
    if (m_pfnRevert != nullptr && m_bDisabled) {
        using RevertFunction = BOOL(WINAPI*)(PVOID);
        reinterpret_cast<RevertFunction>(m_pfnRevert)(m_pOldValue);
        m_bDisabled = false;
    }
}

// ---- single instance ------------------------------------------------------------------------

MutexHandle OpenNamedMutex(const std::string& name) {
    HANDLE handle = ::OpenMutexW(SYNCHRONIZE, FALSE, MutexObjectName(name).c_str());
    if (handle != nullptr) return reinterpret_cast<MutexHandle>(handle);
    if (::GetLastError() == ERROR_ACCESS_DENIED) {
        // It exists, and whoever made it keeps it from us: still a running instance.
        return reinterpret_cast<MutexHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }
    return 0;
}

MutexHandle CreateNamedMutex(const std::string& name) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // System and administrators: full access; everyone: wait on it.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;WD)", SDDL_REVISION_1, &descriptor,
            nullptr)) {
        return 0;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE handle = ::CreateMutexW(&attributes, FALSE, MutexObjectName(name).c_str());
    const DWORD error = ::GetLastError();
    ::LocalFree(descriptor);
    if (handle == nullptr) return 0;
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(handle);
        return 0;
    }
    return reinterpret_cast<MutexHandle>(handle);
}

void ReleaseNamedMutex(MutexHandle handle) {
    // Created without initial ownership: the release fails and changes nothing.
    if (handle > 0) ::ReleaseMutex(reinterpret_cast<HANDLE>(handle));
}

void CloseMutexHandle(MutexHandle handle) {
    if (handle > 0) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

// ---- fonts ----------------------------------------------------------------------------------

std::string GetSystemFontCacheFile() {
    if (NoRestartRequested()) {
        // Runs that must not restart must not drop the system's font cache either.
        return std::string();
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT got = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (got == 0) return std::string();
        if (got < buffer.size()) {
            std::string folder = win::Narrow(std::wstring_view(buffer.data(), got));
            if (folder.back() != '\\') folder += '\\';
            return folder + "fntcache.dat";
        }
        buffer.resize(got + 1);
    }
}

bool RefreshFontCache() {
    if (seams::System().fontCacheHandler) return seams::System().fontCacheHandler();
    // The system rebuilds its cache itself once the file is gone; there is nothing to run.
    return true;
}

void BroadcastFontChange() {
    ++seams::System().fontChangeCount;
    // Posted, so that a window that does not answer cannot hold the program up.
    ::PostMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

// ---- environment ----------------------------------------------------------------------------

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    const std::wstring wideName = win::Widen(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), buffer.data(),
                                                    static_cast<DWORD>(buffer.size()));
        if (got == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (got < buffer.size()) return win::Narrow(std::wstring_view(buffer.data(), got));
        buffer.resize(got + 1);
    }
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
    const std::wstring wideName = win::Widen(name);
    const std::wstring wideValue = win::Widen(value);
    ::SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str());
    // The run-time library keeps a copy of its own for getenv.
    ::_wputenv_s(wideName.c_str(), wideValue.c_str());
}

void UnsetEnvironmentVariable(const std::string& name) {
    const std::wstring wideName = win::Widen(name);
    ::SetEnvironmentVariableW(wideName.c_str(), nullptr);
    ::_wputenv_s(wideName.c_str(), L"");
}

bool IsStandardInputTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}

bool HasDisplay() {
    // A Windows program always has its desktop, unless it runs as a service without one.
    HDESK desktop = ::GetThreadDesktop(::GetCurrentThreadId());
    return desktop != nullptr;
}

}  // namespace kelvaro::platform
