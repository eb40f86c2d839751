// Linux implementation of platform/Memory.h.
#include "platform/Memory.h"

#include <sys/mman.h>

namespace kelvaro::platform {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void ResizeLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
    buffer.clear();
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

}  // namespace kelvaro::platform
