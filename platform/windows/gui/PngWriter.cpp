/*
 * Builds a PNG file in memory from 8-bit RGB pixels without compressing them. The rows, each
 * prefixed with filter type 0, are packed into stored deflate blocks inside a zlib stream. That
 * stream goes into one IDAT chunk between IHDR and IEND, and each chunk ends with its CRC.
 */
#include "platform/windows/gui/PngWriter.h"

#include <algorithm>
#include <array>

namespace kelvaro::platform::wingui {

namespace {

// Built once on the first call and shared by every chunk. The table has one 32-bit entry per byte
// value, so each lookup advances the CRC by a whole byte.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Writes the length, type, data and CRC. The CRC covers the type and the data but not the length,
// which is why counting starts after the length is written.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i) {
        crc = CrcTable()[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
    }
    PutU32(out, crc ^ 0xFFFFFFFFu);
}

}  // namespace

// A 2x2 image needs exactly 12 bytes of rgb. 11 or 13 bytes give an empty result, as do sizes of 0
// or above 16384.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u) {
        return {};
    }
    // The raw image: each row begins with filter type 0.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3u;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // zlib stream of stored blocks.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    constexpr std::size_t kBlock = 65535;
    // A stored block carries at most 65535 bytes. For example, 100000 raw bytes become one block
    // of 65535 with the final flag clear, then one of 34465 with the flag set.
    for (std::size_t at = 0; at < raw.size() || raw.empty(); at += kBlock) {
        const std::size_t length = std::min(kBlock, raw.size() - at);
        const bool last = at + length >= raw.size();
        z.push_back(last ? 1 : 0);
        // The length goes little-endian, then its one's complement: 14 bytes give 0x0E 0x00 0xF1
        // 0xFF.
        z.push_back(static_cast<std::uint8_t>(length));
        z.push_back(static_cast<std::uint8_t>(length >> 8));
        z.push_back(static_cast<std::uint8_t>(~length));
        z.push_back(static_cast<std::uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (last) {
            break;
        }
    }
    // Adler-32 of the uncompressed bytes, stored big-endian after the last block as the zlib
    // trailer.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutU32(z, (b << 16) | a);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace kelvaro::platform::wingui
