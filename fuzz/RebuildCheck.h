// An independent reading of the font and patch formats, used to judge what the engine's rebuild
// made of an installed font and a patch: what it had to refuse, and what a revised font it
// accepted must look like byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvaro::fuzz {

struct TableRecord {
    std::array<std::uint8_t, 4> tag{};
    std::uint32_t checkSum = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::size_t entryOffset = 0;  // of the 16-byte directory entry
};

// One entry of a patch file with its pieces.
struct OldPiece {
    std::uint32_t src = 0;
    std::uint32_t length = 0;
    std::uint32_t dst = 0;
};
struct NewPiece {
    std::uint32_t dst = 0;
    std::span<const std::uint8_t> data;  // inside the patch image
};
struct PatchEntryView {
    std::array<std::uint8_t, 4> tag{};
    std::uint8_t index = 0;
    std::uint32_t pieceOffset = 0;  // 0: the table is unchanged
    std::uint32_t newLength = 0;
    std::uint32_t newOffset = 0;
    std::vector<OldPiece> oldPieces;
    std::vector<NewPiece> newPieces;
};

// The entries of a patch image; false when the header, an entry record, a piece block or a new
// piece's data runs past the image's end (entries read so far are kept).
bool ReadPatchEntries(std::span<const std::uint8_t> patch, std::vector<PatchEntryView>& entries);

// True when every piece of the entry reads inside an installed table of installedLength bytes
// and writes inside the revised table rounded up to a multiple of 4; otherwise why says which
// does not.
bool PiecesFit(const PatchEntryView& entry, std::uint32_t installedLength, std::string& why);

// The offset table's table count and the directory; false when the directory does not fit the
// image. Tables are not checked against the image.
bool ReadTableDirectory(std::span<const std::uint8_t> font, std::vector<TableRecord>& tables);

// The first table tagged tag, or null.
const TableRecord* FindTable(const std::vector<TableRecord>& tables, const char (&tag)[5]);

// OpenType table checksum over length bytes (a short last word filled with zeros).
std::uint32_t TableSum(std::span<const std::uint8_t> bytes);

// The revised table an entry describes (the pieces must fit): the installed table's bytes for
// an unchanged table, otherwise zeros overwritten by the old pieces and then the new pieces, in
// file order, new length bytes long.
std::vector<std::uint8_t> ExpectedTableBytes(std::span<const std::uint8_t> installed,
                                             const TableRecord& table, const PatchEntryView& entry);

// Renews every table checksum (head taken with its checkSumAdjustment as zero) and the
// checkSumAdjustment of the first head table, for tables that lie inside the font.
void RenewChecksums(std::vector<std::uint8_t>& font);

// The bytes of a revised font that the engine takes from the installed copy or computes: the
// strings of every name ID 13 record of the first name table, the name and head directory
// checksums and head's checkSumAdjustment. One flag per byte.
std::vector<bool> CarriedBytes(std::span<const std::uint8_t> font);

// Judges RebuildFontInMemory(installed, patch) -> (status, revised). Returns a description of
// the first rule broken, or an empty string. checked is set when a revised font was examined.
std::string CheckRebuild(std::span<const std::uint8_t> installed, std::span<const std::uint8_t> patch,
                         std::int32_t status, std::span<const std::uint8_t> revised, bool& checked);

}  // namespace kelvaro::fuzz
