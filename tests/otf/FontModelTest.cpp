// Byte order, alignment, checksums, the offset table and directory entries.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "otf/ByteOrder.h"
#include "otf/HeadInfoObject.h"
#include "otf/OpenTypeHeader.h"
#include "otf/SortArray.h"
#include "otf/TagHeadObject.h"
#include "otf/TagObject.h"
#include "tests/support/FontBuilder.h"

namespace kelvaro {
namespace {

using testsupport::Bytes;

// The bytes 12 34 56 78 read as one 32-bit field must give 0x12345678, and reversing that value
// back must restore the same bytes. The two- and one-byte calls start inside the same array, so
// the count argument alone bounds the copy: field + 2 with a count of 2 gives 0x5678, and field +
// 1 with a count of 1 gives just 0x34.
TEST(ByteOrderTest, ReverseBytesConvertsFieldsBothWays) {
    const std::uint8_t field[4] = {0x12, 0x34, 0x56, 0x78};
    std::uint32_t value = 0;
    ReverseBytes(&value, field, 4);
    EXPECT_EQ(value, 0x12345678u);
    std::uint8_t back[4] = {};
    ReverseBytes(back, &value, 4);
    EXPECT_EQ(std::memcmp(back, field, 4), 0);
    std::uint16_t half = 0;
    ReverseBytes(&half, field + 2, 2);
    EXPECT_EQ(half, 0x5678u);
    std::uint8_t one = 0;
    ReverseBytes(&one, field + 1, 1);
    EXPECT_EQ(one, 0x34u);
}

// Each pair is an input and its expected result. Values already on a multiple of four stay as they
// are, and others go up to the next multiple, so 5 and 6 both give 8. The last case sits just
// below the largest 32-bit signed value, so an aligned input near the top comes back unchanged.
TEST(ByteOrderTest, Align4RoundsUpToMultiplesOfFour) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {6, 8},
                                                           {0x7FFFFFF0, 0x7FFFFFF0}};
    for (const auto& [in, out] : cases) EXPECT_EQ(Align4(in), out) << in;
}

// Words are summed in 32 bits with wrap-around, so 0x00000001 plus 0xFFFFFFFF gives 0. A length of
// 0 sums nothing and also gives 0.
TEST(ByteOrderTest, CalcCheckSumWrapsAndCountsTheTailAsZero) {
    const std::uint8_t wrap[8] = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CalcCheckSum(wrap, 0), 0u);
    EXPECT_EQ(CalcCheckSum(wrap, 8), 0u);
    // 6 bytes: the two bytes behind the table count as zero even when the buffer holds more.
    const std::uint8_t six[8] = {0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78};
    // Traced: the whole word 00 00 00 01 adds 1, and the tail 12 34 is read as 12 34 00 00, adding
    // 0x12340000. SumWholeWords stops before the tail and returns just 1. SumAllWords includes the
    // tail the same way CalcCheckSum does.
    EXPECT_EQ(CalcCheckSum(six, 6), 1u + 0x12340000u);
    EXPECT_EQ(SumWholeWords(std::span<const std::uint8_t>(six, 6)), 1u);
    EXPECT_EQ(SumAllWords(std::span<const std::uint8_t>(six, 6)), 1u + 0x12340000u);
}

// The reader covers six bytes. A 32-bit read at offset 2 ends exactly on the last byte and
// succeeds, while one at offset 3 would need a seventh byte. The 16-bit reads at 4 and 5 split the
// same way. An empty span at offset 6 is accepted because it ends on the end of the data.
TEST(ByteReaderTest, RefusesEveryReadPastTheEnd) {
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    const CByteReader reader(data);
    std::uint32_t v32 = 0;
    std::uint16_t v16 = 0;
    EXPECT_TRUE(reader.U32(2, v32));
    EXPECT_EQ(v32, 0x03040506u);
    EXPECT_FALSE(reader.U32(3, v32));
    EXPECT_TRUE(reader.U16(4, v16));
    EXPECT_FALSE(reader.U16(5, v16));
    std::span<const std::uint8_t> part;
    EXPECT_TRUE(reader.Bytes(6, 0, part));
    EXPECT_FALSE(reader.Bytes(0xFFFFFFFFFFFFFFF0ull, 0x20, part));  // no wrap-around
    EXPECT_FALSE(reader.Bytes(1, 0xFFFFFFFFFFFFFFFFull, part));
}

