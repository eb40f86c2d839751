/*
 * An independent model of the patch format and of what a rebuild must do, used by the fuzz targets
 * to judge the engine. ReadPatchView parses a patch's 53-byte header, its 18-byte entry records
 * and their piece blocks, checking only bounds. MustRefuse gives the first reason the rebuild has
 * to refuse a patch. CheckRebuild builds the font an accepted rebuild must produce and compares it
 * with the engine's output byte by byte. Offsets are added in 64 bits, so 32-bit fields near their
 * top cannot wrap a bounds check.
 */
#include "fuzz/RebuildCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace kelvaro::fuzz {
namespace {

constexpr std::uint32_t kWholeFontSum = 0xB1B0AFBAu;
// The header as read here: magic at 0 to 3, name at 4 to 35, revision at 36 to 39, revised length
// at 40 to 43 and entry count at 44.
constexpr std::size_t kPatchHeader = 53;
// A record as read here: tag at 0 to 3, index at 4, piece offset at 6 to 9, new length at 10 to 13
// and new offset at 14 to 17.
constexpr std::size_t kPatchRecord = 18;

std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
    // The bytes are promoted to int before the shift, so the high byte keeps its value.
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

void PutBe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

bool Inside(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}

// Rounds up to a multiple of 4: 0 stays 0, 5 becomes 8 and 8 stays 8.
std::uint64_t Pad4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// A printable byte is shown as itself. Any other byte is shown as \x followed by its value in
// decimal, so a tab gives "\x9".
std::string TagText(const std::array<std::uint8_t, 4>& tag) {
    std::string text;
    for (std::uint8_t c : tag) {
        if (c >= 0x20 && c < 0x7F) {
            text.push_back(static_cast<char>(c));
        } else {
            text += "\\x" + std::to_string(c);
        }
    }
    return "\"" + text + "\"";
}

bool TagIs(const std::array<std::uint8_t, 4>& tag, const char (&text)[5]) {
    return std::memcmp(tag.data(), text, 4) == 0;
}

struct PatchView {
    // Recorded but not required while reading; MustRefuse rejects a patch without it.
    bool magic = false;
    std::string fontName;  // up to its first zero byte
    std::uint32_t fontRevision = 0;
    std::uint32_t newFontLength = 0;
    std::vector<PatchEntryView> records;
};

// A count with its top bit set stands for no pieces.
std::uint32_t PieceCount(std::uint32_t stored) { return (stored & 0x80000000u) != 0 ? 0 : stored; }

// A piece block holds an old count, then 12 bytes per old piece (src, length, dst), then a new
// count, then each new piece as dst, length and data. The function returns false at the first
// field past the patch's end, and the pieces read before it stay in record.
bool ReadPieceBlock(std::span<const std::uint8_t> patch, PatchEntryView& record) {
    std::uint64_t at = record.pieceOffset;
    if (!Inside(patch.size(), at, 4)) return false;
    const std::uint32_t oldCount = PieceCount(Be32(patch, at));
    at += 4;
    // The product is taken in 64 bits, so a count near 2^31 cannot wrap the test.
    if (!Inside(patch.size(), at, std::uint64_t{oldCount} * 12)) return false;
    for (std::uint32_t k = 0; k < oldCount; ++k, at += 12) {
        record.oldPieces.push_back({Be32(patch, at), Be32(patch, at + 4), Be32(patch, at + 8)});
    }
    if (!Inside(patch.size(), at, 4)) return false;
    const std::uint32_t newCount = PieceCount(Be32(patch, at));
    at += 4;
    // New pieces vary in length, so each one is bounds-checked before it is read.
    for (std::uint32_t k = 0; k < newCount; ++k) {
        if (!Inside(patch.size(), at, 8)) return false;
        const std::uint32_t dst = Be32(patch, at);
        const std::uint32_t length = Be32(patch, at + 4);
        if (!Inside(patch.size(), at + 8, length)) return false;
        // The data views the patch's bytes, so the patch must outlive the record.
        record.newPieces.push_back({dst, patch.subspan(at + 8, length)});
        at += 8 + std::uint64_t{length};
    }
    return true;
}

bool ReadPatchView(std::span<const std::uint8_t> patch, PatchView& view) {
    if (patch.size() < kPatchHeader) return false;
    view.magic = std::memcmp(patch.data(), "QOTP", 4) == 0;
    const auto name = patch.subspan(4, 32);
    view.fontName.assign(name.begin(), std::find(name.begin(), name.end(), std::uint8_t{0}));
    view.fontRevision = Be32(patch, 36);
    view.newFontLength = Be32(patch, 40);
    // One byte, so a patch has at most 255 entries.
    const std::size_t count = patch[44];
    // The whole record table must fit: 3 entries need 53 + 54 = 107 bytes.
    if (!Inside(patch.size(), kPatchHeader, kPatchRecord * count)) return false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = kPatchHeader + kPatchRecord * k;
        PatchEntryView record;
        std::copy_n(patch.begin() + static_cast<std::ptrdiff_t>(at), 4, record.tag.begin());
        record.index = patch[at + 4];
        record.pieceOffset = Be32(patch, at + 6);
        record.newLength = Be32(patch, at + 10);
        record.newOffset = Be32(patch, at + 14);
        // A piece offset of 0 always passes this test and means the table is carried over
        // unchanged.
        if (record.pieceOffset >= patch.size()) return false;
        if (record.pieceOffset != 0 && !ReadPieceBlock(patch, record)) return false;
        view.records.push_back(std::move(record));
    }
    return true;
}

