/*
 * Serialises a patch image: a 53-byte header, one 18-byte entry per revised table, then a piece
 * block for each entry that has one, in entry order. PieceOffsetOf walks the entries in that same
 * order and sizes each block, so the absolute offsets written into the entries land on the blocks
 * Build emits. The optional overrides replace written values without changing any sizes. MakePatch
 * fills a PatchBuilder by comparing each table of a revised font with the same-tag table of the
 * installed font.
 */
#include "tests/support/PatchBuilder.h"

#include <algorithm>
#include <fstream>

namespace kelvaro::testsupport {
namespace {

// A block holds two 4-byte counts, 12 bytes per old piece, and 8 bytes plus data per new piece.
// One old piece and one 5-byte new piece give 8 + 12 + 13 = 33. Count and length overrides are not
// consulted, because they change only written values.
std::size_t BlockSize(const PieceBlock& block) {
    std::size_t size = 8 + 12 * block.oldPieces.size();
    for (const auto& piece : block.newPieces) size += 8 + piece.data.size();
    return size;
}

void Append32(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 24));
    b.push_back(static_cast<std::uint8_t>(v >> 16));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

// Entries without a block, and indices past the end, yield 0. With two entries whose first has the
// 33-byte block above, that block starts at 53 + 36 = 89 and the next one at 122.
std::uint32_t PatchBuilder::PieceOffsetOf(std::size_t k) const {
    if (k >= entries.size() || !entries[k].pieces) return 0;
    std::size_t offset = 53 + 18 * entries.size();
    for (std::size_t i = 0; i < k; ++i) {
        if (entries[i].pieces) offset += BlockSize(*entries[i].pieces);
    }
    return static_cast<std::uint32_t>(offset);
}

// The header holds 4 magic bytes, 32 name bytes (zero-padded or cut), the revision, the new font
// length, a one-byte entry count and two reserved words. That is 53 bytes in all, the base
// PieceOffsetOf starts from.
Bytes PatchBuilder::Build() const {
    Bytes out;
    for (std::size_t i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(i < magic.size() ? magic[i] : 0));
    }
    for (std::size_t i = 0; i < 32; ++i) {
        out.push_back(static_cast<std::uint8_t>(i < fontName.size() ? fontName[i] : 0));
    }
    Append32(out, fontRevision);
    Append32(out, newFontLength);
    // Without an override, a list of more than 255 entries has its count cut to the low eight
    // bits.
    out.push_back(entryCountOverride ? *entryCountOverride
                                     : static_cast<std::uint8_t>(entries.size()));
    Append32(out, reserved1);
    Append32(out, reserved2);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const PatchEntry& e = entries[k];
        for (std::size_t i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(i < e.tag.size() ? e.tag[i] : ' '));
        }
        out.push_back(e.index);
        out.push_back(e.offsetRank);
        Append32(out, e.pieceOffsetOverride ? *e.pieceOffsetOverride : PieceOffsetOf(k));
        Append32(out, e.newLength);
        Append32(out, e.newOffset);
    }
    // Blocks are written in entry order, skipping entries without one, which is the same order
    // PieceOffsetOf sums in.
    for (const auto& e : entries) {
        if (!e.pieces) continue;
        const PieceBlock& block = *e.pieces;
        Append32(out, block.oldCountOverride
                          ? *block.oldCountOverride
                          : static_cast<std::uint32_t>(block.oldPieces.size()));
        for (const auto& piece : block.oldPieces) {
            Append32(out, piece.srcOffset);
            Append32(out, piece.length);
            Append32(out, piece.dstOffset);
        }
        Append32(out, block.newCountOverride
                          ? *block.newCountOverride
                          : static_cast<std::uint32_t>(block.newPieces.size()));
        for (const auto& piece : block.newPieces) {
            Append32(out, piece.dstOffset);
            Append32(out, piece.lengthOverride ? *piece.lengthOverride
                                               : static_cast<std::uint32_t>(piece.data.size()));
            out.insert(out.end(), piece.data.begin(), piece.data.end());
        }
    }
    return out;
}

