/*
 * Builds a patch that turns one font image (OLD) into another (NEW), then proves it by running a
 * rebuild function on OLD with the patch. Make reads both table directories with ReadLayout and
 * requires the same tag set. It checks that NEW has the layout the engine writes, and takes the
 * patch header from OLD's head fontRevision and fifth name record. Each changed table is encoded
 * as copy ranges and literal runs. The result must match NEW everywhere except the bytes
 * CarriedOverBytes marks. Make resets every member first. Fail empties the patch and table
 * reports, so nothing partial is left after a refusal.
 */
#include "patch/PatchMaker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <utility>

#include "patch/FontRebuilder.h"
#include "patch/MakeSabunData.h"
#include "patch/MatchFinder.h"
#include "patch/OpenTypeManager.h"

namespace kelvaro {

namespace {

// Sizes of the sfnt offset table and of one directory entry, and the size of the name field in the
// patch header; kFifthRecord is a zero-based index, so 4 selects the fifth name record.
constexpr std::size_t kOffsetTableSize = 12;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::size_t kFontNameSize = 32;
constexpr std::size_t kFifthRecord = 4;

// Big-endian read; the caller keeps at + 1 inside b, because std::span indexing does not check
// bounds.
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at)
{
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}

// Rounds up to a multiple of 4, for example 13 to 16; 16 stays 16.
std::size_t RoundUp4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Bytes outside printable ASCII are written as \xHH so that an error message stays readable; a
// byte 0x09 becomes the four characters \x09.
std::string PrintableTag(std::span<const std::uint8_t, 4> raw)
{
    std::string text;
    for (std::uint8_t c : raw) {
        if (c >= 0x20 && c < 0x7F) {
            text.push_back(static_cast<char>(c));
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            text += "\\x";
            text.push_back(kHex[c >> 4]);
            text.push_back(kHex[c & 15]);
        }
    }
    return text;
}

struct TableEntry {
    std::array<std::uint8_t, 4> tag{};
    // Built from all four bytes, so trailing spaces and zero bytes stay part of the name and of
    // every comparison.
    std::string name;  // the four tag bytes as text
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::size_t entryOffset = 0;  // of the 16-byte directory entry in the file
};

// The table directory of a font image, every table checked to lie inside the image.
struct FontLayout {
    std::vector<TableEntry> tables;