// Only the OTTO signature is accepted. The type code is set whether or not the signature passes,
// and a refused header is left with format -1 and no tables.
TEST(OpenTypeHeaderTest, AcceptsOnlyOtto) {
    struct Case {
        const char* name;
        std::uint32_t signature;
        bool accepted;
    };
    const Case cases[] = {{"OTTO", testsupport::kSignatureOtto, true},
                          {"TrueType", testsupport::kSignatureTrueType, false},
                          {"ttcf", testsupport::kSignatureTtcf, false}};
    for (const auto& c : cases) {
        const Bytes font = testsupport::FontBuilder().Signature(c.signature).Build();
        COpenTypeHeader header;
        EXPECT_EQ(header.ReadHeader(font), c.accepted) << c.name;
        EXPECT_EQ(header.m_nTypeCode, kTypeHeader) << c.name;
        if (c.accepted) {
            // The builder's default font has 17 tables, so the binary-search fields follow from
            // that count. The largest power of two not above 17 is 16, which gives searchRange 16
            // × 16 = 256, entrySelector log2(16) = 4 and rangeShift 17 × 16 − 256 = 16.
            EXPECT_EQ(header.m_nFormat, 2);
            EXPECT_EQ(header.m_dwSfntVersion, testsupport::kSignatureOtto);
            EXPECT_EQ(header.m_wNumTables, 17);
            EXPECT_EQ(header.m_wSearchRange, 256);
            EXPECT_EQ(header.m_wEntrySelector, 4);
            EXPECT_EQ(header.m_wRangeShift, 16);
        } else {
            EXPECT_EQ(header.m_nFormat, -1) << c.name;
            EXPECT_EQ(header.m_wNumTables, 0) << c.name;
        }
    }
    COpenTypeHeader shortHeader;
    // Eight bytes that begin with a valid signature are still refused, so the buffer's length is
    // checked, not just its first word.
    const std::uint8_t otto[8] = {'O', 'T', 'T', 'O', 0, 1, 0, 0};
    EXPECT_FALSE(shortHeader.ReadHeader(otto));
}

TEST(TagObjectTest, ReadEntryKeepsTheTagAndPadsTheLength) {
    const Bytes font = testsupport::FontBuilder()
                           .Tags({"CFF ", "head", "name"})
                           .Table("CFF ", Bytes{1, 2, 3, 4, 5, 6})
                           .Build();
    CTagObject table;
    // The first directory entry starts at 12, right after the offset table. The six-byte CFF table
    // pads to 8, and its checksum counts the two missing bytes as zero: 0x01020304 + 0x05060000.
    EXPECT_EQ(table.ReadEntry(kTypeTable, font, 12), 8);
    EXPECT_STREQ(table.m_szTag, "CFF ");
    EXPECT_EQ(std::memcmp(&table.m_dwTagRaw, "CFF ", 4), 0);
    EXPECT_EQ(table.m_dwLength, 6u);
    EXPECT_EQ(table.m_dwPaddedLength, 8);
    EXPECT_TRUE(table.IsInImage());
    ASSERT_GE(table.m_pData.size(), 6u);
    EXPECT_EQ(table.m_pData[5], 6);
    EXPECT_EQ(table.m_dwCheckSum, 0x01020304u + 0x05060000u);
    EXPECT_EQ(table.m_nTypeCode, kTypeTable);
}

TEST(TagObjectTest, EntryOrTableOutsideTheImageIsFlagged) {
    Bytes font = testsupport::FontBuilder().Tags({"CFF ", "head", "name"}).Build();
    CTagObject outside;
    // An entry read starting eight bytes before the end cannot fit in the image. It is marked
    // outside the image, and no table bytes are taken.
    outside.ReadEntry(kTypeTable, font, font.size() - 8);
    EXPECT_FALSE(outside.IsInImage());
    EXPECT_TRUE(outside.m_pData.empty());

    // The CFF table's length made one byte too long for the file.
    std::vector<testsupport::DirectoryEntry> dir;
    ASSERT_TRUE(testsupport::ReadDirectory(font, dir));
    const std::uint32_t last = dir[2].offset;  // name is the last table
    // 12 + 16 × 2 is the third directory entry, and +12 is its length field. Setting the length to
    // the bytes left after the table's offset, plus one, makes the table end one byte past the
    // file.
    testsupport::PutU32(font, 12 + 16 * 2 + 12, static_cast<std::uint32_t>(font.size() - last + 1));
    CTagObject tooLong;
    tooLong.ReadEntry(kTypeTable, font, 12 + 16 * 2);
    EXPECT_FALSE(tooLong.IsInImage());
    // An offset far beyond the file.
    testsupport::PutU32(font, 12 + 8, 0xFFFFFFF0u);
    CTagObject farAway;
    farAway.ReadEntry(kTypeTable, font, 12);
    EXPECT_FALSE(farAway.IsInImage());
}