struct NameRecord {
    std::uint16_t platformId = 0;
    std::uint16_t encodingId = 0;
    std::uint16_t languageId = 0;
    std::uint16_t nameId = 0;
    std::size_t stringOffset = 0;  // in the font
    std::size_t length = 0;
    bool inside = false;  // the string lies inside the table
};

// The records of the name table; false when the header or a record lies outside the table.
bool ReadNameRecords(std::span<const std::uint8_t> font, const TableRecord& name,
                     std::vector<NameRecord>& records) {
    // The table needs at least its 6-byte header: format, record count and storage offset.
    if (!Inside(font.size(), name.offset, name.length) || name.length < 6) return false;
    const auto table = font.subspan(name.offset, name.length);
    const std::size_t count = Be16(table, 2);
    const std::size_t storage = Be16(table, 4);
    // Each record takes 12 bytes after the header.
    if (6 + 12 * count > table.size()) return false;
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = 6 + 12 * r;
        NameRecord record;
        record.platformId = Be16(table, at);
        record.encodingId = Be16(table, at + 2);
        record.languageId = Be16(table, at + 4);
        record.nameId = Be16(table, at + 6);
        record.length = Be16(table, at + 8);
        // Both parts are 16-bit, so start is at most 131070. A string past the table is marked
        // outside instead of being rejected.
        const std::size_t start = storage + Be16(table, at + 10);
        record.inside = Inside(table.size(), start, record.length);
        // The absolute offset in the font, so the bytes can be addressed without the table.
        record.stringOffset = name.offset + start;
        records.push_back(record);
    }
    return true;
}

// The installed copy's Macintosh and Windows name ID 13 strings, as the update captures them.
bool CaptureStrings(std::span<const std::uint8_t> font, const std::vector<TableRecord>& tables,
                    std::span<const std::uint8_t>& mac, std::span<const std::uint8_t>& win) {
    const TableRecord* name = FindTable(tables, "name");
    std::vector<NameRecord> records;
    if (name == nullptr || !ReadNameRecords(font, *name, records)) return false;
    bool haveMac = false;
    bool haveWin = false;
    for (const NameRecord& r : records) {
        // Within each platform, the first matching string that lies inside the table is taken. The
        // function fails unless both a Macintosh (1, 0, 0) and a Windows (3, 1, 0x0409) string are
        // found.
        if (r.nameId != 13 || !r.inside) continue;
        if (!haveMac && r.platformId == 1 && r.encodingId == 0 && r.languageId == 0) {
            mac = font.subspan(r.stringOffset, r.length);
            haveMac = true;
        } else if (!haveWin && r.platformId == 3 && r.encodingId == 1 && r.languageId == 0x0409) {
            win = font.subspan(r.stringOffset, r.length);
            haveWin = true;
        }
    }
    return haveMac && haveWin;
}