    // Linear search returning the first match; ReadLayout refuses duplicate tags, so there is at
    // most one.
    const TableEntry* Find(const std::string& tag) const
    {
        for (const TableEntry& t : tables) {
            if (t.name == tag) {
                return &t;
            }
        }
        return nullptr;
    }
};

// The checks run in order: magic, image size below 4 GiB, offset table, directory, and then each
// entry. The first failure sets error and returns false, and layout may then hold the entries read
// so far.
bool ReadLayout(std::span<const std::uint8_t> font, const char* which, FontLayout& layout,
                std::string& error)
{
    const std::string label(which);
    if (font.size() < 4 || std::memcmp(font.data(), "OTTO", 4) != 0) {
        error = label + " is not a CFF OpenType font (it does not begin with \"OTTO\")";
        return false;
    }
    if (font.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = label + " is too large for a patch (4 GiB or more)";
        return false;
    }
    if (font.size() < kOffsetTableSize) {
        error = label + " is cut short inside its offset table";
        return false;
    }
    // numTables sits at bytes 4 and 5 of the offset table; with 10 tables the directory needs 12 +
    // 16 × 10 = 172 bytes.
    const std::size_t count = ReadU16(font, 4);
    if (kOffsetTableSize + kDirectoryEntrySize * count > font.size()) {
        error = label + " is cut short inside its table directory";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        TableEntry t;
        t.entryOffset = kOffsetTableSize + kDirectoryEntrySize * i;
        std::copy_n(font.begin() + static_cast<std::ptrdiff_t>(t.entryOffset), 4, t.tag.begin());
        t.name.assign(t.tag.begin(), t.tag.end());
        t.offset = ReadU32(font, t.entryOffset + 8);
        t.length = ReadU32(font, t.entryOffset + 12);
        if (!IsAcceptedTableTag(t.name.c_str())) {
            error = label + " has a table \"" + PrintableTag(t.tag) +
                    "\" that the engine does not accept";
            return false;
        }
        // Checked before the push, so a repeated tag is found among the entries already read.
        if (layout.Find(t.name) != nullptr) {
            error = label + " has two \"" + t.name + "\" tables";
            return false;
        }
        // Summed in 64 bits so that an offset of 0xFFFFFFF0 with a length of 0x20 cannot wrap
        // around and pass.
        if (std::uint64_t{t.offset} + t.length > font.size()) {
            error = label + "'s \"" + t.name + "\" table lies outside the file";
            return false;
        }
        layout.tables.push_back(std::move(t));
    }
    return true;
}

// The engine writes the revised font as the offset table, the directory and every table at its
// offset, zero-padded to a multiple of 4, with zeros everywhere else.
bool CheckRevisedLayout(std::span<const std::uint8_t> font, const FontLayout& layout,
                        std::string& error)
{
    // Half-open [start, end) byte ranges; the offset table and directory come first as [0,
    // directoryEnd).
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::size_t directoryEnd = kOffsetTableSize + kDirectoryEntrySize * layout.tables.size();
    spans.emplace_back(0, directoryEnd);
    for (const TableEntry& t : layout.tables) {
        if (t.offset % 4 != 0) {
            error = "NEW's \"" + t.name + "\" table does not start at a multiple of 4";
            return false;
        }
        const std::size_t end = std::size_t{t.offset} + t.length;
        const std::size_t paddedEnd = RoundUp4(end);
        // ReadLayout already keeps end within the file, but the padding may run past it: a table
        // ending at byte 1001 of a 1002-byte file needs bytes up to 1004.
        if (paddedEnd > font.size()) {
            error = "NEW's \"" + t.name + "\" table is not padded to a multiple of 4 within the file";
            return false;
        }
        for (std::size_t k = end; k < paddedEnd; ++k) {
            if (font[k] != 0) {
                error = "NEW's \"" + t.name + "\" table is not padded with zero bytes";
                return false;
            }
        }
        spans.emplace_back(t.offset, paddedEnd);
    }
    // An empty table takes no room, but every other span must begin at or after the end of
    // all the spans before it (not just the one next to it).
    std::sort(spans.begin(), spans.end());
    std::size_t coveredEnd = 0;
    for (const auto& [first, last] : spans) {
        // An empty table is a zero-width span and conflicts with nothing, even when its offset
        // lies inside another table.
        if (first == last) {
            continue;
        }
        if (first < coveredEnd) {
            error = "NEW's tables overlap each other or the table directory";
            return false;
        }
        coveredEnd = std::max(coveredEnd, last);
    }
    // The engine ends the revised font with its last table: nothing may follow it.
    if (font.size() > coveredEnd) {
        // For example, a 1000-byte file whose spans end at 996 reports 4 bytes.
        error = "NEW has " + std::to_string(font.size() - coveredEnd) +
                " bytes after the end of its last table";
        return false;
    }
    return true;
}

struct NameRecordView {
    std::uint16_t platformID = 0;
    std::uint16_t encodingID = 0;
    std::uint16_t languageID = 0;
    std::uint16_t nameID = 0;
    std::size_t stringOffset = 0;  // in the font file
    std::size_t length = 0;
};

// The records of a name table, each string checked to lie inside the table.
bool ReadNameRecords(std::span<const std::uint8_t> font, const TableEntry& name, const char* which,
                     std::vector<NameRecordView>& records, std::string& error)
{
    const std::string label(which);
    // subspan stays in range because ReadLayout kept offset + length inside the font.
    const std::span<const std::uint8_t> table = font.subspan(name.offset, name.length);
    if (table.size() < 6) {
        error = label + "'s \"name\" table is cut short";
        return false;
    }
    // Reads count at table byte 2 and stringOffset at byte 4; the format word at byte 0 is not
    // read.
    const std::size_t count = ReadU16(table, 2);
    const std::size_t storage = ReadU16(table, 4);
    if (6 + 12 * count > table.size()) {
        error = label + "'s \"name\" table is cut short inside its records";
        return false;
    }
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = 6 + 12 * r;
        NameRecordView rec;
        rec.platformID = ReadU16(table, at);
        rec.encodingID = ReadU16(table, at + 2);
        rec.languageID = ReadU16(table, at + 4);
        rec.nameID = ReadU16(table, at + 6);
        rec.length = ReadU16(table, at + 8);
        // String offsets are relative to the storage area: a storage offset of 66, a record offset
        // of 10 and a length of 20 need a table of at least 96 bytes.
        const std::size_t start = storage + ReadU16(table, at + 10);
        if (start + rec.length > table.size()) {
            error = label + "'s \"name\" table has a string outside the table";
            return false;
        }
        // Stored as a file offset so callers can subspan the whole font directly.
        rec.stringOffset = name.offset + start;
        records.push_back(rec);
    }
    return true;
}

