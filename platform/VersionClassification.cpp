// The version classifications of GetOSVersion: pure functions over what the system reports, so
// that every build can check both.
#include "platform/System.h"

#include <cstdio>
#include <cstring>

namespace kelvaro::platform {
namespace {

// snprintf caps the label at 64 bytes with its terminating zero and cuts a longer one short; the
// rest of the buffer stays zeroed.
void WriteLabel(char* buffer, const char* label) {
    std::snprintf(buffer, 64, "%s", label);
}

}  // namespace

// The buffer is zeroed first on every path, so a null release leaves an empty label with
// OSVER_ERROR.
std::int32_t ClassifyKernelRelease(const char* release, char* buffer) {
    std::memset(buffer, 0, kVersionBufferSize);
    if (release == nullptr) {
        return OSVER_ERROR;
    }
    unsigned major = 0;
    unsigned minor = 0;
    int consumed = 0;
    // Only the leading "<major>.<minor>" is read: "5.15.0-91-generic" gives 5 and 15. "5" or "abc"
    // convert fewer than two numbers and give NOSUPPORTVERSION.
    if (std::sscanf(release, "%u.%u%n", &major, &minor, &consumed) != 2 || consumed == 0) {
        WriteLabel(buffer, "NOSUPPORTVERSION");
        return OSVER_NOSUPPORT;
    }
    // Majors 0 and 1 fall here too: "1.2" is too old, like "2.4.20".
    if (major < 2 || (major == 2 && minor < 6)) {
        WriteLabel(buffer, "Linux 2.4 or older");
        return OSVER_OLD;
    }
    if (major == 2) {
        WriteLabel(buffer, "Linux 2.6");
        return OSVER_XP;
    }
    // Every release from 3.0 up, such as "6.1", is current generation, labelled with both numbers.
    char label[64];
    std::snprintf(label, sizeof label, "Linux %u.%u", major, minor);
    WriteLabel(buffer, label);
    return OSVER_VISTA;
}

// NT 6 and every later major version, 10.0 included, is labelled Windows Vista with OSVER_VISTA.
// NT 5.0, other Windows 95 family numbers and unknown platform identifiers end as
// NOSUPPORTVERSION.
std::int32_t ClassifyWindowsVersion(const WindowsVersion& version, char* buffer) {
    std::memset(buffer, 0, kVersionBufferSize);
    const std::uint32_t major = version.major;
    const std::uint32_t minor = version.minor;
    switch (version.platformId) {
    case 0:   // Win32s
        WriteLabel(buffer, "Windows 31");
        return OSVER_OLD;
    case 1:   // the Windows 95 family
        if (major == 4 && minor == 0) {
            // A 'C' as the second character of the service-pack text marks OSR2.
            WriteLabel(buffer, version.servicePackSecond == 'C' ? "Windows 95 OSR2" : "Windows 95");
            return OSVER_OLD;
        }
        if (major == 4 && minor == 10) {
            WriteLabel(buffer, "Windows 98");
            return OSVER_OLD;
        }
        if (major == 4 && minor == 90) {
            WriteLabel(buffer, "Windows Me");
            return OSVER_OLD;
        }
        break;
    case 2:   // Windows NT
        if (major <= 3) {
            WriteLabel(buffer, "Windows NT 3.5");
            return OSVER_OLD;
        }
        if (major == 4) {
            WriteLabel(buffer, "Windows NT 4");
            return OSVER_OLD;
        }
        if (major == 5) {
            if (minor == 1 || minor == 2) {
                WriteLabel(buffer, "Windows XP");
                return OSVER_XP;
            }
            break;
        }
        WriteLabel(buffer, "Windows Vista");
        return OSVER_VISTA;
    default:
        break;
    }
    WriteLabel(buffer, "NOSUPPORTVERSION");
    return OSVER_NOSUPPORT;
}

}  // namespace kelvaro::platform