// Whether some head table holds the patch's fontRevision and some name table's fifth record
// the patch's font name (the update looks for both before it builds anything).
bool IsRelease(std::span<const std::uint8_t> font, const std::vector<TableRecord>& tables,
               const PatchView& patch) {
    bool revision = false;
    bool name = false;
    for (const TableRecord& t : tables) {
        // Tables outside the font are ignored. Any later head or name table can still satisfy the
        // check.
        if (!Inside(font.size(), t.offset, t.length)) continue;
        if (TagIs(t.tag, "head") && t.length >= 54) {
            revision = revision || Be32(font, t.offset + 4) == patch.fontRevision;
        }
        std::vector<NameRecord> records;
        if (TagIs(t.tag, "name") && ReadNameRecords(font, t, records) && records.size() >= 5 &&
            records[4].inside) {
            const auto fifth = font.subspan(records[4].stringOffset, records[4].length);
            const std::string text(fifth.begin(),
                                   std::find(fifth.begin(), fifth.end(), std::uint8_t{0}));
            name = name || (!text.empty() && text == patch.fontName);
        }
    }
    return revision && name;
}

// What the rebuild must refuse: a reason, or nothing when the patch may be applied.
std::optional<std::string> MustRefuse(const std::vector<TableRecord>& installedTables,
                                      std::span<const std::uint8_t> installed, bool patchRead,
                                      const PatchView& patch) {
    // The reasons are tested in order, and only the first one found is reported.
    if (!patchRead) return "the patch runs past its own end";
    if (!patch.magic) return "the patch lacks its magic";
    if (!IsRelease(installed, installedTables, patch)) {
        return "the installed font is not the release that the patch names";
    }
    // The revised directory has one entry per patch entry, so 3 entries end it at 12 + 48 = 60.
    const std::uint64_t directoryEnd = 12 + 16 * std::uint64_t{patch.records.size()};
    std::uint64_t tablesEnd = directoryEnd;
    for (const PatchEntryView& record : patch.records) {
        const TableRecord* table = nullptr;
        for (const TableRecord& t : installedTables) {
            if (t.tag == record.tag) {
                table = &t;
                break;
            }
        }
        if (table == nullptr) return "an entry names a table the font lacks";
        if (record.newOffset % 4 != 0) return "a revised table starts off a multiple of 4";
        const bool changed = record.pieceOffset != 0;
        // An entry without pieces keeps its installed length.
        const std::uint64_t length = changed ? record.newLength : table->length;
        // The furthest padded end of any table: a table at 200 of length 37 ends at 240.
        tablesEnd = std::max(tablesEnd, record.newOffset + Pad4(length));
        if (!Inside(installed.size(), table->offset, table->length)) {
            return "an entry names a table outside the installed font";
        }
        std::string why;
        if (!PiecesFit(record, table->length, why)) return why;
    }
    // The revised length must lie between the directory's end and the furthest padded table end,
    // both included.
    if (patch.newFontLength < directoryEnd) return "the revised length cuts into the directory";
    if (patch.newFontLength > tablesEnd) return "the revised length runs past the last table";
    return std::nullopt;
}

std::string At(const char* what, std::size_t offset) {
    return std::string(what) + " at byte " + std::to_string(offset);
}

}  // namespace

std::vector<std::uint8_t> ExpectedTableBytes(std::span<const std::uint8_t> installed,
                                             const TableRecord& table, const PatchEntryView& record) {
    const auto old = installed.subspan(table.offset, table.length);
    if (record.pieceOffset == 0) return {old.begin(), old.end()};
    // Sized to the padded length, because PiecesFit lets pieces write into the padding. With a new
    // length of 10, the pieces may write bytes 10 and 11; the resize below drops them.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Pad4(record.newLength)), 0);
    for (const OldPiece& piece : record.oldPieces) {
        if (piece.length == 0) continue;  // an empty table has no bytes to point at
        std::memmove(bytes.data() + piece.dst, old.data() + piece.src, piece.length);
    }
    // New pieces are copied after the old ones, so where they overlap the new bytes win.
    for (const NewPiece& piece : record.newPieces) {
        std::copy(piece.data.begin(), piece.data.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(piece.dst));
    }
    bytes.resize(record.newLength);
    return bytes;
}

bool PiecesFit(const PatchEntryView& record, std::uint32_t installedLength, std::string& why) {
    // An entry without pieces always fits. Reads are limited by the unpadded installed length and
    // writes by the padded revised length: with a new length of 10, an old piece with dst 8 and
    // length 4 fits.
    if (record.pieceOffset == 0) return true;
    const std::uint64_t room = Pad4(record.newLength);
    for (const OldPiece& piece : record.oldPieces) {
        if (std::uint64_t{piece.src} + piece.length > installedLength) {
            why = "an old piece reads past its installed table";
            return false;
        }
        if (std::uint64_t{piece.dst} + piece.length > room) {
            why = "an old piece writes past its revised table";
            return false;
        }
    }
    for (const NewPiece& piece : record.newPieces) {
        if (piece.dst + std::uint64_t{piece.data.size()} > room) {
            why = "a new piece writes past its revised table";
            return false;
        }
    }
    return true;
}

