// Reading patch files and building revised tables from their entries.
#include <gtest/gtest.h>

#include <cstring>

#include "otf/TagObject.h"
#include "patch/MakeSabunData.h"
#include "tests/patch/EngineFixture.h"

namespace kelvaro {
namespace {

using testsupport::Bytes;
using testsupport::PatchBuilder;
using testsupport::PatchEntry;
using testsupport::PieceBlock;

// One CFF entry at directory index 0 with a fixed new offset of 28; std::nullopt gives an entry
// with no piece block at all.
PatchBuilder OneEntryPatch(std::optional<PieceBlock> pieces, std::uint32_t newLength = 8) {
    PatchBuilder patch;
    patch.fontName = "QnVeltoriStd-DB";
    patch.newFontLength = 1000;
    PatchEntry entry;
    entry.tag = "CFF ";
    entry.index = 0;
    entry.pieces = std::move(pieces);
    entry.newLength = newLength;
    entry.newOffset = 28;
    patch.entries.push_back(entry);
    return patch;
}

TEST(PatchReaderTest, ReadsHeaderEntriesAndPieces) {
    PieceBlock block;
    block.oldPieces = {{0, 8, 0}, {2, 3, 10}};
    block.newPieces = {{4, {0x41, 0x42}, {}}};
    PatchBuilder patch = OneEntryPatch(block, 13);
    patch.fontRevision = 0x00018000u;
    patch.reserved1 = 0x01020304u;
    PatchEntry second;
    second.tag = "head";
    second.index = 1;
    second.offsetRank = 7;
    second.newLength = 54;
    second.newOffset = 44;
    patch.entries.push_back(second);
    const Bytes image = patch.Build();

    CMakeSabunData data;
    ASSERT_TRUE(data.ReadPatchImage(image));
    EXPECT_EQ(data.m_nTypeCode, kTypeSabunData);
    EXPECT_TRUE(data.HasMagic());
    EXPECT_EQ(std::string(data.m_szFontName, 15), "QnVeltoriStd-DB");
    EXPECT_EQ(data.m_dwFontRevision, 0x00018000u);
    EXPECT_EQ(data.m_dwNewFontLength, 1000u);
    EXPECT_EQ(data.m_nEntryCount, 2);
    // The reserved word is kept as the four bytes in file order, not converted to host order, so
    // it is compared with memcmp rather than as a number.
    EXPECT_EQ(std::memcmp(&data.m_dwReserved1, "\x01\x02\x03\x04", 4), 0);  // raw
    ASSERT_EQ(data.m_arrEntries.size(), 2u);
    const CSabunTagObject& cff = *data.m_arrEntries[0];
    EXPECT_EQ(cff.m_nTypeCode, kTypeSabunTag);
    EXPECT_STREQ(cff.m_szTag, "CFF ");
    EXPECT_TRUE(cff.m_bHasPieces);
    EXPECT_EQ(cff.m_dwNewLength, 13u);
    // The piece block offset must match where the builder actually placed it in the image.
    EXPECT_EQ(cff.m_dwPieceOffset, patch.PieceOffsetOf(0));
    ASSERT_EQ(cff.m_arrOldPieces.GetSize(), 2u);
    EXPECT_EQ(cff.m_arrOldPieces[1]->m_dwSrcOffset, 2u);
    EXPECT_EQ(cff.m_arrOldPieces[1]->m_dwLength, 3u);
    EXPECT_EQ(cff.m_arrOldPieces[1]->m_dwDstOffset, 10u);
    ASSERT_EQ(cff.m_arrNewPieces.size(), 1u);
    EXPECT_EQ(cff.m_arrNewPieces[0]->m_dwLength, 2u);
    // The new piece's buffer holds its two bytes plus a terminating zero, so its size is the
    // length plus one.
    EXPECT_EQ(cff.m_arrNewPieces[0]->m_pData.size(), 3u);  // the bytes and a zero
    const CSabunTagObject& head = *data.m_arrEntries[1];
    EXPECT_FALSE(head.m_bHasPieces);
    EXPECT_EQ(head.m_nOffsetRank, 7);
    // FindEntry searches by directory index, not by position in the entry list; an index no entry
    // carries gives null.
    EXPECT_EQ(data.FindEntry(1), &head);
    EXPECT_EQ(data.FindEntry(2), nullptr);
}

// A patch with no entries still reads. With two entries on the same directory index, FindEntry
// returns the one that comes first in the file. Piece counts are read as signed, so values with
// the top bit set are negative and yield no pieces.
TEST(PatchReaderTest, EmptyPatchDuplicateIndexesAndSignedCounts) {
    PatchBuilder empty;
    CMakeSabunData none;
    ASSERT_TRUE(none.ReadPatchImage(empty.Build()));
    EXPECT_TRUE(none.m_arrEntries.empty());

    PatchBuilder twice = OneEntryPatch(std::nullopt);
    // The copy keeps index 0; only the tag changes, so both entries claim the same directory
    // index.
    twice.entries.push_back(twice.entries[0]);
    twice.entries[1].tag = "head";
    CMakeSabunData dup;
    ASSERT_TRUE(dup.ReadPatchImage(twice.Build()));
    EXPECT_STREQ(dup.FindEntry(0)->m_szTag, "CFF ");  // the earlier one

    // Counts with the top bit set mean no pieces of that kind.
    PieceBlock block;
    block.oldCountOverride = 0x80000001u;
    block.newCountOverride = 0xFFFFFFFFu;
    CMakeSabunData signedCounts;
    ASSERT_TRUE(signedCounts.ReadPatchImage(OneEntryPatch(block).Build()));
    EXPECT_EQ(signedCounts.m_arrEntries[0]->m_arrOldPieces.GetSize(), 0u);
    EXPECT_TRUE(signedCounts.m_arrEntries[0]->m_arrNewPieces.empty());
}

// ReadPatchHeader takes only the font name and revision from a file and accepts it only with the
// expected magic. A 32-character name must fit the 33-byte buffer with its terminator.
TEST(PatchReaderTest, HeaderOnlyRead) {
    testsupport::TestFolder folder;
    struct Case {
        const char* name;
        std::string fontName;
        std::string magic;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", "QnVeltoriStd-DB", "QOTP", true},
        {"32 characters", std::string(32, 'N'), "QOTP", true},
        {"wrong magic", "QnVeltoriStd-DB", "QOTX", false},
    };
    for (const auto& c : cases) {
        PatchBuilder patch = OneEntryPatch(std::nullopt);
        patch.fontName = c.fontName;
        patch.magic = c.magic;
        patch.fontRevision = 0x00012345u;
        const std::string path = folder.File("p.pa");
        ASSERT_TRUE(testsupport::TestFolder::Write(path, patch.Build()));
        CMakeSabunData data;
        char name[33];
        // Filling the buffer with 'x' first makes std::string(name) fail unless a terminator was
        // written after the name.
        std::memset(name, 'x', sizeof(name));
        std::uint32_t revision = 0;
        EXPECT_EQ(data.ReadPatchHeader(path.c_str(), name, revision), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(std::string(name), c.fontName) << c.name;
            EXPECT_EQ(revision, 0x00012345u) << c.name;
        }
    }
    CMakeSabunData data;
    char name[33];
    std::uint32_t revision = 0;
    const std::string empty = folder.File("empty.pa");
    // An empty file, a missing file and a five-byte file holding the magic and one name character
    // are all refused.
    ASSERT_TRUE(testsupport::TestFolder::Write(empty, {}));
    EXPECT_FALSE(data.ReadPatchHeader(empty.c_str(), name, revision));
    EXPECT_FALSE(data.ReadPatchHeader(folder.File("missing.pa").c_str(), name, revision));
    const std::string shortFile = folder.File("short.pa");
    ASSERT_TRUE(testsupport::TestFolder::Write(shortFile, {'Q', 'O', 'T', 'P', 'N'}));
    EXPECT_FALSE(data.ReadPatchHeader(shortFile.c_str(), name, revision));
}

// The installed table used by the ApplyPatch cases: bytes 1..12 (12 bytes).
struct ApplyFixture {
    Bytes font;
    CTagObject table;
    ApplyFixture() {
        Bytes cff;
        for (std::uint8_t b = 1; b <= 12; ++b) cff.push_back(b);
        font = testsupport::FontBuilder().Tags({"CFF "}).Table("CFF ", cff).Build();
        table.ReadEntry(kTypeTable, font, 12);
        table.m_nDirIndex = 5;
    }
    // Returns false if the image cannot be read; otherwise applies the first entry to the
    // installed table.
    bool Apply(const PatchBuilder& patch) {
        const Bytes image = patch.Build();
        CMakeSabunData data;
        if (!data.ReadPatchImage(image)) return false;
        return table.ApplyPatch(*data.m_arrEntries[0]);
    }
    // The whole revised buffer is returned, including padding; in the cases below it is the new
    // length rounded up to four, for example 5 or 6 giving 8 bytes.
    Bytes Revised() const { return Bytes(table.m_pNewData.begin(), table.m_pNewData.end()); }
};

// An entry without pieces copies the installed table unchanged. Its 999 length is ignored, so the
// length stays 12 and the checksum and tag come from the installed table, while the directory
// index and offset come from the entry.
TEST(ApplyPatchTest, UnchangedTableIsCopiedWithTheInstalledLength) {
    ApplyFixture f;
    ASSERT_TRUE(f.Apply(OneEntryPatch(std::nullopt, 999)));
    EXPECT_EQ(f.table.m_dwNewLength, 12u);
    EXPECT_EQ(f.table.m_nDirIndex, 0);
    EXPECT_EQ(f.table.m_dwNewOffset, 28u);
    EXPECT_EQ(f.table.m_dwNewTagRaw, f.table.m_dwTagRaw);
    EXPECT_EQ(f.Revised(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(f.table.m_dwNewCheckSum, f.table.m_dwCheckSum);
}

// With a piece block, the buffer starts as zeros of the new length rounded up to four. Old pieces
// copy (source, length, destination) from the installed table, and new pieces then write literal
// bytes, so new pieces win whatever their order. "Later old piece wins": {0,4,0} writes 1,2,3,4,
// then {8,2,2} copies installed bytes 9,10 into positions 2 and 3, giving 1,2,9,10. In the padding
// case the length 5 rounds to 8. Only byte 4 (0x41) lies inside the table, and everything behind
// the fifth byte ends up zero.
TEST(ApplyPatchTest, PiecesOverwriteZerosInOrder) {
    struct Case {
        const char* name;
        PieceBlock block;
        std::uint32_t newLength;
        Bytes expected;
    };
    const Case cases[] = {
        {"no pieces: zeros of the new length", PieceBlock{}, 6, Bytes(8, 0)},
        {"old then new piece", PieceBlock{{{0, 8, 0}}, {{4, {0x41, 0x42}, {}}}, {}, {}}, 8,
         Bytes{1, 2, 3, 4, 0x41, 0x42, 7, 8}},
        {"later old piece wins", PieceBlock{{{0, 4, 0}, {8, 2, 2}}, {}, {}, {}}, 4,
         Bytes{1, 2, 9, 10}},
        {"new beats old whatever the order", PieceBlock{{{0, 4, 0}}, {{0, {0xEE}, {}}}, {}, {}}, 4,
         Bytes{0xEE, 2, 3, 4}},
        // The revised font holds only the table's own bytes: what a piece puts behind them is
        // not written, so neither the bytes nor the checksum keep it.
        {"piece into the padding", PieceBlock{{{0, 2, 6}}, {{4, {0x41, 0x42}, {}}}, {}, {}}, 5,
         Bytes{0, 0, 0, 0, 0x41, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ApplyFixture f;
        ASSERT_TRUE(f.Apply(OneEntryPatch(c.block, c.newLength))) << c.name;
        EXPECT_EQ(f.Revised(), c.expected) << c.name;
        EXPECT_EQ(f.table.m_dwNewLength, c.newLength) << c.name;
        // The checksum must equal the word sum of the bytes kept, so nothing a piece wrote past
        // the table's length counts.
        EXPECT_EQ(f.table.m_dwNewCheckSum, testsupport::WordSum(c.expected)) << c.name;
    }
}

// Every case lies outside a table. 8+5 passes the 12-byte installed table. 0xFFFFFFF0+0x20 wraps
// in 32 bits, so a plain sum check would pass it. 6+4 and 7+2 both exceed 8, the rounded length.
TEST(ApplyPatchTest, PiecesOutsideEitherTableAreRefused) {
    struct Case {
        const char* name;
        PieceBlock block;
        std::uint32_t newLength;
    };
    const Case cases[] = {
        {"source past the installed table", PieceBlock{{{8, 5, 0}}, {}, {}, {}}, 8},
        {"source offset huge", PieceBlock{{{0xFFFFFFF0u, 0x20, 0}}, {}, {}, {}}, 8},
        {"old destination past the rounded length", PieceBlock{{{0, 4, 6}}, {}, {}, {}}, 8},
        {"new destination past the rounded length", PieceBlock{{}, {{7, {1, 2}, {}}}, {}, {}}, 5},
        {"new destination huge", PieceBlock{{}, {{0xFFFFFFFFu, {1}, {}}}, {}, {}}, 8},
    };
    for (const auto& c : cases) {
        ApplyFixture f;
        EXPECT_FALSE(f.Apply(OneEntryPatch(c.block, c.newLength))) << c.name;
    }
}

// A second apply starts from fresh zeros: the eight 7s from the first patch are gone after an
// empty block of length 4.
TEST(ApplyPatchTest, ApplyingAgainReplacesTheRevisedBytes) {
    ApplyFixture f;
    ASSERT_TRUE(f.Apply(OneEntryPatch(PieceBlock{{}, {{0, {7, 7, 7, 7, 7, 7, 7, 7}, {}}}, {}, {}}, 8)));
    ASSERT_TRUE(f.Apply(OneEntryPatch(PieceBlock{}, 4)));
    EXPECT_EQ(f.Revised(), Bytes(4, 0));
}

}  // namespace
}  // namespace kelvaro
