// Windows implementation of platform/Memory.h: the heap backs the buffer as it is; large pages
// need a privilege that an ordinary run does not hold, so none is asked for.
#include "platform/Memory.h"

namespace kelvaro::platform {

void ResizeLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
    buffer.clear();
    buffer.resize(size);
}

}  // namespace kelvaro::platform
