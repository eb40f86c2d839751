/*
 * Tests CPatchMaker, which takes the bytes of an installed CFF OpenType font and of its revision
 * and builds a patch that RebuildFontInMemory turns back into the revision. Fonts come from
 * FontBuilder, starting from BaseFont. Round-trip cases revise tables and compare the rebuilt
 * image byte for byte. Other tests read the patch's header and per-table entries, show that the
 * name ID 13 strings of the installed copy are carried over, inject a faulty rebuilder to show
 * that a failed self-check yields no patch, and list inputs the maker must refuse with a one-line
 * reason. After a failed Make, GetPatch is empty and GetError holds the reason; after a successful
 * one, GetPatch, GetTables and GetFontName describe the result.
 */
#include "patch/PatchMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "patch/FontRebuilder.h"
#include "tests/support/FontBuilder.h"

namespace kelvaro {
namespace {

using testsupport::Bytes;
using testsupport::DirectoryEntry;
using testsupport::FontBuilder;
using testsupport::GetU32;
using testsupport::Latin;
using testsupport::MakeFillerTable;
using testsupport::NameRecord;
using testsupport::PutU32;
using testsupport::ReadDirectory;

// As read below, the header holds the magic at 0, a 32-byte font name at 4, the installed release
// at 36, NEW's size at 40 and the table count at 44, and the entries start at byte 53.
constexpr std::size_t kHeaderSize = 53;
// Each entry holds a tag, a directory index, a rank by offset, a piece offset, a length and an
// offset: 4 + 1 + 1 + 4 + 4 + 4 = 18 bytes.
constexpr std::size_t kEntrySize = 18;

// Name records whose every Windows name ID 13 record holds the same string, so that the engine's
// carry-over of the installed copy's strings leaves a font as it is.
std::vector<NameRecord> ConsistentNameRecords(const std::string& mac13, const std::string& win13)
{
    std::vector<NameRecord> records = FontBuilder::DefaultNameRecords("QnVeltoriStd-DB", mac13, win13);
    // Every Windows (platform 3) name ID 13 record is rewritten as the UTF-16BE form of win13,
    // whatever its language.
    for (NameRecord& r : records) {
        if (r.nameID == 13 && r.platformID == 3) {
            r.bytes = testsupport::Utf16Be(win13);
        }
    }
    return records;
}

FontBuilder BaseFont()
{
    FontBuilder font;
    // Revision 0x00010000, a 64 KiB CFF table and a 2001-byte GSUB, which needs three bytes of
    // padding.
    font.NameRecords(ConsistentNameRecords("Licensed to: Mac 0001", "Licensed to: Windows 0001"));
    font.FontRevision(0x00010000u).CffSize(64 * 1024, 5).Table("GSUB", MakeFillerTable("GSUB", 2001, 2));
    return font;
}

Bytes Rebuild(const Bytes& oldFont, const Bytes& patch)
{
    Bytes revised;
    // A non-zero status is recorded as a failure, but the output is still returned for the
    // caller's comparisons.
    EXPECT_EQ(RebuildFontInMemory(oldFont, patch, revised), 0);
    return revised;
}

// The table arrives by value, so the edit changes a copy and the installed font keeps its bytes.
Bytes Edited(Bytes table, const std::function<void(Bytes&)>& edit)
{
    edit(table);
    return table;
}

struct RoundTripCase {
    std::string name;
    std::function<FontBuilder(const FontBuilder& installed)> revise;
};

std::vector<RoundTripCase> RoundTripCases()
{
    // cffOf is captured by copy in each of the lambdas below that use it.
    const auto cffOf = [](const FontBuilder& f) { return f.TableBytes("CFF "); };
    return {
        {"Unchanged", [](const FontBuilder& f) { return f; }},
        {"CffGrown",
         [=](const FontBuilder& f) {
             FontBuilder r = f;
             r.Table("CFF ", Edited(cffOf(f), [](Bytes& t) {
                          const Bytes more = MakeFillerTable("more", 3001, 9);
                          t.insert(t.begin() + 20000, more.begin(), more.end());
                      }));
             return r;
         }},
        {"CffShrunk",
         [=](const FontBuilder& f) {
             FontBuilder r = f;
             r.Table("CFF ", Edited(cffOf(f), [](Bytes& t) {
                          // Removes 5003 bytes starting at offset 100.
                          t.erase(t.begin() + 100, t.begin() + 5103);
                      }));
             return r;
         }},
        {"CffShiftedByAFewBytes",
         [=](const FontBuilder& f) {
             FontBuilder r = f;
             r.Table("CFF ", Edited(cffOf(f), [](Bytes& t) { t.insert(t.begin() + 10, {7, 7, 7}); }));
             return r;
         }},
        {"CffEditedInManyPlaces",
         [=](const FontBuilder& f) {
             FontBuilder r = f;
             r.Table("CFF ", Edited(cffOf(f), [](Bytes& t) {
                          // Flips two bytes, three apart, every 313 bytes from offset 7, giving
                          // many small differences in one table.
                          for (std::size_t at = 7; at + 4 < t.size(); at += 313) {
                              t[at] ^= 0x11;
                              t[at + 3] ^= 0x22;
                          }
                      }));
             return r;
         }},
        {"CffRewrittenEntirely",
         [](const FontBuilder& f) {
             FontBuilder r = f;
             // A filler of 70 KiB + 3 bytes, a length that is not a multiple of 4.
             r.Table("CFF ", MakeFillerTable("CFF ", 70 * 1024 + 3, 77));
             return r;
         }},
        {"SeveralTablesAndTheRevisionChanged",
         [=](const FontBuilder& f) {
             FontBuilder r = f;
             r.FontRevision(0x00011000u);
             // GSUB grows by six bytes, cmap is halved and CFF loses one byte, while the revision
             // changes too.
             r.Table("GSUB", Edited(f.TableBytes("GSUB"), [](Bytes& t) { t.resize(t.size() + 6, 0x41); }));
             r.Table("cmap", Edited(f.TableBytes("cmap"), [](Bytes& t) { t.resize(t.size() / 2); }));
             r.Table("CFF ", Edited(cffOf(f), [](Bytes& t) { t.erase(t.begin() + 1, t.begin() + 2); }));
             return r;
         }},
        {"DirectoryInAnotherOrder",
         [=](const FontBuilder& f) {
             // Reverses the directory order, gives every table but head and name again in that
             // order, and flips one CFF byte so CFF differs from the installed copy.
             std::vector<std::string> tags = f.DirectoryTags();
             std::reverse(tags.begin(), tags.end());
             FontBuilder r = f;
             r.Tags(tags);
             for (const std::string& tag : tags) {
                 if (tag != "head" && tag != "name") {
                     r.Table(tag, f.TableBytes(tag));
                 }
             }
             r.Table("CFF ", Edited(cffOf(f), [](Bytes& t) { t[500] ^= 1; }));
             return r;
         }},
    };
}

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class PatchRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PatchRoundTripTest, ApplyingThePatchToOldGivesNew)
{
    const FontBuilder installed = BaseFont();
    const Bytes oldFont = installed.Build();
    const Bytes newFont = GetParam().revise(installed).Build();
    CPatchMaker maker;
    ASSERT_TRUE(maker.Make(oldFont, newFont)) << maker.GetError();
    const Bytes rebuilt = Rebuild(oldFont, maker.GetPatch());
    // Sizes are compared first so that mismatch cannot read past the end of newFont.
    ASSERT_EQ(rebuilt.size(), newFont.size());
    const auto diff = std::mismatch(rebuilt.begin(), rebuilt.end(), newFont.begin());
    // The first differing position is reported as a byte offset.
    EXPECT_EQ(diff.first, rebuilt.end()) << "first difference at byte " << (diff.first - rebuilt.begin());
}

INSTANTIATE_TEST_SUITE_P(Pairs, PatchRoundTripTest, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& param) { return param.param.name; });

