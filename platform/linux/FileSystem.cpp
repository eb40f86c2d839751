// Linux implementation of the file interface (platform/FileSystem.h).
#include "platform/FileSystem.h"

#include "platform/FileSystemSeams.h"
#include "platform/Memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <utility>

namespace kelvaro::platform {
namespace {

using seams::Injected;

// Counts one file operation and tells what is injected into it; an injected failure looks like
// an I/O error.
Injected NextOperation() {
    const Injected injected = seams::NextFileOperation();
    if (injected == Injected::Fail) errno = EIO;
    return injected;
}

// Counts one file operation; true when this one is to fail. An injected exception is thrown
// here.
bool InjectedFailure() {
    const Injected injected = NextOperation();
    if (injected == Injected::Throw) throw std::bad_alloc();
    return injected == Injected::Fail;
}

// ---- small RAII helpers ---------------------------------------------------------------------

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    int Get() const { return m_fd; }
    // Gives up ownership without closing.
    void Release() { m_fd = -1; }
    bool Valid() const { return m_fd >= 0; }
    bool Close() {
        if (m_fd < 0) return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

private:
    int m_fd;
};

// A file that this layer has just created: removed again when the object goes away, on every
// path, exceptions included, unless Keep() was called.
class CreatedFile {
public:
    CreatedFile() = default;
    ~CreatedFile() {
        if (m_path.empty()) return;
        const int saved = errno;
        ::unlink(m_path.c_str());
        errno = saved;
    }
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;
    void Own(const std::string& path) { m_path = path; }
    void Keep() { m_path.clear(); }

private:
    std::string m_path;
};

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::uint64_t kNoSizeLimit = ~std::uint64_t{0};

bool ReadAll(int fd, std::vector<std::uint8_t>& data, std::uint64_t maxSize = kNoSizeLimit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        errno = EFBIG;
        return false;
    }
    std::size_t size = 0;
    // The file may grow or shrink while it is read: read until the end whatever fstat said,
    // but never past maxSize.
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    ResizeLargeBuffer(data, capacity);
    for (;;) {
        if (size == capacity) {
            if (size > maxSize) {
                data.clear();
                errno = EFBIG;
                return false;
            }
            std::uint64_t next = std::uint64_t{capacity} * 2;
            if (maxSize < next - 1) next = maxSize + 1;
            capacity = static_cast<std::size_t>(next);
            data.resize(capacity);
        }
        const ssize_t n = ::read(fd, data.data() + size, capacity - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            data.clear();
            return false;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    data.resize(size);
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string::npos) return std::string(".") + kPathSeparator;
    return path.substr(0, slash + 1);
}

std::string RandomSuffix() {
    static std::mt19937 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 10; ++i) suffix += digits[generator() % 36];
    return suffix;
}

void SyncFolder(const std::string& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) (void)::fsync(dir.Get());
}

