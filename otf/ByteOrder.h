// Byte order, alignment and checksums shared by the font model and the patch engine, and the
// bounds-checked reader through which every byte of a font or patch image is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

// Copies n bytes from src to dst in reversed order (n from 1 to 12).
void ReverseBytes(void* dst, const void* src, std::size_t n);

// Smallest multiple of 4 not below n (n >= 0).
std::int32_t Align4(std::int32_t n);

// OpenType table checksum: the sum of the big-endian 32-bit words covering length bytes,
// bytes at or beyond length counting as zero.
std::uint32_t CalcCheckSum(const std::uint8_t* pData, std::uint32_t dwLength);

// Sum of (length / 4) whole big-endian words; a shorter tail is not counted.
std::uint32_t SumWholeWords(std::span<const std::uint8_t> data);

// Sum of big-endian words over all bytes, a short tail padded with zeros on the right.
std::uint32_t SumAllWords(std::span<const std::uint8_t> data);

// Reads big-endian values from an image; every read is checked against the image's end.
class CByteReader {
public:
    CByteReader() = default;
    explicit CByteReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t Size() const { return m_data.size(); }
    // True when [offset, offset + length) lies within the image (no overflow).
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= m_data.size() && length <= m_data.size() - offset;
    }
    bool U8(std::uint64_t offset, std::uint8_t& value) const;
    bool U16(std::uint64_t offset, std::uint16_t& value) const;
    bool U32(std::uint64_t offset, std::uint32_t& value) const;
    // The bytes [offset, offset + length); empty span and false when outside.
    bool Bytes(std::uint64_t offset, std::uint64_t length, std::span<const std::uint8_t>& out) const;

private:
    std::span<const std::uint8_t> m_data;
};

// Writes a host value as a big-endian field.
void PutBigEndian16(std::uint8_t* dst, std::uint16_t value);
void PutBigEndian32(std::uint8_t* dst, std::uint32_t value);

}  // namespace kelvaro
