// Name records, the name table and the two lookups made in it.
#include <gtest/gtest.h>

#include <cstring>

#include "otf/NameTableObject.h"
#include "otf/TagNameObject.h"
#include "tests/support/FontBuilder.h"

namespace kelvaro {
namespace {

using testsupport::Bytes;
using testsupport::NameRecord;

// The name table is the second table of this font, so its directory entry is at 12 + 16, where the
// TagNameObject tests read it.
Bytes FontWithNames(const std::vector<NameRecord>& records) {
    return testsupport::FontBuilder().Tags({"head", "name"}).NameRecords(records).Build();
}

TEST(NameTableTest, ParsesRecordsInFileOrderWithTheirOwnStrings) {
    // Two records that point at the same storage bytes.
    Bytes table = testsupport::MakeNameTable({{3, 1, 0x0409, 1, testsupport::Utf16Be("AB")},
                                              {1, 0, 0, 2, {}}});
    // A name table has a 6-byte header and 12-byte records, with each record's length at +8 and
    // its offset at +10. So 6 + 12 + 8 is the second record's length, set to 4, the size of "AB"
    // in UTF-16BE.
    testsupport::PutU16(table, 6 + 12 + 8, 4);   // second record: length 4
    testsupport::PutU16(table, 6 + 12 + 10, 0);  // at the same offset as the first
    CNameTableObject parsed;
    ASSERT_TRUE(parsed.Parse(table));
    EXPECT_EQ(parsed.m_nTypeCode, kTypeNameTable);
    ASSERT_EQ(parsed.m_arrRecords.size(), 2u);
    const auto& first = *parsed.m_arrRecords[0];
    EXPECT_EQ(first.m_nTypeCode, kTypeNameRecord);
    EXPECT_EQ(first.m_wPlatformID, 3);
    EXPECT_EQ(first.m_wLanguageID, 0x0409);
    // The stored string is the four bytes followed by a terminating zero.
    const std::uint8_t ab[] = {0x00, 0x41, 0x00, 0x42, 0x00};
    EXPECT_EQ(std::memcmp(first.m_szString.data(), ab, sizeof(ab)), 0);
    const auto& second = *parsed.m_arrRecords[1];
    EXPECT_EQ(std::memcmp(second.m_szString.data(), ab, sizeof(ab)), 0);
    // Each record holds its own copy of the string: the data pointers differ even though both
    // records read the same storage bytes.
    EXPECT_NE(first.m_szString.data(), second.m_szString.data());
}

TEST(NameTableTest, EmptyTableAndEmptyString) {
    CNameTableObject empty;
    ASSERT_TRUE(empty.Parse(testsupport::MakeNameTable({})));
    EXPECT_TRUE(empty.m_arrRecords.empty());

    CNameTableObject zeroLength;
    ASSERT_TRUE(zeroLength.Parse(testsupport::MakeNameTable({{1, 0, 0, 1, {}}})));
    ASSERT_EQ(zeroLength.m_arrRecords.size(), 1u);
    // A zero-length string still yields a full buffer of kNameStringSize zero bytes.
    EXPECT_EQ(zeroLength.m_arrRecords[0]->m_szString, Bytes(kNameStringSize, 0));
}

TEST(NameTableTest, RecordsAndStringsOutsideTheTableAreRefused) {
    struct Case {
        const char* name;
        void (*damage)(Bytes& table);
    };
    const Case cases[] = {
        {"count beyond the records", [](Bytes& t) { testsupport::PutU16(t, 2, 40); }},
        {"string past the end", [](Bytes& t) { testsupport::PutU16(t, 6 + 8, 200); }},
        {"storage offset past the end", [](Bytes& t) { testsupport::PutU16(t, 4, 0xFFF0); }},
        {"string offset past the end", [](Bytes& t) { testsupport::PutU16(t, 6 + 10, 0xFFF0); }},
        {"header cut", [](Bytes& t) { t.resize(5); }},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh one-record table holding "Qn". A count of 40 promises records
        // the table lacks, and 6 + 8 makes the record's length 200. A value of 0xFFF0 moves either
        // the storage area or the string past the end, and cutting to 5 bytes breaks the 6-byte
        // header.
        Bytes table = testsupport::MakeNameTable({{1, 0, 0, 1, testsupport::Latin("Qn")}});
        c.damage(table);
        CNameTableObject parsed;
        EXPECT_FALSE(parsed.Parse(table)) << c.name;
    }
}

TEST(NameTableTest, LongStringsAreHeldWhole) {
    // Licence texts of several hundred bytes, one of them shared by two records.
    Bytes longText(662, 'x');
    // The last byte differs from the rest, so a copy that dropped or cut the end would show.
    longText.back() = 'y';
    Bytes table = testsupport::MakeNameTable(
        {{1, 0, 0, 13, Bytes(259, 'm')}, {3, 1, 0x0409, 13, longText}, {3, 1, 0x0411, 13, {}}});
    // The third record takes the second record's length and offset, so both records read the
    // 662-byte text.
    testsupport::PutU16(table, 6 + 24 + 8, testsupport::GetU16(table, 6 + 12 + 8));
    testsupport::PutU16(table, 6 + 24 + 10, testsupport::GetU16(table, 6 + 12 + 10));
    CNameTableObject parsed;
    ASSERT_TRUE(parsed.Parse(table));
    ASSERT_EQ(parsed.m_arrRecords.size(), 3u);
    Bytes expected = longText;
    // Long strings are held at their full length, with one zero byte appended.
    expected.push_back(0);
    EXPECT_EQ(parsed.m_arrRecords[1]->m_szString, expected);
    EXPECT_EQ(parsed.m_arrRecords[2]->m_szString, expected);
    Bytes mac(259, 'm');
    mac.push_back(0);
    EXPECT_EQ(parsed.m_arrRecords[0]->m_szString, mac);

    // Records that all share one long string may not make the reader copy it without end.
    Bytes shared = testsupport::MakeNameTable(std::vector<NameRecord>(
        kMaxLongNameStringBytes / 60000 + 1, NameRecord{3, 1, 0x0409, 1, {}}));
    const std::size_t storage = shared.size();
    shared.resize(storage + 60000, 'z');
    // Each record gets length 60000 and an offset that, added to the storage start read at 4,
    // lands on the appended 'z' bytes. One more record than kMaxLongNameStringBytes / 60000 pushes
    // the total copied above kMaxLongNameStringBytes. The whole parse must then fail, not just the
    // records over the limit.
    for (std::size_t r = 0; r < testsupport::GetU16(shared, 2); ++r) {
        testsupport::PutU16(shared, 6 + 12 * r + 8, 60000);
        testsupport::PutU16(shared, 6 + 12 * r + 10, static_cast<std::uint16_t>(storage - testsupport::GetU16(shared, 4)));
    }
    CNameTableObject refused;
    EXPECT_FALSE(refused.Parse(shared));
}

// Four one-letter records come first. The record under test is the fifth in file order and has
// name ID 6.
std::vector<NameRecord> FiveRecords(Bytes fifth) {
    return {{1, 0, 0, 1, testsupport::Latin("a")}, {1, 0, 0, 2, testsupport::Latin("b")},
            {1, 0, 0, 3, testsupport::Latin("c")}, {1, 0, 0, 4, testsupport::Latin("d")},
            {1, 0, 0, 6, std::move(fifth)}};
}

TEST(TagNameObjectTest, FifthRecordString) {
    struct Case {
        const char* name;
        std::vector<NameRecord> records;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {"plain", FiveRecords(testsupport::Latin("QnVeltoriStd-DB")), true, "QnVeltoriStd-DB"},
        {"up to the first zero", FiveRecords(Bytes{'Q', 'n', 0, 'x'}), true, "Qn"},
        {"Windows text begins with zero", FiveRecords(testsupport::Utf16Be("Qn")), false, ""},
        {"empty", FiveRecords({}), false, ""},
        {"254 bytes fit", FiveRecords(Bytes(254, 'q')), true, nullptr},
        {"255 bytes do not", FiveRecords(Bytes(255, 'q')), false, ""},
        {"300 bytes do not", FiveRecords(Bytes(300, 'q')), false, ""},
        {"only four records", {{1, 0, 0, 1, testsupport::Latin("a")},
                               {1, 0, 0, 2, testsupport::Latin("b")},
                               {1, 0, 0, 3, testsupport::Latin("c")},
                               {1, 0, 0, 4, testsupport::Latin("d")}}, false, ""},
    };
    for (const auto& c : cases) {
        const Bytes font = FontWithNames(c.records);
        CTagNameObject name;
        name.ReadEntry(kTypeNameTableEntry, font, 12 + 16);
        ASSERT_TRUE(name.ReadName(font)) << c.name;
        char buffer[kNameId13Size];
        // The buffer is filled with 0x7F first, so a missing terminator or an untouched buffer
        // would show in the checks.
        std::memset(buffer, 0x7F, sizeof(buffer));
        // The string is copied up to its first zero, so Q n 0 x gives "Qn". UTF-16BE text begins
        // with a zero byte, so it counts as empty and is not found. 254 bytes are taken and come
        // back terminated with strlen 254. 255 or 300 bytes are refused, as is a font with only
        // four records.
        EXPECT_EQ(name.GetFifthRecordString(buffer), c.found) << c.name;
        if (c.found && c.text != nullptr) {
            EXPECT_STREQ(buffer, c.text) << c.name;
        }
        if (c.found && c.text == nullptr) {
            EXPECT_EQ(std::strlen(buffer), 254u) << c.name;
        }
    }
}

TEST(TagNameObjectTest, NameId13StringsNeedBothRecords) {
    const Bytes mac = testsupport::Latin("Mac licence");
    const Bytes win = testsupport::Utf16Be("Win licence");
    struct Case {
        const char* name;
        std::vector<NameRecord> records;
        bool found;
    };
    // A pair is found only from a Mac record with encoding 0 and language 0 together with a
    // Windows record with encoding 1 and language 0x0409. Windows language 0x0411, or Mac encoding
    // 1 with language 11, loses the pair, and without both records the call fails.
    const Case cases[] = {
        {"both", {{1, 0, 0, 13, mac}, {3, 1, 0x0409, 13, win}}, true},
        {"Mac only", {{1, 0, 0, 13, mac}, {3, 1, 0x0411, 13, win}}, false},
        {"Windows only", {{1, 1, 11, 13, mac}, {3, 1, 0x0409, 13, win}}, false},
        {"first of each counts", {{1, 0, 0, 13, mac}, {1, 0, 0, 13, Bytes(3, 'z')},
                                  {3, 1, 0x0409, 13, win}, {3, 1, 0x0409, 13, Bytes(2, 'y')}}, true},
        {"long strings whole", {{1, 0, 0, 13, Bytes(300, 'm')}, {3, 1, 0x0409, 13, Bytes(662, 'w')}},
         true},
    };
    for (const auto& c : cases) {
        const Bytes font = FontWithNames(c.records);
        CTagNameObject name;
        name.ReadEntry(kTypeNameTableEntry, font, 12 + 16);
        ASSERT_TRUE(name.ReadName(font)) << c.name;
        // Both buffers start as seven bytes of 0x7F. On success each must equal its record's bytes
        // exactly, so the call sizes them to the string and appends no terminator. The 300- and
        // 662-byte cases show long strings come back whole.
        Bytes macBuffer(7, 0x7F);
        Bytes winBuffer(7, 0x7F);
        EXPECT_EQ(name.GetNameId13Strings(macBuffer, winBuffer), c.found) << c.name;
        if (c.found) {
            // Exactly the first record's string of each platform.
            EXPECT_EQ(macBuffer, c.records[0].bytes) << c.name;
            // The first platform-3 record gives the expected Windows string, and the later
            // duplicate must not replace it.
            for (const auto& r : c.records) {
                if (r.platformID == 3) {
                    EXPECT_EQ(winBuffer, r.bytes) << c.name;
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelvaro
