// The manager object, its table lookup and the identification of an installed font.
#include <gtest/gtest.h>

#include <cstring>

#include "patch/OpenTypeManager.h"
#include "tests/patch/EngineFixture.h"

namespace kelvaro {
namespace {

using testsupport::Bytes;
using testsupport::FontBuilder;

// The check pins order as well as content: g_szTableTags[i] must equal expected[i] for every
// index, so reordering the array fails the test even if the same seventeen tags remain.
TEST(ManagerTest, TableTagsAreTheSeventeenAccepted) {
    const char* expected[] = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head", "hhea",
                              "hmtx", "maxp", "name", "post", "vhea", "vmtx", "EBDT", "EBLC"};
    for (int i = 0; i < kTableTagCount; ++i) EXPECT_STREQ(g_szTableTags[i], expected[i]);
}

// A manager that has never read a font must survive ResetData and afterwards hold no tags, no file
// bytes and a null patch pointer, so any tag lookup returns null.
TEST(ManagerTest, FreshManagerIsEmptyAndResetIsHarmless) {
    COpenTypeManager manager;
    EXPECT_EQ(manager.m_nTypeCode, kTypeManager);
    EXPECT_EQ(manager.m_dwWrittenSum, 0u);
    manager.ResetData();
    EXPECT_TRUE(manager.m_arrTags.empty());
    EXPECT_TRUE(manager.m_pFileData.empty());
    EXPECT_EQ(manager.m_pPatchData, nullptr);
    EXPECT_EQ(manager.FindTagObject("CFF "), nullptr);
}

// A default FontBuilder font gives seventeen directory entries with CFF at directory index 1.
// Lookup compares all four characters exactly and by case: "CFF" without its trailing space and
// lower-case "cff " both miss. After ResetData the lookup that just worked returns null.
TEST(ManagerTest, FindTagObjectMatchesTheWholeTag) {
    testsupport::TestFolder folder;
    const std::string path = folder.File("font.otf");
    ASSERT_TRUE(FontBuilder().WriteTo(path));
    COpenTypeManager manager;
    ASSERT_EQ(manager.ReadFontFile(path.c_str(), nullptr, nullptr, 1, 0), UPDATE_OK);
    ASSERT_EQ(manager.m_arrTags.size(), 17u);
    const CTagObject* cff = manager.FindTagObject("CFF ");
    ASSERT_NE(cff, nullptr);
    EXPECT_STREQ(cff->m_szTag, "CFF ");
    EXPECT_EQ(cff->m_nDirIndex, 1);
    EXPECT_EQ(manager.FindTagObject("CFF"), nullptr);
    EXPECT_EQ(manager.FindTagObject("cff "), nullptr);
    manager.ResetData();
    EXPECT_EQ(manager.FindTagObject("CFF "), nullptr);
}

// Only the name and revision are set; the rest of the entry is value-initialised to zero. strcpy
// relies on fontName fitting in szFontName.
PatchCatalogEntry Entry(const char* fontName, std::uint32_t revision) {
    PatchCatalogEntry entry{};
    std::strcpy(entry.szFontName, fontName);
    entry.dwFontRevision = revision;
    return entry;
}

// A font is identified only when the head revision equals the entry's and the fifth name record
// holds the entry's name exactly as single-byte text. The revision is written to the reference
// once head is read, even if the name check then fails: the lowest-bit case leaves 0x00010001. A
// TrueType signature, a missing head or an empty file leave the sentinel untouched. A name with
// extra characters, a UTF-16 fifth record, or fewer than five records fail after the revision was
// read.
TEST(IdentifyFontTest, RevisionAndFifthRecordMustBothMatch) {
    const std::string name = "QnVeltoriStd-DB";
    // Replaces only the bytes of the fifth record (index 4), keeping the other default records.
    auto fifth = [](const testsupport::Bytes& text) {
        auto records = FontBuilder::DefaultNameRecords("x", "m", "w");
        records[4].bytes = text;
        return records;
    };
    struct Case {
        const char* label;
        Bytes font;
        bool identified;
        std::uint32_t revisionAfter;  // what the reference holds afterwards
    };
    const Case cases[] = {
        {"match", FontBuilder().FontRevision(0x00010000u).Names(name, "m", "w").Build(), true,
         0x00010000u},
        {"revision differs in the lowest bit",
         FontBuilder().FontRevision(0x00010001u).Names(name, "m", "w").Build(), false, 0x00010001u},
        {"name with extra characters",
         FontBuilder().Names(name + "X", "m", "w").Build(), false, 0x00010000u},
        {"fifth record a Windows text",
         FontBuilder().NameRecords(fifth(testsupport::Utf16Be(name))).Build(), false, 0x00010000u},
        {"TrueType signature",
         FontBuilder().Signature(testsupport::kSignatureTrueType).Names(name, "m", "w").Build(),
         false, 0xDEADBEEFu},
        {"no head table", FontBuilder().Remove("head").Names(name, "m", "w").Build(), false,
         0xDEADBEEFu},
        {"fewer than five records",
         FontBuilder().NameRecords({{1, 0, 0, 6, testsupport::Latin(name)}}).Build(), false,
         0x00010000u},
        {"empty file", Bytes{}, false, 0xDEADBEEFu},
    };
    testsupport::TestFolder folder;
    const PatchCatalogEntry entry = Entry(name.c_str(), 0x00010000u);
    for (const auto& c : cases) {
        const std::string path = folder.File("QnVeltoriStdDB.otf");
        ASSERT_TRUE(testsupport::TestFolder::Write(path, c.font));
        COpenTypeManager manager;
        // Starts with a sentinel so each case shows whether IdentifyFont wrote the reference.
        std::uint32_t revision = 0xDEADBEEFu;
        EXPECT_EQ(manager.IdentifyFont(path.c_str(), entry, revision), c.identified) << c.label;
        EXPECT_EQ(revision, c.revisionAfter) << c.label;
        // Whatever the outcome, the manager must not keep the file's bytes after identifying.
        EXPECT_TRUE(manager.m_pFileData.empty()) << c.label;
    }
    COpenTypeManager manager;
    std::uint32_t revision = 0;
    EXPECT_FALSE(manager.IdentifyFont(folder.File("missing.otf").c_str(), entry, revision));
}

}  // namespace
}  // namespace kelvaro
