// Large byte buffers (whole font images). Sized through here so that the system can back them
// with large pages, which makes filling a buffer of many megabytes much cheaper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaro::platform {

// Makes buffer size bytes long, every byte zero (any earlier contents are dropped).
void ResizeLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t size);

namespace testing {

// From now on ResizeLargeBuffer throws std::bad_alloc for more than maxBytes bytes, as a system
// without that much memory would; 0 lifts the limit.
void LimitLargeBuffers(std::size_t maxBytes);

}  // namespace testing

}  // namespace kelvaro::platform
