// UTF-8 texts of the dialog layer as the UTF-16 texts that windows take, and back.
#pragma once

#include <string>

namespace kelvaro::platform::wingui {

// Invalid UTF-8 becomes U+FFFD; nothing is dropped silently.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// A window text: every line break ("\n" or "\r\n") becomes "\r\n", as edit controls need it;
// static texts break lines at it as well.
std::wstring WindowText(const std::string& utf8);

}  // namespace kelvaro::platform::wingui
