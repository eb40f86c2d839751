// Windows implementation of the file interface (platform/FileSystem.h): the wide-character
// calls on long paths, with the program's UTF-8 paths converted at this boundary.
#include "platform/FileSystem.h"

#include "platform/FileSystemSeams.h"
#include "platform/Memory.h"
#include "platform/windows/WinText.h"

#include <sddl.h>

#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <utility>

namespace kelvaro::platform {
namespace {

using win::LongPath;
using win::Narrow;
using win::UniqueHandle;
using win::Widen;

using seams::Injected;

// Counts one file operation and tells what is injected into it; an injected failure looks like
// an I/O error.
Injected NextOperation() {
    const Injected injected = seams::NextFileOperation();
    if (injected == Injected::Fail) ::SetLastError(ERROR_IO_DEVICE);
    return injected;
}

// Counts one file operation; true when this one is to fail. An injected exception is thrown
// here.
bool InjectedFailure() {
    const Injected injected = NextOperation();
    if (injected == Injected::Throw) throw std::bad_alloc();
    return injected == Injected::Fail;
}

// ---- helpers --------------------------------------------------------------------------------

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kChunk = 1u << 30;   // ReadFile and WriteFile take at most a DWORD at a time

bool WriteAll(HANDLE file, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, kChunk));
        DWORD written = 0;
        if (!::WriteFile(file, data.data() + done, part, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Reads an open regular file to its end, whatever its size was when it was opened.
bool ReadAll(HANDLE file, std::vector<std::uint8_t>& data) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const std::uint64_t reported =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (reported >= std::numeric_limits<std::size_t>::max() / 2) return false;
    std::size_t capacity = static_cast<std::size_t>(reported) + 1;
    ResizeLargeBuffer(data, capacity);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            capacity *= 2;
            data.resize(capacity);
        }
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(capacity - size, kChunk));
        DWORD got = 0;
        if (!::ReadFile(file, data.data() + size, part, &got, nullptr)) {
            data.clear();
            return false;
        }
        if (got == 0) break;
        size += got;
    }
    data.resize(size);
    return true;
}

