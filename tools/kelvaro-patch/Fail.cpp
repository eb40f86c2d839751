// The tool's one-line failure report.
#include <cstdarg>
#include <cstdio>

#include "tools/kelvaro-patch/Commands.h"

namespace kelvaro::tool {

// The status is returned unchanged, so callers can write return Fail(...) and use it as the exit
// status.
int Fail(int status, const char* format, ...) {
    std::fputs("kelvaro-patch: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return status;
}

}  // namespace kelvaro::tool
