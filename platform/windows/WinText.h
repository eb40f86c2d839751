// The one include of the system headers for platform/windows/, and the boundary between the program's UTF-8 strings and the wide-character system calls, and
// the long-path form that keeps a path of any length whole.
#pragma once

#include <windows.h>

// The platform interface has functions of the same names as these character-set macros of the
// system headers; every file of this folder includes windows.h through this header.
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#undef GetLogicalDriveStrings
#undef GetDriveType

#include <string>
#include <string_view>

namespace kelvaro::platform::win {

// UTF-8 to UTF-16 and back; an invalid sequence becomes the replacement character.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// The path as the wide-character file calls take it: '/' turned into '\', an absolute drive
// path prefixed with \\?\ (a share with \\?\UNC\), so that no length limit and no name
// rewriting applies. A relative path is made absolute first.
std::wstring LongPath(std::string_view path);

// Closes a handle when it goes out of scope.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~UniqueHandle() { Close(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    // Gives up ownership without closing.
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Reset(HANDLE handle) {
        Close();
        m_handle = handle;
    }
    bool Close() {
        if (!Valid()) return true;
        const BOOL ok = ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE m_handle;
};

}  // namespace kelvaro::platform::win