bool PatchBuilder::WriteTo(const std::string& path) const {
    const Bytes patch = Build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(patch.data()),
              static_cast<std::streamsize>(patch.size()));
    return static_cast<bool>(out);
}

// If either image has an unreadable directory, the patch keeps its header fields but gets no
// entries.
PatchBuilder MakePatch(std::span<const std::uint8_t> installed,
                       std::span<const std::uint8_t> revised, const std::string& fontName,
                       std::uint32_t fontRevision, std::size_t minRun) {
    PatchBuilder patch;
    patch.fontName = fontName;
    patch.fontRevision = fontRevision;
    patch.newFontLength = static_cast<std::uint32_t>(revised.size());
    std::vector<DirectoryEntry> oldDir;
    std::vector<DirectoryEntry> newDir;
    if (!ReadDirectory(installed, oldDir) || !ReadDirectory(revised, newDir)) return patch;

    // Rank of each revised table by offset.
    std::vector<std::size_t> order(newDir.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort keeps directory order among equal offsets. For images from FontBuilder::Build,
    // offsets grow with directory position, so each rank equals its index.
    std::stable_sort(order.begin(), order.end(), [&newDir](std::size_t a, std::size_t b) {
        return newDir[a].offset < newDir[b].offset;
    });
    std::vector<std::uint8_t> rank(newDir.size());
    for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = static_cast<std::uint8_t>(r);

    for (std::size_t k = 0; k < newDir.size(); ++k) {
        const DirectoryEntry& n = newDir[k];
        PatchEntry entry;
        entry.tag = n.tag;
        entry.index = static_cast<std::uint8_t>(k);
        entry.offsetRank = rank[k];
        entry.newLength = n.length;
        entry.newOffset = n.offset;
        const Bytes after = ExtractTable(revised, n.tag);
        const Bytes before = ExtractTable(installed, n.tag);
        // An identical table gets an entry with no piece block, so Build writes 0 as its piece
        // offset. Tables present only in the installed image get no entry, since only the revised
        // directory is walked.
        if (before == after) {
            patch.entries.push_back(entry);
            continue;
        }
        PieceBlock block;
        const std::size_t common = std::min(before.size(), after.size());
        std::size_t i = 0;
        std::size_t newStart = 0;
        auto flushNew = [&](std::size_t end) {
            if (end > newStart) {
                NewPiece piece;
                piece.dstOffset = static_cast<std::uint32_t>(newStart);
                piece.data.assign(after.begin() + static_cast<std::ptrdiff_t>(newStart),
                                  after.begin() + static_cast<std::ptrdiff_t>(end));
                block.newPieces.push_back(std::move(piece));
            }
        };
        // Bytes are compared only at equal positions. Each run of equal bytes at least minRun long
        // becomes an old piece copied in place; everything else, including revised bytes past the
        // common length, is sent as new data. With minRun 4, before "AAAABBBB" and after
        // "AAAAXBBBYY" give the old piece (0, 4, 0) and one new piece at 4 carrying "XBBBYY",
        // because the run "BBB" is only 3 long.
        while (i < common) {
            std::size_t j = i;
            while (j < common && before[j] == after[j]) ++j;
            if (j - i >= minRun) {
                flushNew(i);
                block.oldPieces.push_back({static_cast<std::uint32_t>(i),
                                           static_cast<std::uint32_t>(j - i),
                                           static_cast<std::uint32_t>(i)});
                newStart = j;
            }
            // A mismatch moves on one byte. A short equal run is skipped whole, so its bytes stay
            // inside the pending new piece.
            i = (j == i) ? i + 1 : j;
        }
        // A table missing from the installed image has empty before bytes, so it becomes a single
        // new piece holding the whole revised table.
        flushNew(after.size());
        entry.pieces = std::move(block);
        patch.entries.push_back(std::move(entry));
    }
    return patch;
}

}  // namespace kelvaro::testsupport