// Entries read before a failure are still handed back.
bool ReadPatchEntries(std::span<const std::uint8_t> patch, std::vector<PatchEntryView>& entries) {
    PatchView view;
    const bool read = ReadPatchView(patch, view);
    entries = std::move(view.records);
    return read;
}

bool ReadTableDirectory(std::span<const std::uint8_t> font, std::vector<TableRecord>& tables) {
    tables.clear();
    if (font.size() < 12) return false;
    // The table count is the 16-bit field at bytes 4 and 5. The signature is not checked here.
    const std::size_t count = Be16(font, 4);
    if (12 + 16 * count > font.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        TableRecord t;
        t.entryOffset = 12 + 16 * i;
        std::copy_n(font.begin() + static_cast<std::ptrdiff_t>(t.entryOffset), 4, t.tag.begin());
        t.checkSum = Be32(font, t.entryOffset + 4);
        t.offset = Be32(font, t.entryOffset + 8);
        t.length = Be32(font, t.entryOffset + 12);
        tables.push_back(t);
    }
    return true;
}

// Returns the first table with the tag.
const TableRecord* FindTable(const std::vector<TableRecord>& tables, const char (&tag)[5]) {
    for (const TableRecord& t : tables) {
        if (TagIs(t.tag, tag)) return &t;
    }
    return nullptr;
}

// Adds big-endian 32-bit words and pads a short last word with zeros, wrapping modulo 2^32. Bytes
// 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t TableSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (at + k < bytes.size() ? bytes[at + k] : 0u);
        }
        sum += word;
    }
    return sum;
}

void RenewChecksums(std::vector<std::uint8_t>& font) {
    std::vector<TableRecord> tables;
    if (!ReadTableDirectory(font, tables)) return;
    const TableRecord* head = nullptr;
    for (const TableRecord& t : tables) {
        if (TagIs(t.tag, "head") && t.length >= 12 && Inside(font.size(), t.offset, t.length) &&
            head == nullptr) {
            head = &t;
            // Zeroed first, so the whole-font sum taken at the end does not include the old
            // adjustment.
            PutBe32(font, t.offset + 8, 0);
        }
    }
    for (const TableRecord& t : tables) {
        if (!Inside(font.size(), t.offset, t.length)) continue;
        std::vector<std::uint8_t> bytes(font.begin() + t.offset, font.begin() + t.offset + t.length);
        if (TagIs(t.tag, "head") && t.length >= 12) std::fill_n(bytes.begin() + 8, 4, 0);
        // The directory checksums are written before the whole-font sum is taken, because they are
        // part of it.
        PutBe32(font, t.entryOffset + 4, TableSum(bytes));
    }
    // With the adjustment at zero, storing the constant minus the sum makes the whole font add up
    // to the constant.
    if (head != nullptr) PutBe32(font, head->offset + 8, kWholeFontSum - TableSum(font));
}

// Marks the bytes a rebuild may change from NEW: the checksum fields of the name and head
// directory entries, head's adjustment and every name ID 13 string inside its table. mark stops at
// the font's end, so fields outside the font are ignored.
std::vector<bool> CarriedBytes(std::span<const std::uint8_t> font) {
    std::vector<bool> carried(font.size(), false);
    const auto mark = [&](std::uint64_t from, std::uint64_t count) {
        for (std::uint64_t k = from; k < from + count && k < font.size(); ++k) carried[k] = true;
    };
    std::vector<TableRecord> tables;
    if (!ReadTableDirectory(font, tables)) return carried;
    if (const TableRecord* name = FindTable(tables, "name")) {
        mark(name->entryOffset + 4, 4);
        std::vector<NameRecord> records;
        ReadNameRecords(font, *name, records);
        for (const NameRecord& r : records) {
            if (r.nameId == 13 && r.inside) mark(r.stringOffset, r.length);
        }
    }
    if (const TableRecord* head = FindTable(tables, "head")) {
        mark(head->entryOffset + 4, 4);
        mark(std::uint64_t{head->offset} + 8, 4);
    }
    return carried;
}