// Offsets of the revised font whose bytes the engine takes from the installed font or derives
// from them: the name ID 13 strings, the name and head checksums and checkSumAdjustment.
std::vector<bool> CarriedOverBytes(std::size_t fontSize, const FontLayout& layout,
                                   const std::vector<NameRecordView>& newNames)
{
    // One flag per byte of NEW; mark clamps to fontSize, so a range past the end is cut short
    // rather than indexed out of bounds.
    std::vector<bool> mask(fontSize, false);
    auto mark = [&](std::size_t from, std::size_t count) {
        for (std::size_t k = from; k < from + count && k < fontSize; ++k) {
            mask[k] = true;
        }
    };
    for (const NameRecordView& rec : newNames) {
        if (rec.nameID == 13) {
            mark(rec.stringOffset, rec.length);
        }
    }
    if (const TableEntry* name = layout.Find("name")) {
        // Bytes 4 to 7 of a directory entry are the table checksum.
        mark(name->entryOffset + 4, 4);
    }
    if (const TableEntry* head = layout.Find("head")) {
        mark(head->entryOffset + 4, 4);
        // checkSumAdjustment is at byte 8 of the head table; with head at offset 0x100 the marked
        // bytes are 0x108 to 0x10B.
        mark(std::size_t{head->offset} + 8, 4);
    }
    return mask;
}

// Where byte k of the revised font lies, for a reader of an error message.
std::string DescribeOffset(std::size_t k, const FontLayout& layout)
{
    // The directory entries are tested before the tables, and the padding after a table counts as
    // part of that table.
    if (k < kOffsetTableSize) {
        return "in the offset table";
    }
    for (const TableEntry& t : layout.tables) {
        if (k >= t.entryOffset && k < t.entryOffset + kDirectoryEntrySize) {
            // For example, k = entryOffset + 9 falls in the offset field.
            const char* field = k - t.entryOffset < 4    ? "tag"
                                : k - t.entryOffset < 8  ? "checksum"
                                : k - t.entryOffset < 12 ? "offset"
                                                         : "length";
            return std::string("in the ") + field + " of the directory entry of \"" + t.name + "\"";
        }
    }
    for (const TableEntry& t : layout.tables) {
        if (k >= t.offset && k < RoundUp4(std::size_t{t.offset} + t.length)) {
            return "in the \"" + t.name + "\" table at offset " + std::to_string(k - t.offset);
        }
    }
    return "outside every table";
}

}  // namespace

CPatchMaker::CPatchMaker() : m_rebuild(RebuildFontInMemory) {}