// Writes data beside target (in target's folder) under a fresh name and renames it over target.
// The new file gets the owner and permissions in keep when they are known, else those of target
// when it exists, else the usual permissions for a new file (0666 less the umask). With durable,
// the bytes reach the disk before the rename and the rename before the return. replaced, when
// given, receives target's owner and permissions as they were. throwAfterWrite is a test's
// injected exception, thrown once the file beside target is written.
bool WriteBesideAndRename(const std::string& target, std::span<const std::uint8_t> data,
                          bool durable, const FileAttributes* keep, FileAttributes* replaced,
                          bool throwAfterWrite) {
    // A link is replaced at the file it leads to, not turned into a plain file.
    std::string realTarget = target;
    char resolved[PATH_MAX];
    struct stat linkStat {};
    if (::lstat(target.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        if (::realpath(target.c_str(), resolved) == nullptr) return false;
        realTarget = resolved;
    }
    struct stat targetStat {};
    const bool targetExists = ::stat(realTarget.c_str(), &targetStat) == 0;
    if (targetExists && !S_ISREG(targetStat.st_mode)) {
        errno = EINVAL;
        return false;
    }
    FileAttributes attributes;
    if (targetExists) {
        attributes.bKnown = true;
        attributes.dwOwner = targetStat.st_uid;
        attributes.dwGroup = targetStat.st_gid;
        attributes.dwMode = targetStat.st_mode & 07777;
    }
    if (replaced != nullptr) *replaced = attributes;
    if (keep != nullptr && keep->bKnown) attributes = *keep;

    const std::size_t slash = realTarget.rfind(kPathSeparator);
    const std::string folder = FolderOf(realTarget);
    const std::string base = slash == std::string::npos ? realTarget : realTarget.substr(slash + 1);
    std::string temp;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        temp = folder + "." + base + "." + RandomSuffix() + ".new";
        const mode_t mode = attributes.bKnown ? 0600 : 0666;
        fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.Valid() && errno != EEXIST) return false;
    }
    if (!fd.Valid()) return false;
    // The file beside target is removed again on every path until the rename has taken it.
    CreatedFile beside;
    beside.Own(temp);

    bool ok = true;
    if (attributes.bKnown) {
        if (attributes.dwOwner != ::geteuid() || attributes.dwGroup != ::getegid()) {
            ok = ::fchown(fd.Get(), attributes.dwOwner, attributes.dwGroup) == 0;
        }
        ok = ok && ::fchmod(fd.Get(), static_cast<mode_t>(attributes.dwMode & 07777)) == 0;
    }
    ok = ok && WriteAll(fd.Get(), data);
    if (ok && throwAfterWrite) throw std::bad_alloc();
    ok = ok && (!durable || ::fsync(fd.Get()) == 0);
    ok = fd.Close() && ok;
    ok = ok && ::rename(temp.c_str(), realTarget.c_str()) == 0;
    if (!ok) return false;
    beside.Keep();
    if (durable) SyncFolder(folder);
    return true;
}

}  // namespace

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    FileDescriptor dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid()) return false;
    struct stat folderStat {};
    if (::fstat(dirFd.Get(), &folderStat) != 0) return false;
    const int listFd = ::dup(dirFd.Get());
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return false;
    }
    // The mount the listed folder belongs to: a sub-folder on another mount (also a bind mount of
    // the same file system) is a mount point, not a folder to walk.
    struct statx folderStatx {};
    const bool haveMountId =
        ::statx(dirFd.Get(), "", AT_EMPTY_PATH, STATX_MNT_ID, &folderStatx) == 0 &&
        (folderStatx.stx_mask & STATX_MNT_ID) != 0;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        FolderEntry item;
        item.name = name;
        // The entry type of the listing spares a status call per file; only folders, and
        // entries whose type the file system does not report, are looked at more closely.
        if (entry->d_type == DT_REG) {
            item.kind = EntryKind::File;
        } else if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
            struct statx st {};
            if (::statx(dirFd.Get(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                        STATX_TYPE | STATX_INO | STATX_MNT_ID, &st) == 0) {
                const bool mountRoot =
                    (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                    (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
                // The mount id decides where the system reports it; the device number is only
                // the fallback, since one mount can span several devices (btrfs subvolumes).
                const bool otherMount =
                    haveMountId && (st.stx_mask & STATX_MNT_ID) != 0
                        ? st.stx_mnt_id != folderStatx.stx_mnt_id
                        : ::makedev(st.stx_dev_major, st.stx_dev_minor) != folderStat.st_dev;
                if (S_ISREG(st.stx_mode)) {
                    item.kind = EntryKind::File;
                } else if (S_ISDIR(st.stx_mode) && !mountRoot && !otherMount) {
                    item.kind = EntryKind::Directory;
                    if ((st.stx_mask & STATX_INO) != 0) {
                        item.identity = FileIdentity{
                            static_cast<std::uint64_t>(
                                ::makedev(st.stx_dev_major, st.stx_dev_minor)),
                            st.stx_ino};
                    }
                }
            }
        }
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    return true;
}

bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                            static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
    if (m_handle != kNoHandle) ::close(static_cast<int>(m_handle));
    m_handle = kNoHandle;
    m_size = 0;
    m_identity = {};
}