TEST(PatchMakerTest, HeaderAndEntriesDescribeOldAndNew)
{
    const FontBuilder installed = BaseFont();
    FontBuilder revised = installed;
    // Only the revision and one CFF byte change, so head and CFF are the only tables that differ.
    revised.FontRevision(0x00020000u);
    Bytes cff = installed.TableBytes("CFF ");
    cff[1000] ^= 0xFF;
    revised.Table("CFF ", cff);
    const Bytes oldFont = installed.Build();
    const Bytes newFont = revised.Build();

    CPatchMaker maker;
    ASSERT_TRUE(maker.Make(oldFont, newFont)) << maker.GetError();
    const Bytes& patch = maker.GetPatch();
    ASSERT_GE(patch.size(), kHeaderSize);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 4), "QOTP");
    const std::string name(patch.begin() + 4, patch.begin() + 36);
    // "QnVeltoriStd-DB" is 15 bytes, filled with 17 zeros to the 32-byte field.
    EXPECT_EQ(name, std::string("QnVeltoriStd-DB") + std::string(17, '\0'));
    EXPECT_EQ(GetU32(patch, 36), 0x00010000u);  // the installed release
    EXPECT_EQ(GetU32(patch, 40), newFont.size());

    std::vector<DirectoryEntry> directory;
    ASSERT_TRUE(ReadDirectory(newFont, directory));
    // The count is a single byte equal to the number of NEW's directory entries.
    ASSERT_EQ(patch[44], directory.size());
    std::vector<std::uint32_t> offsets;
    for (const DirectoryEntry& e : directory) {
        offsets.push_back(e.offset);
    }
    // After sorting, a table's position among NEW's offsets is its rank in file order.
    std::sort(offsets.begin(), offsets.end());
    for (std::size_t i = 0; i < directory.size(); ++i) {
        // Entries follow NEW's directory order, not file order.
        const std::size_t at = kHeaderSize + kEntrySize * i;
        SCOPED_TRACE(directory[i].tag);
        EXPECT_EQ(std::string(patch.begin() + static_cast<std::ptrdiff_t>(at),
                              patch.begin() + static_cast<std::ptrdiff_t>(at + 4)),
                  directory[i].tag);
        EXPECT_EQ(patch[at + 4], i);
        const auto rank = std::find(offsets.begin(), offsets.end(), directory[i].offset) - offsets.begin();
        EXPECT_EQ(patch[at + 5], rank);
        const std::uint32_t pieceOffset = GetU32(patch, at + 6);
        const bool changed = directory[i].tag == "CFF " || directory[i].tag == "head";
        // A changed table's piece lies after all entries and inside the patch, while an unchanged
        // table has offset 0.
        if (changed) {
            EXPECT_GE(pieceOffset, kHeaderSize + kEntrySize * directory.size());
            EXPECT_LT(pieceOffset, patch.size());
        } else {
            EXPECT_EQ(pieceOffset, 0u);
        }
        EXPECT_EQ(GetU32(patch, at + 10), directory[i].length);
        EXPECT_EQ(GetU32(patch, at + 14), directory[i].offset);
    }
    // One flipped byte in 64 KB: a copy, and a run for the byte, not the table.
    EXPECT_LT(patch.size(), 600u);
    // In the reports, CFF has exactly one new byte and every other byte copied, and head is the
    // only other changed table.
    for (const MadeTableReport& t : maker.GetTables()) {
        if (t.tag == "CFF ") {
            EXPECT_FALSE(t.unchanged);
            EXPECT_EQ(t.newBytes, 1u);
            EXPECT_EQ(t.copiedBytes, t.newLength - 1u);
        } else {
            EXPECT_EQ(t.unchanged, t.tag != "head") << t.tag;
        }
    }
}

