/*
 * Converts between UTF-8 and UTF-16 with the system's converters in two passes, one to measure and
 * one to write. WindowText also normalises line breaks for window texts.
 */
#include "platform/windows/gui/WideText.h"

#include <windows.h>

#include <climits>

namespace kelvaro::platform::wingui {

std::wstring Widen(const std::string& utf8) {
    // Empty input, input too long for an int length, and failed conversions all give an empty
    // result.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::wstring();
    }
    const int length = static_cast<int>(utf8.size());
    // The length is passed explicitly, so no terminator is counted and embedded zeros are kept.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (needed <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
    return wide;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty() || utf16.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::string();
    }
    const int length = static_cast<int>(utf16.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return std::string();
    }
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

// "a\nb\r\nc" becomes "a\r\nb\r\nc", while a lone "\r" stays as it is.
std::wstring WindowText(const std::string& utf8) {
    const std::wstring wide = Widen(utf8);
    std::wstring text;
    text.reserve(wide.size() + 8);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') {
            continue;   // the "\n" that follows writes the break
        }
        if (wide[i] == L'\n') {
            text += L"\r\n";
        } else {
            text += wide[i];
        }
    }
    return text;
}

}  // namespace kelvaro::platform::wingui