std::string CheckRebuild(std::span<const std::uint8_t> installed, std::span<const std::uint8_t> patch,
                         std::int32_t status, std::span<const std::uint8_t> revised, bool& checked) {
    checked = false;
    std::vector<TableRecord> installedTables;
    PatchView view;
    const bool patchRead = ReadPatchView(patch, view);
    const bool fontRead = installed.size() >= 4 && std::memcmp(installed.data(), "OTTO", 4) == 0 &&
                          ReadTableDirectory(installed, installedTables);
    // A refusal passes whatever the inputs, as long as it hands out no bytes. Only an acceptance
    // is held to MustRefuse and to the model below.
    if (status != 0) {
        if (!revised.empty()) return "a refused rebuild handed out " + std::to_string(revised.size()) + " bytes";
        return {};
    }
    checked = true;
    if (!fontRead) return "a font without \"OTTO\" or whose directory runs past its end was accepted";
    if (const auto reason = MustRefuse(installedTables, installed, patchRead, view)) {
        return "accepted although " + *reason;
    }
    for (const TableRecord& t : installedTables) {
        if (!Inside(installed.size(), t.offset, t.length)) {
            return "accepted although the installed " + TagText(t.tag) + " table lies outside the font";
        }
    }
    std::span<const std::uint8_t> mac;
    std::span<const std::uint8_t> win;
    // The rebuild copies these strings from the installed font, so accepting a font without both
    // of them is a violation.
    if (!CaptureStrings(installed, installedTables, mac, win)) {
        return "accepted although the installed font lacks a name ID 13 string";
    }

    // The revised font: the patch's length, the installed offset table, one directory entry per
    // patch entry at its index with the installed table it names.
    if (revised.size() != view.newFontLength) {
        return "the revised font has " + std::to_string(revised.size()) + " bytes, the patch says " +
               std::to_string(view.newFontLength);
    }
    // The offset table is copied as it is, so the revised table count equals the installed one.
    if (!std::equal(installed.begin(), installed.begin() + 12, revised.begin())) {
        return "the revised offset table differs from the installed one";
    }
    if (view.records.size() != installedTables.size()) {
        return "accepted a patch with " + std::to_string(view.records.size()) + " entries for " +
               std::to_string(installedTables.size()) + " tables";
    }
    std::vector<TableRecord> revisedTables;
    if (!ReadTableDirectory(revised, revisedTables)) return "the revised directory runs past the end";
    std::vector<const PatchEntryView*> byIndex(revisedTables.size(), nullptr);
    for (const PatchEntryView& record : view.records) {
        // With as many records as tables and no index used twice, every slot of byIndex is filled,
        // so the lookup below always finds a record.
        if (record.index >= byIndex.size() || byIndex[record.index] != nullptr) {
            return "accepted a patch whose entry indexes are not each of 0 to N - 1 once";
        }
        byIndex[record.index] = &record;
    }
    // What the revised font must hold: the installed offset table, the directory, each table as
    // its entry describes it and zeros everywhere else ...
    std::vector<bool> named(installedTables.size(), false);
    std::vector<bool> covered(revised.size(), false);
    std::vector<std::uint8_t> expected(revised.size(), 0);
    // The directory bytes are taken from the output itself. They are checked field by field below,
    // and their checksums separately.
    std::copy_n(revised.begin(), 12 + 16 * revisedTables.size(), expected.begin());
    for (std::size_t k = 0; k < 12 + 16 * revisedTables.size(); ++k) covered[k] = true;
    for (std::size_t i = 0; i < revisedTables.size(); ++i) {
        const TableRecord& t = revisedTables[i];
        const PatchEntryView& record = *byIndex[i];
        std::size_t which = 0;
        while (installedTables[which].tag != record.tag) ++which;  // MustRefuse found it
        // Two entries with the same tag both resolve to the first installed table with that tag.
        if (named[which]) return "accepted a patch that names " + TagText(record.tag) + " twice";
        named[which] = true;
        const TableRecord& old = installedTables[which];
        const std::string label = "revised " + TagText(t.tag);
        if (t.tag != record.tag) return At("wrong tag in the directory entry", t.entryOffset);
        if (t.offset != record.newOffset) return label + " is not at the offset the patch gives";
        if (t.offset % 4 != 0) return label + " starts off a multiple of 4";
        if (!Inside(revised.size(), t.offset, t.length)) return label + " runs past the font's end";
        const std::uint64_t length = record.pieceOffset != 0 ? record.newLength : old.length;
        if (length != t.length) return label + " has another length than the patch gives";
        const std::vector<std::uint8_t> bytes = ExpectedTableBytes(installed, old, record);
        // ExpectedTableBytes is safe to call here because MustRefuse has checked that the table is
        // inside the font and that its pieces fit.
        std::copy(bytes.begin(), bytes.end(), expected.begin() + t.offset);
        const std::size_t paddedEnd =
            static_cast<std::size_t>(std::min<std::uint64_t>(t.offset + Pad4(t.length), revised.size()));
        for (std::size_t k = t.offset; k < paddedEnd; ++k) {
            if (covered[k]) return label + " overlaps another table or the directory";
            covered[k] = true;
        }
        // The directory checksum agrees with the bytes, head taken without its adjustment.
        std::vector<std::uint8_t> written(revised.begin() + t.offset,
                                          revised.begin() + t.offset + t.length);
        if (TagIs(t.tag, "head")) {
            if (written.size() < 12) return "accepted a revised head too short for its adjustment";
            std::fill_n(written.begin() + 8, 4, 0);
        }
        if (TableSum(written) != t.checkSum) return label + "'s directory checksum disagrees with its bytes";
    }
    std::uint64_t tablesEnd = 12 + 16 * std::uint64_t{revisedTables.size()};
    for (const TableRecord& t : revisedTables) tablesEnd = std::max(tablesEnd, t.offset + Pad4(t.length));
    // Nothing may follow the padding of the furthest table.
    if (revised.size() > tablesEnd) return "the revised font runs past its last table's padding";

    // ... then the installed copy's name ID 13 strings written, in record order, into every name
    // ID 13 record of the first name table as the patch made it: Macintosh for platform 1,
    // Windows for the others, cut at the record's length or followed by zeros ...
    std::vector<bool> serial(revised.size(), false);
    const TableRecord* name = FindTable(revisedTables, "name");
    std::vector<NameRecord> records;
    // The records are read from the expected bytes, so the string places come from the table the
    // patch describes, not from what the rebuild wrote.
    if (name == nullptr || !ReadNameRecords(expected, *name, records)) {
        return "accepted a revised font without a readable name table";
    }
    for (const NameRecord& r : records) {
        if (r.nameId != 13) continue;
        if (!r.inside) return "accepted a revised name ID 13 string outside its table";
        // A record of length 20 with a 15-byte Macintosh string expects those 15 bytes and then 5
        // zeros. A longer string is cut at 20.
        const auto source = r.platformId == 1 ? mac : win;
        for (std::size_t k = 0; k < r.length; ++k) {
            expected[r.stringOffset + k] = k < source.size() ? source[k] : 0;
            serial[r.stringOffset + k] = true;
        }
    }
    // ... and the checksums, which are checked on their own.
    const TableRecord* head = FindTable(revisedTables, "head");
    if (head == nullptr) return "accepted a revised font without head";
    // The adjustment and every directory checksum are copied from the output so that the byte
    // comparison skips them. They are checked per table above and as a whole below.
    std::copy_n(revised.begin() + head->offset + 8, 4, expected.begin() + head->offset + 8);
    for (const TableRecord& t : revisedTables) {
        const auto field = static_cast<std::ptrdiff_t>(t.entryOffset + 4);
        std::copy_n(revised.begin() + field, 4, expected.begin() + field);
    }
    // Only the first differing byte is reported. It is classed as a name string, a table body,
    // table padding, the directory, or a gap between tables.
    for (std::size_t k = 0; k < revised.size(); ++k) {
        if (revised[k] == expected[k]) continue;
        if (serial[k]) return At("a name ID 13 string is not the installed copy's", k);
        for (const TableRecord& t : revisedTables) {
            if (k >= t.offset && k < t.offset + std::uint64_t{t.length}) {
                return At(("revised " + TagText(t.tag) + " differs from what the patch gives").c_str(), k);
            }
            if (k >= t.offset && k < t.offset + Pad4(t.length)) {
                return At(("revised " + TagText(t.tag) + " has a padding byte that is not zero").c_str(), k);
            }
        }
        return At(covered[k] ? "the revised directory differs from what the patch gives"
                             : "a byte between tables is not zero",
                  k);
    }
    if (TableSum(revised) != kWholeFontSum) return "the whole-font checksum is not 0xB1B0AFBA";
    return {};
}

}  // namespace kelvaro::fuzz