HANDLE OpenForReading(const std::string& path) {
    return ::CreateFileW(LongPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

std::wstring RandomSuffix() {
    static std::mt19937 generator{std::random_device{}() ^
                                  static_cast<unsigned>(::GetTickCount())};
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring suffix;
    for (int i = 0; i < 10; ++i) suffix += digits[generator() % 36];
    return suffix;
}

// A security descriptor that gives the current user, and nobody else, access (what mode 0600
// is elsewhere). Empty when it cannot be built; the file then gets its folder's defaults.
class OwnerOnlySecurity {
public:
    OwnerOnlySecurity() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        UniqueHandle owned(token);
        DWORD needed = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
        if (needed == 0) return;
        std::vector<std::uint8_t> buffer(needed);
        if (!::GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) return;
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        LPWSTR sid = nullptr;
        if (!::ConvertSidToStringSidW(user->User.Sid, &sid)) return;
        const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + sid + L")";
        ::LocalFree(sid);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                   &descriptor, nullptr)) {
            return;
        }
        m_descriptor = descriptor;
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = m_descriptor;
        m_attributes.bInheritHandle = FALSE;
    }
    ~OwnerOnlySecurity() {
        if (m_descriptor != nullptr) ::LocalFree(m_descriptor);
    }
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
    SECURITY_ATTRIBUTES* Get() { return m_descriptor != nullptr ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// The path a link or short name leads to, in the long form; the path itself when it names
// nothing yet.
std::wstring FinalPath(const std::wstring& path) {
    UniqueHandle file(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return path;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD got = ::GetFinalPathNameByHandleW(file.Get(), buffer.data(),
                                                      static_cast<DWORD>(buffer.size()),
                                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (got == 0) return path;
        if (got < buffer.size()) return std::wstring(buffer.data(), got);
        buffer.resize(got + 1);
    }
}

// A file that this layer has just created: removed again when the object goes away, on every
// path, exceptions included, unless Keep() was called.
class CreatedFile {
public:
    CreatedFile() = default;
    ~CreatedFile() {
        if (m_path.empty()) return;
        const DWORD saved = ::GetLastError();
        ::DeleteFileW(m_path.c_str());
        ::SetLastError(saved);
    }
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;
    void Own(const std::wstring& path) { m_path = path; }
    void Keep() { m_path.clear(); }

private:
    std::wstring m_path;
};

// Writes data beside target under a fresh name and puts it in target's place in one step.
// An existing target is replaced with ReplaceFileW, which gives the new file the replaced one's
// security descriptor and attributes; a new target is a rename. With durable, the bytes are
// flushed before the replacement and the rename is written through. throwAfterWrite is a
// test's injected exception, thrown once the file beside target is written.
bool WriteBesideAndReplace(const std::string& target, std::span<const std::uint8_t> data,
                           bool durable, bool throwAfterWrite) {
    const std::wstring wideTarget = FinalPath(LongPath(target));
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    const bool targetExists = attributes != INVALID_FILE_ATTRIBUTES;
    if (targetExists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::size_t slash = wideTarget.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : wideTarget.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? wideTarget : wideTarget.substr(slash + 1);

    std::wstring temp;
    // Removed again on every path until it has taken target's place; declared before the handle
    // so that the handle is closed before the file is deleted.
    CreatedFile created;
    UniqueHandle file;
    for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        temp = folder + L"." + base + L"." + RandomSuffix() + L".new";
        file.Reset(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid() && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    if (!file.Valid()) return false;
    created.Own(temp);

    bool ok = WriteAll(file.Get(), data);
    ok = ok && (!durable || ::FlushFileBuffers(file.Get()));
    ok = file.Close() && ok;
    if (ok && throwAfterWrite) throw std::bad_alloc();
    if (!ok) return false;
    if (targetExists) {
        // ReplaceFileW opens the target for reading and deleting; where something holds it open
        // without letting others delete it (a font in use), the replacement cannot be done, and
        // the attempt would leave a file of its own beside the target: asked first.
        {
            UniqueHandle probe(::CreateFileW(wideTarget.c_str(), GENERIC_READ | DELETE | SYNCHRONIZE,
                                             kShareAll, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!probe.Valid()) return false;
        }
        ok = ::ReplaceFileW(wideTarget.c_str(), temp.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE;
        if (!ok && ::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            // The target is gone and the new file still has its own name: it takes the
            // target's name now, so that the path is never left without a file.
            ok = ::MoveFileExW(temp.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        }
    } else {
        ok = ::MoveFileExW(temp.c_str(), wideTarget.c_str(),
                           durable ? MOVEFILE_WRITE_THROUGH : 0) != FALSE;
    }
    if (ok) created.Keep();
    return ok;
}

// The identity and kind of an open handle; false when the system does not give them.
bool DescribeHandle(HANDLE handle, FileIdentity& identity, bool& regularFile,
                    std::uint64_t& size) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    identity = FileIdentity{info.dwVolumeSerialNumber,
                            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                                info.nFileIndexLow};
    regularFile = ::GetFileType(handle) == FILE_TYPE_DISK &&
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

// Opens path, links followed, only to ask what it is (a folder too).
HANDLE OpenForQuery(const std::string& path) {
    return ::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::wstring pattern = LongPath(folder);
    if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty folder (not even "." in a drive's root) is still a folder.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        const std::wstring_view name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        FolderEntry item;
        item.name = Narrow(name);
        const DWORD attributes = data.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // Junctions, symbolic links, mount points: never walked, never opened.
            item.kind = EntryKind::Other;
        } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            item.kind = EntryKind::Directory;
        } else if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
            item.kind = EntryKind::File;
        }
        entries.push_back(std::move(item));
    } while (::FindNextFileW(find, &data));
    const DWORD end = ::GetLastError();
    ::FindClose(find);
    return end == ERROR_NO_MORE_FILES;
}

bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
    UniqueHandle file(OpenForQuery(path));
    if (!file.Valid()) return false;
    bool regular = false;
    std::uint64_t size = 0;
    return DescribeHandle(file.Get(), identity, regular, size);
}

bool IsRegularFile(const std::string& path) {
    UniqueHandle file(OpenForQuery(path));
    if (!file.Valid()) return false;
    FileIdentity identity;
    bool regular = false;
    std::uint64_t size = 0;
    return DescribeHandle(file.Get(), identity, regular, size) && regular;
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
    if (m_handle != kNoHandle) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = kNoHandle;
    m_size = 0;
    m_identity = {};
}

bool FileReader::Open(const std::string& path) {
    Close();
    if (InjectedFailure()) return false;
    UniqueHandle file(OpenForReading(path));
    if (!file.Valid()) return false;
    bool regular = false;
    if (!DescribeHandle(file.Get(), m_identity, regular, m_size) || !regular) {
        m_identity = {};
        m_size = 0;
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file.Release());
    return true;
}

bool FileReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (m_handle == kNoHandle) return false;
    HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        if (at < offset || at > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) {
            return false;
        }
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xffffffffu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, kChunk));
        DWORD got = 0;
        if (!::ReadFile(handle, out.data() + done, part, &got, &position)) return false;
        if (got == 0) return false;  // the file ends before the range does
        done += got;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data) {
    data.clear();
    if (InjectedFailure()) return false;
    UniqueHandle file(OpenForReading(path));
    if (!file.Valid()) return false;
    return ReadAll(file.Get(), data);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data,
                   std::uint64_t maxSize) {
    data.clear();
    if (InjectedFailure()) return false;
    UniqueHandle file(OpenForReading(path));
    if (!file.Valid()) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > maxSize) {
        return false;
    }
    if (!ReadAll(file.Get(), data)) return false;
    if (data.size() > maxSize) {
        data.clear();
        return false;
    }
    return true;
}