CPatchMaker::CPatchMaker(FontRebuildFunction rebuild) : m_rebuild(std::move(rebuild)) {}

// Only the patch and table reports are cleared; m_fontName and m_fontRevision keep whatever Make
// had set before the failure.
bool CPatchMaker::Fail(std::string message)
{
    m_error = std::move(message);
    m_patch.clear();
    m_tables.clear();
    return false;
}

bool CPatchMaker::Make(std::span<const std::uint8_t> oldFont, std::span<const std::uint8_t> newFont)
{
    // Resetting up front means the getters never show results left from an earlier call.
    m_patch.clear();
    m_tables.clear();
    m_error.clear();
    m_fontName.clear();
    m_fontRevision = 0;

    FontLayout oldLayout;
    FontLayout newLayout;
    std::string error;
    // Short-circuit: OLD is read first, so when both fonts are bad only OLD's reason is reported.
    if (!ReadLayout(oldFont, "OLD", oldLayout, error) ||
        !ReadLayout(newFont, "NEW", newLayout, error)) {
        return Fail(error);
    }
    {
        std::vector<std::string> oldTags;
        std::vector<std::string> newTags;
        for (const TableEntry& t : oldLayout.tables) {
            oldTags.push_back(t.name);
        }
        for (const TableEntry& t : newLayout.tables) {
            newTags.push_back(t.name);
        }
        std::sort(oldTags.begin(), oldTags.end());
        std::sort(newTags.begin(), newTags.end());
        // The sorted lists act as sets because duplicates were refused. OLD {head, name, post}
        // against NEW {head, name, CFF } reports only in OLD: "post" and only in NEW: "CFF ".
        if (oldTags != newTags) {
            std::vector<std::string> onlyOld;
            std::vector<std::string> onlyNew;
            std::set_difference(oldTags.begin(), oldTags.end(), newTags.begin(), newTags.end(),
                                std::back_inserter(onlyOld));
            std::set_difference(newTags.begin(), newTags.end(), oldTags.begin(), oldTags.end(),
                                std::back_inserter(onlyNew));
            const auto list = [](const std::vector<std::string>& tags) {
                std::string text;
                for (const std::string& tag : tags) {
                    text += (text.empty() ? "\"" : ", \"") + tag + "\"";
                }
                return text.empty() ? std::string("none") : text;
            };
            return Fail("OLD and NEW do not have the same tables (only in OLD: " + list(onlyOld) +
                        "; only in NEW: " + list(onlyNew) + ")");
        }
    }
    // Only NEW has to match the engine's output layout; OLD may be laid out in any way ReadLayout
    // accepts.
    if (!CheckRevisedLayout(newFont, newLayout, error)) {
        return Fail(error);
    }

    // The header names the installed release: its head fontRevision and fifth name record.
    const TableEntry* oldHead = oldLayout.Find("head");
    const TableEntry* oldName = oldLayout.Find("name");
    const TableEntry* newName = newLayout.Find("name");
    if (oldHead == nullptr || oldName == nullptr || newName == nullptr) {
        return Fail("OLD has no \"head\" or no \"name\" table");
    }
    // fontRevision occupies head bytes 4 to 7, so at least 8 bytes are needed.
    if (oldHead->length < 8) {
        return Fail("OLD's \"head\" table is cut short");
    }
    m_fontRevision = ReadU32(oldFont, std::size_t{oldHead->offset} + 4);

    std::vector<NameRecordView> oldNames;
    std::vector<NameRecordView> newNames;
    if (!ReadNameRecords(oldFont, *oldName, "OLD", oldNames, error) ||
        !ReadNameRecords(newFont, *newName, "NEW", newNames, error)) {
        return Fail(error);
    }
    if (oldNames.size() <= kFifthRecord) {
        return Fail("OLD's \"name\" table has no fifth record to name the font by");
    }
    const NameRecordView& fifth = oldNames[kFifthRecord];
    const std::span<const std::uint8_t> fontName = oldFont.subspan(fifth.stringOffset, fifth.length);
    if (fontName.empty()) {
        return Fail("OLD's fifth name record is empty");
    }
    // The name goes into the zero-filled 32-byte header field at bytes 4 to 35, so a shorter name
    // is followed by zeros.
    if (fontName.size() > kFontNameSize) {
        return Fail("OLD's fifth name record is longer than 32 bytes");
    }
    // Platform IDs 0 and 3 hold two-byte text, so they are refused outright, as is a name
    // containing a zero byte.
    const bool twoByte = fifth.platformID == 0 || fifth.platformID == 3;
    if (twoByte || std::find(fontName.begin(), fontName.end(), 0) != fontName.end()) {
        return Fail("OLD's fifth name record is not a single-byte string");
    }
    m_fontName.assign(fontName.begin(), fontName.end());

    // The engine carries the installed copy's name ID 13 strings over and refuses a font that
    // lacks either record.
    const auto hasRecord = [&](std::uint16_t platform, std::uint16_t encoding, std::uint16_t language) {
        return std::any_of(oldNames.begin(), oldNames.end(), [&](const NameRecordView& r) {
            return r.platformID == platform && r.encodingID == encoding && r.languageID == language &&
                   r.nameID == 13;
        });
    };
    // These are the Macintosh Roman English and Windows Unicode BMP US English records as OpenType
    // defines them.
    if (!hasRecord(1, 0, 0) || !hasRecord(3, 1, 0x0409)) {
        return Fail("OLD lacks its Macintosh (1, 0, 0) or Windows (3, 1, 0x0409) name ID 13 record, "
                    "so the engine cannot revise it");
    }

    // Header and entry records, then one piece block per changed table.
    const std::size_t tableCount = newLayout.tables.size();
    // The buffer starts zeroed: the header, then one entry record per NEW table in NEW's directory
    // order, with piece blocks appended afterwards.
    std::vector<std::uint8_t> patch(kPatchHeaderSize + kPatchEntrySize * tableCount, 0);
    std::memcpy(patch.data(), "QOTP", 4);
    std::copy(fontName.begin(), fontName.end(), patch.begin() + 4);
    // The header holds the revision at byte 36, NEW's size at byte 40 (under 4 GiB per ReadLayout)
    // and the table count in the single byte 44.
    PutU32(patch, 36, m_fontRevision);
    PutU32(patch, 40, static_cast<std::uint32_t>(newFont.size()));
    patch[44] = static_cast<std::uint8_t>(tableCount);

    // The stable sort keeps equal offsets, such as those of empty tables, in directory order.
    // Offsets [500, 100, 300] give byOffset [1, 2, 0] and rank [2, 0, 1].
    std::vector<std::size_t> byOffset(tableCount);
    std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
    std::stable_sort(byOffset.begin(), byOffset.end(), [&](std::size_t a, std::size_t b) {
        return newLayout.tables[a].offset < newLayout.tables[b].offset;
    });
    std::vector<std::uint8_t> rank(tableCount, 0);
    for (std::size_t r = 0; r < tableCount; ++r) {
        rank[byOffset[r]] = static_cast<std::uint8_t>(r);
    }

    for (std::size_t i = 0; i < tableCount; ++i) {
        const TableEntry& nt = newLayout.tables[i];
        const TableEntry* ot = oldLayout.Find(nt.name);
        if (ot == nullptr) {
            return Fail("OLD and NEW do not have the same tables");
        }
        const std::span<const std::uint8_t> oldTable = oldFont.subspan(ot->offset, ot->length);
        const std::span<const std::uint8_t> newTable = newFont.subspan(nt.offset, nt.length);

        // An entry record holds the tag in bytes 0 to 3 and the directory index in byte 4. Then
        // come the offset rank (byte 5), piece offset (6 to 9), NEW length (10 to 13) and NEW
        // offset (14 to 17).
        const std::size_t record = kPatchHeaderSize + kPatchEntrySize * i;
        std::copy(nt.tag.begin(), nt.tag.end(), patch.begin() + static_cast<std::ptrdiff_t>(record));
        patch[record + 4] = static_cast<std::uint8_t>(i);
        patch[record + 5] = rank[i];
        PutU32(patch, record + 10, nt.length);
        PutU32(patch, record + 14, nt.offset);

        MadeTableReport report;
        report.tag = nt.name;
        report.newLength = nt.length;
        // std::ranges::equal also compares sizes, so a table that only grew or shrank counts as
        // changed.
        if (std::ranges::equal(oldTable, newTable)) {
            report.unchanged = true;
            report.copiedBytes = nt.length;
            m_tables.push_back(report);
            continue;  // piece offset 0
        }

        const TableDelta delta = ComputeTableDelta(oldTable, newTable);
        // Keeps the piece offset and every later offset within their 32-bit fields.
        if (patch.size() + delta.EncodedSize() > std::numeric_limits<std::uint32_t>::max()) {
            return Fail("the patch would be 4 GiB or larger");
        }
        // The piece offset is the block's position in the patch, taken before any of the block is
        // appended.
        PutU32(patch, record + 6, static_cast<std::uint32_t>(patch.size()));
        AppendU32(patch, static_cast<std::uint32_t>(delta.copies.size()));
        // Each copy is written as src, len, dst; each literal run as dst, len and then its bytes,
        // which are read from NEW's table at dst.
        for (const CopyRange& copy : delta.copies) {
            AppendU32(patch, copy.src);
            AppendU32(patch, copy.len);
            AppendU32(patch, copy.dst);
        }
        AppendU32(patch, static_cast<std::uint32_t>(delta.literals.size()));
        for (const LiteralRun& run : delta.literals) {
            AppendU32(patch, run.dst);
            AppendU32(patch, run.len);
            patch.insert(patch.end(), newTable.data() + run.dst,
                         newTable.data() + run.dst + run.len);
        }
        report.copiedBytes = delta.BytesFromOld();
        report.newBytes = delta.LiteralBytes();
        report.copies = delta.copies.size();
        report.runs = delta.literals.size();
        m_tables.push_back(report);
    }

    // The check: the engine's rebuild of OLD with this patch must give NEW, apart from the bytes
    // that the engine carries over from the installed font.
    std::vector<std::uint8_t> rebuilt;
    // The candidate patch is tested before it is stored in m_patch, so a refused patch is never
    // exposed.
    const std::int32_t status = m_rebuild(oldFont, patch, rebuilt);
    if (status != 0) {
        return Fail("the check failed: the engine could not apply the patch to OLD (status " +
                    std::to_string(status) + ")");
    }
    // Comparing sizes first keeps the byte loop below within rebuilt's range.
    if (rebuilt.size() != newFont.size()) {
        return Fail("the check failed: applying the patch to OLD gives " +
                    std::to_string(rebuilt.size()) + " bytes instead of NEW's " +
                    std::to_string(newFont.size()));
    }
    // Differences are tolerated only where the engine carries bytes over or derives them, as
    // marked from NEW's own layout and name records.
    const std::vector<bool> carried = CarriedOverBytes(newFont.size(), newLayout, newNames);
    for (std::size_t k = 0; k < newFont.size(); ++k) {
        if (rebuilt[k] != newFont[k] && !carried[k]) {
            return Fail("the check failed: applying the patch to OLD differs from NEW at byte " +
                        std::to_string(k) + " (" + DescribeOffset(k, newLayout) + ")");
        }
    }
    // Reached only when every byte outside the carried-over set matched.
    m_patch = std::move(patch);
    return true;
}

}  // namespace kelvaro
