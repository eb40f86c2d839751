// Files and folders as the program needs them. Declared here for every system; the Linux
// implementation is in linux/FileSystem.cpp. Nothing outside platform/ calls the OS for files.
//
// Paths are UTF-8 byte strings (on Windows converted to UTF-16 at the system calls, where '/'
// counts as a separator too). A folder path handed out by this layer always ends with
// kPathSeparator.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
// Every character that separates a path's components ('/' is one too on Windows).
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif

// One entry of a folder listing.
enum class EntryKind {
    File,       // a regular file (not reached through a link)
    Directory,  // a real folder on the same file system as the listed folder
    Other,      // a symbolic link, a mount point, a device, a socket...: never walked or opened
};

// What makes a file or folder itself, whatever path reaches it: two paths lead to the same
// file or folder exactly when their identities are equal (hard links, bind mounts, a file
// system mounted twice, nested drive roots). On Linux the device and inode numbers; on Windows
// the volume serial number and the file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
    // The identity of a Directory entry where the listing can give it without extra cost;
    // absent otherwise (callers then ask GetFileIdentity).
    std::optional<FileIdentity> identity;
};

// Lists one folder ("." and ".." are left out). Order: whatever the system returns.
// False when the folder cannot be opened.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// The identity of the file or folder at path, links followed. False when it cannot be had.
bool GetFileIdentity(const std::string& path, FileIdentity& identity);

// True when path leads to a regular file, also through symbolic links (not a folder, a
// device, a pipe or a dangling link).
bool IsRegularFile(const std::string& path);

// An existing regular file opened for reading ranges of it, closed when the object goes.
// Nothing is read until asked for, so a file of any size costs only what is read of it.
// Opening counts as one file operation of the fault injection below; reads do not.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens path (links followed) without waiting on pipes or devices; false when it cannot
    // be opened or is not a regular file. An open file is closed first.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_handle != kNoHandle; }
    // The file's length in bytes when it was opened.
    std::uint64_t Size() const { return m_size; }
    // The identity of the open file.
    const FileIdentity& Identity() const { return m_identity; }
    // Reads exactly out.size() bytes from offset into out; false when the file cannot give
    // them all (a read error, or the range runs past the end).
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t m_handle = kNoHandle;  // the system's handle of the open file
    std::uint64_t m_size = 0;
    FileIdentity m_identity;
};

// Reads a whole file with one read. False when it cannot be opened or read; an empty file is
// read successfully as zero bytes (callers decide what an empty file means).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data);

// The same, refusing a file larger than maxSize bytes before anything is allocated for it.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::uint64_t maxSize);

// Result of CreateNewFile.
enum class CreateResult { Created, Exists, Failed };

// Creates a new file exclusively (never an existing file, never through a link), readable and
// writable by its owner only, writes all of data with one write and closes it. On Exists the
// caller picks another name. A file that could not be written whole is removed again (Failed),
// also when the write ends in an exception.
CreateResult CreateNewFile(const std::string& path, std::span<const std::uint8_t> data);

// Owner and permissions of a file, as a replacement keeps them.
struct FileAttributes {
    bool bKnown = false;  // false: nothing was captured
    std::uint32_t dwOwner = 0;
    std::uint32_t dwGroup = 0;
    std::uint32_t dwMode = 0;
};

// Replaces target with the contents of source without ever leaving target half written: the
// bytes are written beside target, synced, and renamed over it, keeping target's owner and
// permissions; the folder is synced too. On failure target is unchanged and nothing is left
// beside it, exceptions included. When replaced is given it receives target's owner and
// permissions as they were before the replacement.
bool ReplaceFileContents(const std::string& source, const std::string& target,
                         FileAttributes* replaced = nullptr);

// Puts data back at path as durably as ReplaceFileContents, with the owner and permissions in
// attributes (taken before path was replaced) whether or not path exists now.
bool RestoreFileContents(const std::string& path, std::span<const std::uint8_t> data,
                         const FileAttributes& attributes);

// Writes data to path atomically in the same way (new file or replacement). Used by the tools.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data);

// Deletes a file; false when it could not be deleted (most callers ignore that).
bool RemoveFile(const std::string& path);

// True when path names an existing file or folder.
bool PathExists(const std::string& path);

// The temporary folder: $TMPDIR when set and not empty, else /tmp; ends with kPathSeparator.
std::string GetTempFolder();

// Full path of the running executable, and its folder (ending with kPathSeparator).
// Tests substitute both with SetExecutablePathForTesting.
std::string GetExecutablePath();
std::string GetExecutableFolder();

// Seconds since 1970-01-01 UTC, and a pseudo-random non-negative integer.
std::int64_t CurrentTimeSeconds();
std::uint32_t RandomNumber();

// Pauses the calling thread.
void SleepMilliseconds(unsigned milliseconds);

namespace testing {

// Makes GetExecutablePath return path (and GetExecutableFolder its folder); an empty path
// restores the real one.
void SetExecutablePathForTesting(const std::string& path);

// Fault injection: the n-th file operation from now on (1 = the next one) fails as the system
// would fail it; 0 switches injection off. Every call of ReadWholeFile, CreateNewFile,
// ReplaceFileContents, WriteFileAtomically and RemoveFile, and every FileReader::Open, counts
// as one operation.
void FailNthFileOperation(unsigned n);

// Number of file operations counted since the last FailNthFileOperation call.
unsigned FileOperationCount();

// Like FailNthFileOperation (and counted the same way), but the n-th operation ends in
// std::bad_alloc, as an allocation failure inside it would: a replacement or restore throws
// after it has written the file beside its target, the creation of a new file after writing
// it, every other operation at once.
void ThrowAtNthFileOperation(unsigned n);

// Holds a file open as the system holds a font that is in use: while the object lives nobody
// may write, rename, replace or delete the file. Only Windows has such locks; elsewhere Held()
// is false and nothing is held.
class CFileHeldOpen {
public:
    explicit CFileHeldOpen(const std::string& path);
    ~CFileHeldOpen();
    CFileHeldOpen(const CFileHeldOpen&) = delete;
    CFileHeldOpen& operator=(const CFileHeldOpen&) = delete;
    bool Held() const { return m_handle != -1; }

private:
    std::intptr_t m_handle = -1;
};

// When on, SleepMilliseconds returns at once and records the pause it was asked for.
void SkipSleeps(bool skip);

// The pauses asked for while sleeps were skipped, in order; the record is emptied.
std::vector<unsigned> TakeSkippedSleeps();

}  // namespace testing
}  // namespace kelvaro::platform

// ---- run logs ----------------------------------------------------------------------------------

namespace kelvaro::platform {

// A text file that lines are appended to, each with one write so that what was written survives
// a crash; closed by the destructor. Never opened through a symbolic link; a file it creates is
// readable and writable by its owner only. Its writes are not counted as file operations.
class CAppendFile {
public:
    enum class OpenMode {
        CreateNew,       // a new file only (Exists when the name is taken)
        CreateOrAppend,  // a new file, or an existing regular file appended to
    };
    CAppendFile() = default;
    ~CAppendFile();
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    CreateResult Open(const std::string& path, OpenMode mode);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends text; false when it could not be written whole.
    bool Append(std::string_view text);
    void Close();

private:
    int m_fd = -1;
};

// The name of this machine (empty when the system does not say).
std::string GetMachineName();

namespace testing {
// When on, CAppendFile::Open and Append fail as a full or read-only disk would fail them.
void FailAppendFiles(bool fail);
}  // namespace testing

}  // namespace kelvaro::platform