CreateResult CreateNewFile(const std::string& path, std::span<const std::uint8_t> data) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return CreateResult::Failed;
    OwnerOnlySecurity security;
    const std::wstring wide = LongPath(path);
    // Removed again on every path until the whole file is written; declared before the handle
    // so that the handle is closed before the file is deleted.
    CreatedFile created;
    // CREATE_NEW fails on any existing name, a link or a dangling link included.
    UniqueHandle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, security.Get(), CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::Exists
                                                                           : CreateResult::Failed;
    }
    created.Own(wide);
    bool ok = WriteAll(file.Get(), data);
    if (ok && injected == Injected::Throw) throw std::bad_alloc();
    ok = file.Close() && ok;
    if (!ok) return CreateResult::Failed;
    created.Keep();
    return CreateResult::Created;
}

bool ReplaceFileContents(const std::string& source, const std::string& target,
                         FileAttributes* replaced) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return false;
    // The replacement keeps the replaced file's security descriptor itself; nothing more is
    // captured here.
    if (replaced != nullptr) *replaced = FileAttributes{};
    std::vector<std::uint8_t> data;
    {
        UniqueHandle file(OpenForReading(source));
        if (!file.Valid() || !ReadAll(file.Get(), data)) return false;
    }
    return WriteBesideAndReplace(target, data, true, injected == Injected::Throw);
}

bool RestoreFileContents(const std::string& path, std::span<const std::uint8_t> data,
                         const FileAttributes& /*attributes*/) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return false;
    return WriteBesideAndReplace(path, data, true, injected == Injected::Throw);
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
    const Injected injected = NextOperation();
    if (injected == Injected::Fail) return false;
    return WriteBesideAndReplace(path, data, false, injected == Injected::Throw);
}

bool RemoveFile(const std::string& path) {
    if (InjectedFailure()) return false;
    return ::DeleteFileW(LongPath(path).c_str()) != FALSE;
}

bool PathExists(const std::string& path) {
    return ::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string GetTempFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD got = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::string folder;
    if (got == 0 || got > MAX_PATH + 1) {
        folder = "C:\\Windows\\Temp\\";
    } else {
        folder = Narrow(std::wstring_view(buffer, got));
    }
    if (folder.back() != kPathSeparator && folder.back() != '/') folder += kPathSeparator;
    return folder;
}

std::string GetExecutablePath() {
    if (!seams::ExecutablePathOverride().empty()) return seams::ExecutablePathOverride();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD got =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0) return std::string();
        if (got < buffer.size()) {
            std::wstring path(buffer.data(), got);
            if (path.rfind(L"\\\\?\\", 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0) {
                path.erase(0, 4);
            }
            return Narrow(path);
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
    if (seams::AppendFilesFail() || path.empty()) return CreateResult::Failed;
    OwnerOnlySecurity security;
    // Append access only: every write goes to the end, also when another writer appends too.
    // The name itself is opened, never what a link leads to.
    HANDLE handle = ::CreateFileW(win::LongPath(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, security.Get(),
                                  mode == OpenMode::CreateNew ? CREATE_NEW : OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::Exists
                                                                           : CreateResult::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        // A device, a pipe, a folder or a link is never written to as a log.
        ::CloseHandle(handle);
        return CreateResult::Failed;
    }
    // Kernel handles fit in 32 bits, also in a 64-bit process.
    m_fd = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
    return CreateResult::Created;
}

bool CAppendFile::Append(std::string_view text) {
    if (m_fd < 0 || seams::AppendFilesFail()) return false;
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(m_fd));
    return WriteAll(handle, std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void CAppendFile::Close() {
    if (m_fd >= 0) {
        ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(m_fd)));
        m_fd = -1;
    }
}

std::string GetMachineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size)) return std::string();
    return win::Narrow(std::wstring_view(name, size));
}

namespace testing {

CFileHeldOpen::CFileHeldOpen(const std::string& path) {
    // Readers may share it, nobody else: what the font system does with a font in use.
    HANDLE handle = ::CreateFileW(win::LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) m_handle = reinterpret_cast<std::intptr_t>(handle);
}

CFileHeldOpen::~CFileHeldOpen() {
    if (m_handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

}  // namespace testing
}  // namespace kelvaro::platform