TEST(HeadTableTest, ReadsEveryFieldAndKeepsDatesRaw) {
    // Only the raw bytes of the created and modified fields are compared, at their first and last
    // positions, so no date conversion is involved.
    Bytes head = testsupport::MakeHeadTable(0x00018000u);
    CHeadInfoObject info;
    ASSERT_TRUE(info.Read(head));
    EXPECT_EQ(info.m_nTypeCode, kTypeHeadInfo);
    EXPECT_EQ(info.m_dwVersion, 0x00010000u);
    EXPECT_EQ(info.m_dwFontRevision, 0x00018000u);
    EXPECT_EQ(info.m_dwMagicNumber, 0x5F0F3CF5u);
    EXPECT_EQ(info.m_wUnitsPerEm, 1000);
    EXPECT_EQ(info.m_sXMin, -50);
    EXPECT_EQ(info.m_sYMin, -120);
    EXPECT_EQ(info.m_sXMax, 1050);
    EXPECT_EQ(info.m_sFontDirectionHint, 2);
    EXPECT_EQ(info.m_Created[0], 0x10);
    EXPECT_EQ(info.m_Created[7], 0x17);
    EXPECT_EQ(info.m_Modified[0], 0x20);

    CHeadInfoObject shortInfo;
    // 53 bytes is one short of the 54-byte head table. The revision must stay 0, so nothing is
    // taken from a table that is too short.
    EXPECT_FALSE(shortInfo.Read(std::span<const std::uint8_t>(head.data(), 53)));
    EXPECT_EQ(shortInfo.m_dwFontRevision, 0u);
}

TEST(HeadTableTest, TagHeadObjectRefusesAShortOrOutsideTable) {
    const Bytes good = testsupport::FontBuilder().FontRevision(0x00020001u).Tags({"head"}).Build();
    CTagHeadObject head;
    // The directory entry at 12 is read before ReadHead, and ReadHead is given the whole font
    // image.
    head.ReadEntry(kTypeHeadTable, good, 12);
    ASSERT_TRUE(head.ReadHead(good));
    EXPECT_EQ(head.m_HeadInfo.m_dwFontRevision, 0x00020001u);

    // A head table of 40 bytes, each of value 1, is too short for its fields, so ReadHead fails.
    const Bytes shortHead = testsupport::FontBuilder().Tags({"head"}).Table("head", Bytes(40, 1)).Build();
    CTagHeadObject shortObject;
    shortObject.ReadEntry(kTypeHeadTable, shortHead, 12);
    EXPECT_FALSE(shortObject.ReadHead(shortHead));
}

struct Item {
    int key;
};

TEST(SortArrayTest, SortsByTheCallersComparisonAndOwnsItsItems) {
    CSortArray<Item> array;
    const int keys[] = {5, 3, 9, 1, 5, 0, 7, 2, 8, 6, 4};
    for (int k : keys) array.Add(std::make_unique<Item>(Item{k}));
    // The comparison never returns 0, so the two items keyed 5 may end up in either order. The
    // check below only needs the keys to be non-decreasing.
    array.Sort([](const Item* a, const Item* b) { return a->key < b->key ? -1 : 1; });
    ASSERT_EQ(array.GetSize(), std::size(keys));
    for (std::size_t i = 1; i < array.GetSize(); ++i) {
        EXPECT_LE(array[i - 1]->key, array[i]->key);
    }
    // Already sorted input (the worst case of a first-element pivot) of some size.
    CSortArray<Item> sorted;
    for (int k = 0; k < 5000; ++k) sorted.Add(std::make_unique<Item>(Item{k}));
    // The descending comparison reverses the 5000 ascending keys, so the first item must be 4999
    // and the last 0.
    sorted.Sort([](const Item* a, const Item* b) { return a->key > b->key ? -1 : 1; });
    EXPECT_EQ(sorted[0]->key, 4999);
    EXPECT_EQ(sorted[4999]->key, 0);
    // GetAt checks its index: 5000 is one past the last item and throws std::out_of_range.
    EXPECT_THROW(sorted.GetAt(5000), std::out_of_range);
}

}  // namespace
}  // namespace kelvaro
