// Windows implementation of platform/Memory.h: the heap backs the buffer as it is; large pages
// need a privilege that an ordinary run does not hold, so none is asked for.
#include "platform/Memory.h"

#include <new>

namespace kelvaro::platform {
namespace {

std::size_t g_limit = 0;  // 0: no limit

}  // namespace

void ResizeLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
    buffer.clear();
    if (g_limit != 0 && size > g_limit) throw std::bad_alloc();
    buffer.resize(size);
}

namespace testing {

void LimitLargeBuffers(std::size_t maxBytes) { g_limit = maxBytes; }

}  // namespace testing

}  // namespace kelvaro::platform
