/*
 * Converts big-endian font fields to host values and back by reversing bytes, which is valid only
 * on little-endian hosts, as the static_assert enforces. It also computes 32-bit big-endian word
 * sums in the OpenType checksum style. CByteReader builds its bounds-checked reads on these same
 * helpers.
 */
#include "otf/ByteOrder.h"

#include <bit>
#include <cstring>

namespace kelvaro {

// Big-endian fields are turned into host values by reversing their bytes.
static_assert(std::endian::native == std::endian::little);

// Reverses at most 12 bytes, so a larger n is cut to 12. Copying through tmp first lets dst and
// src be the same field. E.g. big-endian bytes 00 01 become 01 00, which a little-endian host
// reads as 1.
void ReverseBytes(void* dst, const void* src, std::size_t n) {
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    if (n > 12) n = 12;
    std::uint8_t tmp[12];
    std::memcpy(tmp, s, n);  // dst and src may be the same field
    for (std::size_t k = 0; k < n; ++k) d[k] = tmp[n - 1 - k];
}

// Rounds up to a multiple of 4 using unsigned arithmetic, e.g. 5 gives 8 and 8 stays 8.
std::int32_t Align4(std::int32_t n) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(n) + 3u) & ~3u);
}

namespace {

inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

std::uint32_t SumWords(const std::uint8_t* p, std::size_t words) {
    std::uint32_t sum = 0;
    // The sum wraps modulo 2^32, as checksums require.
    for (std::size_t i = 0; i < words; ++i) sum += LoadBigEndian32(p + 4 * i);
    return sum;
}

// n must be 1 to 3. The tail is zero-filled on the right, so the bytes AB give 0xAB000000.
std::uint32_t TailWord(const std::uint8_t* p, std::size_t n) {
    std::uint8_t last[4] = {0, 0, 0, 0};
    std::memcpy(last, p, n);
    return LoadBigEndian32(last);
}

}  // namespace

// A null pointer or zero length gives 0. E.g. 6 bytes give one whole word plus the word formed
// from the 2 tail bytes and 2 zeros.
std::uint32_t CalcCheckSum(const std::uint8_t* pData, std::uint32_t dwLength) {
    if (pData == nullptr || dwLength == 0) return 0;
    const std::size_t whole = dwLength / 4;
    std::uint32_t sum = SumWords(pData, whole);
    if (const std::size_t tail = dwLength % 4; tail != 0) sum += TailWord(pData + 4 * whole, tail);
    return sum;
}

// Trailing 1 to 3 bytes are ignored, unlike SumAllWords, which zero-fills them.
std::uint32_t SumWholeWords(std::span<const std::uint8_t> data) {
    return SumWords(data.data(), data.size() / 4);
}

std::uint32_t SumAllWords(std::span<const std::uint8_t> data) {
    const std::size_t whole = data.size() / 4;
    std::uint32_t sum = SumWords(data.data(), whole);
    if (const std::size_t tail = data.size() % 4; tail != 0) {
        sum += TailWord(data.data() + 4 * whole, tail);
    }
    return sum;
}

// Each read fails without touching value when Has rejects the range.
bool CByteReader::U8(std::uint64_t offset, std::uint8_t& value) const {
    if (!Has(offset, 1)) return false;
    value = m_data[static_cast<std::size_t>(offset)];
    return true;
}

bool CByteReader::U16(std::uint64_t offset, std::uint16_t& value) const {
    if (!Has(offset, 2)) return false;
    ReverseBytes(&value, m_data.data() + offset, 2);
    return true;
}

bool CByteReader::U32(std::uint64_t offset, std::uint32_t& value) const {
    if (!Has(offset, 4)) return false;
    ReverseBytes(&value, m_data.data() + offset, 4);
    return true;
}

bool CByteReader::Bytes(std::uint64_t offset, std::uint64_t length,
                        std::span<const std::uint8_t>& out) const {
    // On failure out is emptied, unlike the scalar reads, which leave value as it was.
    if (!Has(offset, length)) {
        out = {};
        return false;
    }
    // Returns a view into the reader's data, so it stays valid only as long as that data does.
    out = m_data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    return true;
}

// Reversing host order gives big-endian bytes at dst, e.g. 0x1234 becomes 12 34.
void PutBigEndian16(std::uint8_t* dst, std::uint16_t value) { ReverseBytes(dst, &value, 2); }

void PutBigEndian32(std::uint8_t* dst, std::uint32_t value) { ReverseBytes(dst, &value, 4); }

}  // namespace kelvaro