bool FileReader::Open(const std::string& path) {
    Close();
    if (InjectedFailure()) return false;
    // Opened without waiting, so that a named pipe in place of a file is refused, not waited on.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return false;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino)};
    m_handle = fd.Get();
    fd.Release();
    return true;
}

bool FileReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (m_handle == kNoHandle) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        if (at < offset || at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            return false;
        }
        const ssize_t n = ::pread(static_cast<int>(m_handle), out.data() + done, out.size() - done,
                                  static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;  // the file ends before the range does
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data) {
    // Opened without waiting, so that a named pipe in place of a file is refused, not waited on.
    data.clear();
    if (InjectedFailure()) return false;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return false;
    return ReadAll(fd.Get(), data);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data,
                   std::uint64_t maxSize) {
    // Opened without waiting, so that a named pipe in place of a file is refused, not waited on.
    data.clear();
    if (InjectedFailure()) return false;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return false;
    return ReadAll(fd.Get(), data, maxSize);
}

CreateResult CreateNewFile(const std::string& path, std::span<const std::uint8_t> data) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return CreateResult::Failed;
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    // Removed again on every path until the whole file is written.
    CreatedFile created;
    created.Own(path);
    bool ok = ::fchmod(fd.Get(), 0600) == 0;
    ok = ok && WriteAll(fd.Get(), data);
    if (ok && injected == Injected::Throw) throw std::bad_alloc();
    ok = fd.Close() && ok;
    if (!ok) return CreateResult::Failed;
    created.Keep();
    return CreateResult::Created;
}

bool ReplaceFileContents(const std::string& source, const std::string& target,
                         FileAttributes* replaced) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return false;
    std::vector<std::uint8_t> data;
    FileDescriptor fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid() || !ReadAll(fd.Get(), data)) return false;
    fd.Close();
    // The installed font: its replacement must survive a crash right after it.
    return WriteBesideAndRename(target, data, true, nullptr, replaced,
                                injected == Injected::Throw);
}

bool RestoreFileContents(const std::string& path, std::span<const std::uint8_t> data,
                         const FileAttributes& attributes) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return false;
    return WriteBesideAndRename(path, data, true, &attributes, nullptr,
                                injected == Injected::Throw);
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return false;
    return WriteBesideAndRename(path, data, false, nullptr, nullptr,
                                injected == Injected::Throw);
}

bool RemoveFile(const std::string& path) {
    if (InjectedFailure()) return false;
    return ::unlink(path.c_str()) == 0;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string GetTempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env != nullptr && env[0] != '\0') ? std::string(env) : std::string("/tmp");
    if (folder.back() != kPathSeparator) folder += kPathSeparator;
    return folder;
}

std::string GetExecutablePath() {
    if (!seams::ExecutablePathOverride().empty()) return seams::ExecutablePathOverride();
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kelvaro::platform

// ---- run logs ----------------------------------------------------------------------------------

namespace kelvaro::platform {
CAppendFile::~CAppendFile() { Close(); }

CreateResult CAppendFile::Open(const std::string& path, OpenMode mode) {
    Close();
    if (seams::AppendFilesFail() || path.empty()) {
        return CreateResult::Failed;
    }
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    if (mode == OpenMode::CreateNew) flags |= O_EXCL;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A device, a pipe or a folder is never written to as a log.
        ::close(fd);
        return CreateResult::Failed;
    }
    m_fd = fd;
    return CreateResult::Created;
}

bool CAppendFile::Append(std::string_view text) {
    if (m_fd < 0 || seams::AppendFilesFail()) return false;
    return WriteAll(m_fd, std::span<const std::uint8_t>(
                              reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void CAppendFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::string GetMachineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) return std::string();
    return std::string(name);
}

namespace testing {

// Linux has no lock that keeps other openings from replacing a file: nothing is held.
CFileHeldOpen::CFileHeldOpen(const std::string& /*path*/) {}
CFileHeldOpen::~CFileHeldOpen() = default;

}  // namespace testing
}  // namespace kelvaro::platform