TEST(PatchMakerTest, NameId13OfTheInstalledCopyIsCarriedOver)
{
    FontBuilder installed = BaseFont();
    FontBuilder revised = installed;
    // The licensee strings change but keep their lengths, so the rebuilt font matches NEW in size
    // yet differs in its name table.
    revised.NameRecords(ConsistentNameRecords("Licensed to: Mac 9999", "Licensed to: Windows 9999"));
    revised.Table("GSUB", MakeFillerTable("GSUB", 1500, 4));
    const Bytes oldFont = installed.Build();
    const Bytes newFont = revised.Build();

    CPatchMaker maker;
    ASSERT_TRUE(maker.Make(oldFont, newFont)) << maker.GetError();
    const Bytes rebuilt = Rebuild(oldFont, maker.GetPatch());
    ASSERT_EQ(rebuilt.size(), newFont.size());
    EXPECT_NE(rebuilt, newFont);
    EXPECT_EQ(testsupport::ExtractTable(rebuilt, "GSUB"), testsupport::ExtractTable(newFont, "GSUB"));
    // The rebuilt name table is the installed one, while GSUB takes NEW's bytes.
    EXPECT_EQ(testsupport::ExtractTable(rebuilt, "name"), testsupport::ExtractTable(oldFont, "name"));
}

