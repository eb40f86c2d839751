// Linux implementation of platform/Memory.h.
#include "platform/Memory.h"

#include <sys/mman.h>

#include <new>

namespace kelvaro::platform {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
std::size_t g_limit = 0;  // 0: no limit

}  // namespace

void ResizeLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
    buffer.clear();
    if (g_limit != 0 && size > g_limit) throw std::bad_alloc();
    if (size >= 2 * kLargePage) {
        buffer.reserve(size);
        // A hint for the whole large pages inside the new storage; the bytes are untouched yet.
        const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
        const std::uintptr_t last = (start + size) & ~(kLargePage - 1);
        if (last > first) {
            (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
    buffer.resize(size);
}

namespace testing {

void LimitLargeBuffers(std::size_t maxBytes) { g_limit = maxBytes; }

}  // namespace testing
}  // namespace kelvaro::platform
