// Finds how a revised table can be built from the installed table: which ranges to copy from
// the installed table and which bytes to carry as new data, chosen by what each costs in a
// patch file (12 bytes per copied range, 8 bytes plus the data per run of new bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvaro {

// Bytes of a patch file that one copied range and one run of new bytes cost besides the data.
inline constexpr std::size_t kCopyPieceCost = 12;
inline constexpr std::size_t kLiteralPieceCost = 8;

// One range of the installed table placed into the revised table.
struct CopyRange {
    std::uint32_t src = 0;  // offset in the installed table
    std::uint32_t len = 0;
    std::uint32_t dst = 0;  // offset in the revised table
};

// One run of new bytes: newTable[dst, dst + len).
struct LiteralRun {
    std::uint32_t dst = 0;
    std::uint32_t len = 0;
};

// How to build one revised table. Applied as the engine applies a piece block: a zero-filled
// buffer, then every copy, then every literal run on top. Copies are disjoint and so are runs,
// both in ascending destination order.
struct TableDelta {
    std::vector<CopyRange> copies;
    std::vector<LiteralRun> literals;

    std::uint64_t LiteralBytes() const;
    std::uint64_t CopiedBytes() const;
    // Bytes of the revised table that come from the installed table (copied and not covered
    // by a run of new bytes).
    std::uint64_t BytesFromOld() const;
    // Size of the table's piece block in a patch file (both counts included).
    std::uint64_t EncodedSize() const;
};

// Computes the delta that turns oldTable into newTable. Both tables must be shorter than 4 GiB.
// Bytes of newTable covered by neither a copy nor a run are zero in newTable.
TableDelta ComputeTableDelta(std::span<const std::uint8_t> oldTable,
                             std::span<const std::uint8_t> newTable);

// Builds the revised table from a delta exactly as the engine does (for checks and tests).
// False when a piece leaves either table.
bool ApplyTableDelta(std::span<const std::uint8_t> oldTable, std::span<const std::uint8_t> newTable,
                     const TableDelta& delta, std::size_t newLength,
                     std::vector<std::uint8_t>& result);

}  // namespace kelvaro
