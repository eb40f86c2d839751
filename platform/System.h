// The system around the program: version and rights checks, the single-instance lock, the font
// cache, the notice that fonts changed, the restart, and what the front-end choice looks at.
// Implemented in linux/System*.cpp and windows/System.cpp; the version classifications, which
// call nothing, in VersionClassification.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelvaro::platform {

// ---- version and rights ----

// Results of GetOSVersion.
inline constexpr std::int32_t OSVER_XP = 6;            // supported, older generation
inline constexpr std::int32_t OSVER_VISTA = 7;         // supported, current generation
inline constexpr std::int32_t OSVER_ERROR = 1000;      // the version cannot be read
inline constexpr std::int32_t OSVER_OLD = 1001;        // too old
inline constexpr std::int32_t OSVER_NOSUPPORT = 1002;  // any other version
inline constexpr std::size_t kVersionBufferSize = 261;

// Zeroes the first 261 bytes of buffer (which must hold that many), writes a label of the system
// version into it (at most 64 bytes with the terminating zero) and returns one of the codes above.
// On Linux the kernel's release is classified: 2.6 gives "Linux 2.6" and 6; 3.0 and later
// give "Linux <major>.<minor>" and 7; 2.4 and older "Linux 2.4 or older" and 1001; a release that
// does not begin with "<major>.<minor>" "NOSUPPORTVERSION" and 1002; an unreadable one 1000.
std::int32_t GetOSVersion(char* buffer);

// The same classification for a given release string (what GetOSVersion applies to the kernel's).
std::int32_t ClassifyKernelRelease(const char* release, char* buffer);

// What Windows reports of its version: platform identifier (0 Win32s, 1 the Windows 95 family,
// 2 Windows NT), major and minor version, and the second character of the service-pack text.
struct WindowsVersion {
    std::uint32_t platformId = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    char servicePackSecond = '\0';
};

// The classification of a Windows version, the way GetOSVersion on Windows applies it: clears
// the 261 bytes, writes the label ("Windows XP", "Windows Vista", "NOSUPPORTVERSION", ...) and
// returns 6, 7, 1001 or 1002.
std::int32_t ClassifyWindowsVersion(const WindowsVersion& version, char* buffer);

// True when the user has administrator rights (on Linux: the effective user id is 0).
bool IsAdministrator();

// Restarts the system at once. With KELVARO_NO_RESTART=1 in the environment it only prints that
// it would restart, and a test replaces it altogether (testing::SetRestartHandler). Returns true.
bool RestartWindows();

// Turns the file-system redirection of 32-bit programs on 64-bit Windows off for its lifetime;
// there is no such redirection elsewhere, so on Linux it does nothing.
class CWow64FsRedirectionGuard {
public:
#ifdef _WIN32
    CWow64FsRedirectionGuard();
    ~CWow64FsRedirectionGuard();
    void Revert();
#else
    CWow64FsRedirectionGuard() = default;
    ~CWow64FsRedirectionGuard() { Revert(); }
    void Revert() { m_bDisabled = false; }
#endif
    CWow64FsRedirectionGuard(const CWow64FsRedirectionGuard&) = delete;
    CWow64FsRedirectionGuard& operator=(const CWow64FsRedirectionGuard&) = delete;
    bool IsDisabled() const { return m_bDisabled; }

private:
    void* m_pfnDisable = nullptr;
    void* m_pfnRevert = nullptr;
    void* m_pOldValue = nullptr;
    bool m_bDisabled = false;
};

// ---- single instance ----

// A named, system-wide lock standing for a named mutex: it exists while the process that created
// it holds the handle and disappears with that process. Handles are 0 when there is none.
// On Linux it is a file of that name under /run/kelvaro, locked with flock: only the
// administrator can create that folder (mode 0700) and the file in it (mode 0600), so no other
// user can take a name first. Neither is ever reached through a link, and a folder or file that
// is not the user's own, or that others may write into, is not used.
using MutexHandle = std::intptr_t;
MutexHandle OpenNamedMutex(const std::string& name);
// Creates and takes the lock; 0 when it cannot be created (a user other than the administrator,
// an unsafe folder) or another process holds it.
MutexHandle CreateNamedMutex(const std::string& name);
void ReleaseNamedMutex(MutexHandle handle);   // the lock was never owned: changes nothing
void CloseMutexHandle(MutexHandle handle);

// ---- fonts ----

// The font cache file of the system that is deleted after a revision, empty where the system has
// no such single file (Linux: the cache is refreshed instead, see RefreshFontCache).
std::string GetSystemFontCacheFile();

// Rebuilds the system's font cache where a cache tool (fontconfig's fc-cache) is installed.
// With KELVARO_NO_RESTART=1 it only prints what it would do; tests replace it
// (testing::SetFontCacheRefreshHandler). Returns false when nothing could be run.
bool RefreshFontCache();

// Tells the running programs that the installed fonts changed. On Linux the programs that use
// fontconfig notice a changed font folder on their own, so this does nothing but count.
void BroadcastFontChange();

// ---- environment ----

std::optional<std::string> GetEnvironmentVariable(const std::string& name);
void SetEnvironmentVariable(const std::string& name, const std::string& value);
void UnsetEnvironmentVariable(const std::string& name);
bool IsStandardInputTerminal();
// True when a desktop display is reachable (DISPLAY or WAYLAND_DISPLAY set and not empty).
bool HasDisplay();

namespace testing {

// Replaces RestartWindows altogether (an empty function restores the real one).
void SetRestartHandler(std::function<void()> handler);
// Replaces RefreshFontCache altogether.
void SetFontCacheRefreshHandler(std::function<bool()> handler);
// Replaces the kernel release that GetOSVersion reads; std::nullopt makes it unreadable.
void SetKernelReleaseForTesting(std::optional<std::string> release);
void ClearKernelReleaseForTesting();
// Replaces the answer of IsAdministrator.
void SetAdministratorForTesting(std::optional<bool> administrator);
// Number of BroadcastFontChange calls so far.
int FontChangeBroadcastCount();
// Puts the instance locks into folder instead of the system's place for them (empty: back to
// that place). Kept in LockFolder.cpp, shared by every system's implementation.
void SetLockFolderForTesting(const std::string& folder);
std::string LockFolderForTesting();

}  // namespace testing
}  // namespace kelvaro::platform
