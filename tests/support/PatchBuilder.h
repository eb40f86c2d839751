// Writes patch files for tests, benchmarks and the demo: valid ones made from a pair of fonts,
// and broken ones, with raw control of every field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/FontBuilder.h"

namespace kelvaro::testsupport {

struct OldPiece {
    std::uint32_t srcOffset = 0;
    std::uint32_t length = 0;
    std::uint32_t dstOffset = 0;
};

struct NewPiece {
    std::uint32_t dstOffset = 0;
    Bytes data;
    std::optional<std::uint32_t> lengthOverride;  // written instead of data.size()
};

struct PieceBlock {
    std::vector<OldPiece> oldPieces;
    std::vector<NewPiece> newPieces;
    std::optional<std::uint32_t> oldCountOverride;  // written instead of oldPieces.size()
    std::optional<std::uint32_t> newCountOverride;  // written instead of newPieces.size()
};

struct PatchEntry {
    std::string tag;  // the first four bytes are written (padded with blanks)
    std::uint8_t index = 0;
    std::uint8_t offsetRank = 0;
    std::optional<PieceBlock> pieces;  // none: piece offset 0 (table unchanged)
    std::optional<std::uint32_t> pieceOffsetOverride;  // written instead of the real offset
    std::uint32_t newLength = 0;
    std::uint32_t newOffset = 0;
};

class PatchBuilder {
public:
    std::string magic = "QOTP";  // first four bytes written
    std::string fontName;        // up to 32 bytes written, zero-filled
    std::uint32_t fontRevision = 0x00010000u;
    std::uint32_t newFontLength = 0;
    std::optional<std::uint8_t> entryCountOverride;  // written instead of entries.size()
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::vector<PatchEntry> entries;

    // Header (53 bytes), the entry records (18 bytes each), then the piece blocks in entry
    // order.
    Bytes Build() const;
    bool WriteTo(const std::string& path) const;

    // Offset at which entry k's piece block is written by Build (0 when it has none).
    std::uint32_t PieceOffsetOf(std::size_t k) const;
};

// A valid patch that turns the installed font into the revised one (both with the same set of
// tables). Tables with equal bytes get piece offset 0; a changed table is described by old
// pieces for every run of at least minRun equal bytes at the same position and new pieces for
// the rest. fontName and fontRevision of the header are given by the caller.
PatchBuilder MakePatch(std::span<const std::uint8_t> installed,
                       std::span<const std::uint8_t> revised, const std::string& fontName,
                       std::uint32_t fontRevision, std::size_t minRun = 16);

}  // namespace kelvaro::testsupport
