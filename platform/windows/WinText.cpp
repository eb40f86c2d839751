// UTF-8 <-> UTF-16 and long paths for the wide-character system calls.
#include "platform/windows/WinText.h"

#include <vector>

namespace kelvaro::platform::win {

// Converts in two calls: the first, with no buffer, returns the number of UTF-16 units needed, and
// the second fills a string of exactly that size. The length is passed explicitly, so neither call
// counts or writes a terminating null.
std::wstring Widen(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    // A failed size query gives an empty string, just as empty input does.
    if (needed <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
    return wide;
}

// Uses the same two-call pattern as Widen, here counting UTF-8 bytes.
std::string Narrow(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

std::wstring LongPath(std::string_view path) {
    std::wstring wide = Widen(path);
    // Separators are turned into backslashes first, so every return below, including the early
    // ones, has '\' only.
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;   // already in the long form
    const bool absoluteDrive =
        wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
    const bool share = wide.size() >= 2 && wide[0] == L'\\' && wide[1] == L'\\';
    if (!absoluteDrive && !share) {
        // Relative (or drive-relative, or rooted without a drive): let the system complete it.
        const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (needed == 0) return wide;
        std::vector<wchar_t> full(needed + 1);
        const DWORD got = ::GetFullPathNameW(wide.c_str(), needed + 1, full.data(), nullptr);
        if (got == 0 || got > needed) return wide;
        wide.assign(full.data(), got);
        // The completed path goes through the checks again, this time to get the long-form prefix.
        return LongPath(Narrow(wide));
    }
    // The long form takes the path literally: "." and ".." parts and doubled separators are
    // resolved here, as the system would have done for the short form.
    std::wstring head;
    std::wstring rest;
    if (share) {
        // A share loses its two leading backslashes: \\server\share\x becomes
        // \\?\UNC\server\share\x.
        head = L"\\\\?\\UNC\\";
        rest = wide.substr(2);
    } else {
        // For a drive the head keeps "C:\", so a ".." can remove only parts after the drive root.
        head = L"\\\\?\\" + wide.substr(0, 3);
        rest = wide.substr(3);
    }
    std::vector<std::wstring> parts;
    std::size_t pos = 0;
    // Example: rest "a\.\b\..\c\" gives the parts a and c. Empty parts from doubled or trailing
    // separators are skipped, and a ".." with nothing left to remove is dropped.
    while (pos <= rest.size()) {
        std::size_t end = rest.find(L'\\', pos);
        if (end == std::wstring::npos) end = rest.size();
        const std::wstring part = rest.substr(pos, end - pos);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::wstring out = head;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += L'\\';
        out += parts[i];
    }
    // A trailing separator of the input is kept, so "C:/a/./b/../c/" ends as \\?\C:\a\c\; a path
    // reduced to its root gets nothing added to its head.
    if (!rest.empty() && rest.back() == L'\\' && !parts.empty()) out += L'\\';
    return out;
}

}  // namespace kelvaro::platform::win
