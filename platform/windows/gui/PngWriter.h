// A minimal PNG encoder for screenshots: 8-bit RGB, stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::platform::wingui {

// rgb holds width * height pixels, three bytes each, rows top to bottom. Returns the PNG file's
// bytes; empty when the sizes do not match the data.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace kelvaro::platform::wingui