TEST(PatchMakerTest, APatchThatDoesNotRebuildNewIsNeverHandedOut)
{
    const FontBuilder installed = BaseFont();
    FontBuilder revised = installed;
    revised.Table("GSUB", MakeFillerTable("GSUB", 1500, 4));
    const Bytes oldFont = installed.Build();
    const Bytes newFont = revised.Build();

    struct Fault {
        std::string name;
        // Each fault wraps or replaces RebuildFontInMemory, which the maker uses to check its own
        // patch before handing it out.
        std::function<std::int32_t(std::span<const std::uint8_t>, std::span<const std::uint8_t>, Bytes&)> rebuild;
        std::string message;
    };
    const std::vector<Fault> faults = {
        {"one byte wrong",
         [](std::span<const std::uint8_t> o, std::span<const std::uint8_t> p, Bytes& out) {
             const std::int32_t status = RebuildFontInMemory(o, p, out);
             out[out.size() - 1] ^= 1;
             return status;
         },
         "differs from NEW"},
        {"too short",
         [](std::span<const std::uint8_t> o, std::span<const std::uint8_t> p, Bytes& out) {
             const std::int32_t status = RebuildFontInMemory(o, p, out);
             out.pop_back();
             return status;
         },
         "bytes instead of"},
        {"engine failure",
         [](std::span<const std::uint8_t>, std::span<const std::uint8_t>, Bytes&) { return 9; },
         "status 9"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // With the faulty rebuilder Make must fail, the patch must stay empty, and the error must
        // name the fault.
        CPatchMaker maker(fault.rebuild);
        EXPECT_FALSE(maker.Make(oldFont, newFont));
        EXPECT_TRUE(maker.GetPatch().empty());
        EXPECT_NE(maker.GetError().find(fault.message), std::string::npos) << maker.GetError();
    }
}

// A font image changed after it was built.
using ImageEdit = std::function<void(Bytes& font)>;

std::size_t EntryOf(const Bytes& font, const std::string& tag)
{
    std::vector<DirectoryEntry> directory;
    EXPECT_TRUE(ReadDirectory(font, directory));
    for (std::size_t i = 0; i < directory.size(); ++i) {
        if (directory[i].tag == tag) {
            // OpenType table records follow the 12-byte offset table at 16 bytes each, with the
            // offset at +8 and the length at +12.
            return 12 + 16 * i;
        }
    }
    ADD_FAILURE() << "no " << tag;
    // After a failure the function still returns a position inside the directory, so the caller's
    // reads and writes stay in range.
    return 12;
}

// The fifth record supplies the patch's font name, as the 32-byte test below shows, so these cases
// change its bytes and platform.
std::vector<NameRecord> RecordsWithFifth(Bytes fifth, std::uint16_t platformID)
{
    std::vector<NameRecord> records = ConsistentNameRecords("Mac 13", "Windows 13");
    records[4].bytes = std::move(fifth);
    records[4].platformID = platformID;
    return records;
}

// fonts edits the builders before building, and editOld and editNew then change the built images
// for faults a builder does not produce; message must appear in GetError.
struct RefusalCase {
    std::string name;
    std::function<void(FontBuilder& installed, FontBuilder& revised)> fonts;
    ImageEdit editOld;
    ImageEdit editNew;
    std::string message;
};

std::vector<RefusalCase> RefusalCases()
{
    const ImageEdit none = [](Bytes&) {};
    const auto noFonts = [](FontBuilder&, FontBuilder&) {};
    return {
        {"OldNotOtto", [](FontBuilder& o, FontBuilder&) { o.Signature(testsupport::kSignatureTrueType); }, none,
         none, "OLD is not a CFF OpenType font"},
        {"NewIsACollection", [](FontBuilder&, FontBuilder& n) { n.Signature(testsupport::kSignatureTtcf); }, none,
         none, "NEW is not a CFF OpenType font"},
        {"OldHasASignatureTable",
         [](FontBuilder& o, FontBuilder& n) {
             o.Table("DSIG", Bytes(8, 1));
             n.Table("DSIG", Bytes(8, 1));
         },
         none, none, "OLD has a table \"DSIG\""},
        {"NewHasAnUnknownTable", [](FontBuilder&, FontBuilder& n) { n.Table("kern", Bytes(8, 1)); }, none, none,
         "NEW has a table \"kern\""},
        {"NewLacksATable", [](FontBuilder&, FontBuilder& n) { n.Remove("VORG"); }, none, none,
         "do not have the same tables (only in OLD: \"VORG\"; only in NEW: none)"},
        {"OldLacksATable", [](FontBuilder& o, FontBuilder&) { o.Remove("EBLC"); }, none, none,
         "do not have the same tables (only in OLD: none; only in NEW: \"EBLC\")"},
        {"NewTableNotAligned", noFonts, none,
         [](Bytes& f) {
             const std::size_t e = EntryOf(f, "GSUB");
             // GSUB's offset moves 2 bytes on, off a multiple of 4.
             PutU32(f, e + 8, GetU32(f, e + 8) + 2);
         },
         "does not start at a multiple of 4"},
        {"NewTableNotZeroPadded", noFonts, none,
         [](Bytes& f) {
             const std::size_t e = EntryOf(f, "GSUB");  // 2001 bytes: three bytes of padding
             // Offset + 2002 is the second of GSUB's three padding bytes.
             f[GetU32(f, e + 8) + 2002] = 0xEE;
         },
         "not padded with zero bytes"},
        {"NewPaddingPastTheEnd",
         [](FontBuilder&, FontBuilder& n) { n.Table("vmtx", Bytes(4001, 3)); },
         none,
         [](Bytes& f) {
             const std::size_t e = EntryOf(f, "vmtx");
             // vmtx, 4001 bytes plus three of padding, must end the file; cutting the file after
             // 4001 bytes removes that padding.
             ASSERT_EQ(GetU32(f, e + 8) + 4004, f.size()) << "vmtx is not the last table";
             f.resize(GetU32(f, e + 8) + 4001);
         },
         "not padded to a multiple of 4 within the file"},
        {"NewHasBytesAfterItsLastTable", noFonts, none,
         [](Bytes& f) { f.insert(f.end(), {0, 0, 0, 0}); },
         "NEW has 4 bytes after the end of its last table"},
        {"NewTableOutsideTheFile", noFonts, none,
         [](Bytes& f) { PutU32(f, EntryOf(f, "cmap") + 12, static_cast<std::uint32_t>(f.size())); },
         "NEW's \"cmap\" table lies outside the file"},
        {"OldTableOutsideTheFile", noFonts,
         [](Bytes& f) { PutU32(f, EntryOf(f, "cmap") + 8, 0xFFFFFFF0u); }, none,
         "OLD's \"cmap\" table lies outside the file"},
        {"NewTablesOverlap", noFonts, none,
         [](Bytes& f) { PutU32(f, EntryOf(f, "hhea") + 8, GetU32(f, EntryOf(f, "GSUB") + 8)); },
         "overlap"},
        {"NewTablesOverlapAcrossAnEmptyTable", noFonts, none,
         [](Bytes& f) {
             // An empty "hhea" inside "GSUB" sorts between "GSUB" and "vhea", which lies inside
             // "GSUB" too.
             const std::uint32_t gsub = GetU32(f, EntryOf(f, "GSUB") + 8);
             PutU32(f, EntryOf(f, "hhea") + 8, gsub + 4);
             PutU32(f, EntryOf(f, "hhea") + 12, 0);
             PutU32(f, EntryOf(f, "vhea") + 8, gsub + 8);
         },
         "overlap"},
        {"OldDirectoryCutShort", noFonts, [](Bytes& f) { f.resize(40); }, none, "cut short"},
        {"FifthNameRecordEmpty",
         [](FontBuilder& o, FontBuilder& n) {
             // Both fonts get an empty fifth record, so the refusal cannot come from the two fonts
             // differing.
             o.NameRecords(RecordsWithFifth({}, 1));
             n.NameRecords(RecordsWithFifth({}, 1));
         },
         none, none, "fifth name record is empty"},
        {"FifthNameRecordLongerThan32Bytes",
         [](FontBuilder& o, FontBuilder&) { o.NameRecords(RecordsWithFifth(Latin(std::string(33, 'Q')), 1)); },
         none, none, "longer than 32 bytes"},
        {"FifthNameRecordTwoByte",
         [](FontBuilder& o, FontBuilder&) {
             // UTF-16BE text on platform 3 fails the single-byte check.
             o.NameRecords(RecordsWithFifth(testsupport::Utf16Be("QnVeltori"), 3));
         },
         none, none, "not a single-byte string"},
        {"OldLacksTheWindowsNameId13Record",
         [](FontBuilder& o, FontBuilder&) {
             std::vector<NameRecord> records = ConsistentNameRecords("Mac 13", "Windows 13");
             // Removes every name ID 13 record with language ID 0x0409 from OLD only.
             std::erase_if(records, [](const NameRecord& r) { return r.nameID == 13 && r.languageID == 0x0409; });
             o.NameRecords(records);
         },
         none, none, "name ID 13 record"},
        {"NewChecksumsWrong", [](FontBuilder&, FontBuilder& n) { n.BreakChecksums(); }, none, none,
         "in the checksum of the directory entry of \"BASE\""},
        {"NewHasBytesBetweenTables", noFonts, none,
         [](Bytes& f) {
             // Move "post" 8 bytes on: the four bytes it leaves behind stay non-zero.
             const std::size_t e = EntryOf(f, "post");
             const std::uint32_t offset = GetU32(f, e + 8);
             const std::uint32_t length = GetU32(f, e + 12);
             // The assertion confirms that post's padded end is where vhea begins; the 8 inserted
             // bytes shift post, vhea and vmtx, whose directory offsets move to match, leaving 8
             // non-zero bytes inside no table.
             ASSERT_EQ(offset + ((length + 3) & ~3u), GetU32(f, EntryOf(f, "vhea") + 8));
             f.insert(f.begin() + static_cast<std::ptrdiff_t>(offset), {9, 9, 9, 9, 9, 9, 9, 9});
             PutU32(f, e + 8, offset + 8);
             for (const char* later : {"vhea", "vmtx"}) {
                 const std::size_t le = EntryOf(f, later);
                 PutU32(f, le + 8, GetU32(f, le + 8) + 8);
             }
         },
         "outside every table"},
        {"FifthNameRecordWithAZeroByte",
         [](FontBuilder& o, FontBuilder&) { o.NameRecords(RecordsWithFifth(Bytes{'Q', 0, 'n'}, 1)); }, none, none,
         "not a single-byte string"},
    };
}

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PatchRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PatchRefusalTest, RefusedWithAReasonAndNoPatch)
{
    FontBuilder installed = BaseFont();
    FontBuilder revised = installed;
    // Revised GSUB differs, so without the case's changes Make would have a valid revision to
    // patch.
    revised.Table("GSUB", MakeFillerTable("GSUB", 2001, 8));
    GetParam().fonts(installed, revised);
    Bytes oldFont = installed.Build();
    Bytes newFont = revised.Build();
    GetParam().editOld(oldFont);
    GetParam().editNew(newFont);

    CPatchMaker maker;
    EXPECT_FALSE(maker.Make(oldFont, newFont));
    EXPECT_TRUE(maker.GetPatch().empty());
    EXPECT_NE(maker.GetError().find(GetParam().message), std::string::npos) << maker.GetError();
    // The reason must fit on one line.
    EXPECT_EQ(maker.GetError().find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Fonts, PatchRefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& param) { return param.param.name; });

TEST(PatchMakerTest, FontNameOfExactly32BytesFillsTheField)
{
    // Exactly 32 bytes: the name fills the field with no terminating zero, and GetFontName returns
    // the same string.
    const std::string longName(32, 'N');
    FontBuilder installed = BaseFont();
    installed.NameRecords(RecordsWithFifth(Latin(longName), 1));
    FontBuilder revised = installed;
    revised.Table("GSUB", MakeFillerTable("GSUB", 100, 8));
    CPatchMaker maker;
    ASSERT_TRUE(maker.Make(installed.Build(), revised.Build())) << maker.GetError();
    const Bytes& patch = maker.GetPatch();
    EXPECT_EQ(std::string(patch.begin() + 4, patch.begin() + 36), longName);
    EXPECT_EQ(maker.GetFontName(), longName);
}

}  // namespace
}  // namespace kelvaro
