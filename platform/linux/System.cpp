// Linux side of platform/System.h: version and rights, the named lock, restart, font cache.
#include "platform/System.h"

#include "platform/SystemSeams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelvaro::platform {

namespace {

using seams::NoRestartRequested;

// Runs a program found on PATH with the arguments and waits for it; true when it exited with 0.
bool RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ProgramOnPath(const std::string& program) {
    const std::optional<std::string> path = GetEnvironmentVariable("PATH");
    std::string folders = path.value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// Where the instance locks live: a folder that only the administrator can create.
const char kLockFolder[] = "/run/kelvaro";

std::string LockFolder() {
    std::string folder = testing::LockFolderForTesting();
    return folder.empty() ? std::string(kLockFolder) : folder;
}

// A name that stays one entry inside the lock folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Opens the lock folder, never through a link. With create, makes it first (mode 0700) where it
// is missing. The folder is used only when it belongs to this user and nobody else may write
// into it; otherwise -1.
int OpenLockFolder(bool create) {
    const std::string folder = LockFolder();
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A lock file is used only when it is a regular file of this user with one name.
bool IsOwnLockFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           info.st_nlink == 1;
}

}  // namespace

std::int32_t GetOSVersion(char* buffer) {
    const seams::SystemSeams& replaced = seams::System();
    if (replaced.kernelReleaseReplaced) {
        return ClassifyKernelRelease(
            replaced.kernelRelease ? replaced.kernelRelease->c_str() : nullptr, buffer);
    }
    utsname names{};
    if (uname(&names) != 0) {
        return ClassifyKernelRelease(nullptr, buffer);
    }
    return ClassifyKernelRelease(names.release, buffer);
}

bool IsAdministrator() {
    if (seams::System().administrator.has_value()) {
        return *seams::System().administrator;
    }
    return geteuid() == 0;
}

bool RestartWindows() {
    if (seams::System().restartHandler) {
        seams::System().restartHandler();
        return true;
    }
    if (NoRestartRequested()) {
        std::cout << "KELVARO_NO_RESTART=1: the system is not restarted (systemctl reboot skipped)"
                  << std::endl;
        return true;
    }
    std::cout.flush();
    RunProgram({"systemctl", "reboot"});
    return true;
}

MutexHandle OpenNamedMutex(const std::string& name) {
    // The holder keeps an exclusive lock on the file for as long as it runs; a shared probe that
    // cannot be had means the name is held.
    if (!IsPlainName(name)) {
        return 0;
    }
    const int folder = OpenLockFolder(false);
    if (folder < 0) {
        return 0;
    }
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    if (fd < 0) {
        return 0;
    }
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return fd;
    }
    close(fd);
    return 0;
}

MutexHandle CreateNamedMutex(const std::string& name) {
    if (!IsPlainName(name)) {
        return 0;
    }
    const int folder = OpenLockFolder(true);
    if (folder < 0) {
        return 0;
    }
    const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(folder);
    if (fd < 0) {
        return 0;
    }
    if (!IsOwnLockFile(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return 0;
    }
    return fd;
}

void ReleaseNamedMutex(MutexHandle /*handle*/) {}

void CloseMutexHandle(MutexHandle handle) {
    if (handle > 0) {
        close(static_cast<int>(handle));
    }
}

std::string GetSystemFontCacheFile() {
    return std::string();
}

bool RefreshFontCache() {
    if (seams::System().fontCacheHandler) {
        return seams::System().fontCacheHandler();
    }
    if (!ProgramOnPath("fc-cache")) {
        return false;
    }
    if (NoRestartRequested()) {
        std::cout << "KELVARO_NO_RESTART=1: the font cache is not refreshed (fc-cache skipped)"
                  << std::endl;
        return true;
    }
    std::cout.flush();
    return RunProgram({"fc-cache"});
}

void BroadcastFontChange() {
    ++seams::System().fontChangeCount;
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironmentVariable(const std::string& name) {
    unsetenv(name.c_str());
}

bool IsStandardInputTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const std::optional<std::string> value = GetEnvironmentVariable(name);
        if (value.has_value() && !value->empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace kelvaro::platform
