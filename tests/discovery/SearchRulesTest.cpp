// The name and path tests that decide, before anything is opened, what the search looks at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "discovery/FolderCheckCtrl.h"
#include "discovery/SearchRules.h"
#include "platform/FileSystem.h"

namespace kelvaro::discovery {
namespace {

TEST(TargetTable, RowsPairFontAndPatchByStem) {
    for (int i = 0; i < kTargetCount; ++i) {
        // Each row pairs a font named stem + ".otf" with a patch named stem + ".pa", under product
        // code 40311 + row.
        const std::string font = g_szTargetFonts[i];
        const std::string patch = g_szTargetPatches[i];
        ASSERT_EQ(font.substr(font.size() - 4), ".otf") << font;
        ASSERT_EQ(patch.substr(patch.size() - 3), ".pa") << patch;
        EXPECT_EQ(font.substr(0, font.size() - 4), patch.substr(0, patch.size() - 3));
        // Row 0 has code "40311", row 4 has "40315".
        EXPECT_EQ(std::string(g_szTargetCodes[i]), std::to_string(40311 + i));
    }
}

struct CandidateCase {
    const char* name;
    // A row index into the target tables.
    int row;  // -1: no candidate
};

class FontCandidateRowTest : public ::testing::TestWithParam<CandidateCase> {};

// Taken together, the cases show the rule: the name must hold ".otf" somewhere, case-sensitively,
// and must begin with a row's full stem. Row 4 is matched only by its longer stem
// "QnDoravinKnStd-XB", and "QnDoravinStd-X" is one letter short of row 3's stem.
TEST_P(FontCandidateRowTest, MatchesStemPrefixOfNamesContainingOtf) {
    EXPECT_EQ(FontCandidateRow(GetParam().name), GetParam().row) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontCandidateRowTest,
    ::testing::Values(
        CandidateCase{"QnVeltoriStdDB.otf", 0},
        CandidateCase{"QnVeltoriStdDB.otf.bak", 0},    // stem "QnVeltoriStdDB.otf"
        CandidateCase{"QnVeltoriStdDB-old.otf", 0},
        CandidateCase{"QnVeltoriStdDB.otfx", 0},       // ".otf" anywhere
        CandidateCase{"QnVeltoriStdDB.pa.otf", 0},
        CandidateCase{"QnVeltoriStdDB.OTF", -1},       // case-sensitive extension
        CandidateCase{"qnveltoristddb.otf", -1},       // case-sensitive stem
        CandidateCase{"QnVeltoriStd.otf", -1},         // shorter than the target stem
        CandidateCase{"XQnVeltoriStdDB.otf", -1},      // stem must begin with the target
        CandidateCase{"QnVeltoriStdDB", -1},           // no ".otf"
        CandidateCase{"QnVeltoriStdDBotf", -1},
        CandidateCase{"QnVeltoriStdDB.ttf", -1},
        CandidateCase{".otf", -1},
        CandidateCase{"", -1},
        CandidateCase{"QnKarumeStd-Medium.otf", 1},
        CandidateCase{"QnSelvaStd-UB.otf", 2},
        CandidateCase{"QnDoravinStd-XB.otf", 3},
        CandidateCase{"QnDoravinKnStd-XB.otf", 4},
        CandidateCase{"QnDoravinKnStd-XB-2.otf", 4},
        CandidateCase{"QnDoravinStd-X.otf", -1}));

// The cut is at 40 bytes: 39 is still examined, and the empty name is too.
TEST(IsExaminedName, FortyBytesOrMoreAreNotExamined) {
    EXPECT_TRUE(IsExaminedName(std::string(39, 'a')));
    EXPECT_FALSE(IsExaminedName(std::string(40, 'a')));
    EXPECT_FALSE(IsExaminedName(std::string(255, 'a')));
    EXPECT_TRUE(IsExaminedName(""));
}

// The whole name must equal one code. Prefixes, suffixes, extensions and extra digits all fail, as
// do 40310 and 40316, which lie just outside the codes of rows 0 to 4.
TEST(IsProductCodeName, WholeNameOfOneCodeOnly) {
    for (int i = 0; i < kTargetCount; ++i) EXPECT_TRUE(IsProductCodeName(g_szTargetCodes[i]));
    for (const char* name : {"40310", "40316", "40311.txt", "403111", "4031", "x40311", ""}) {
        EXPECT_FALSE(IsProductCodeName(name)) << name;
    }
}

struct MarkerCase {
    const char* path;
    bool recorded;
};

class DownloadMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

// The marker is the folder run "/Quentlar/Fonts/Download/add/" with its separators. Its first
// occurrence must start at offset 6 or later, and only that occurrence is tested, so an early hit
// cancels later ones.
TEST_P(DownloadMarkerTest, FirstOccurrenceAtOffsetSixOrLater) {
    // The cases are written with '/'; the search sees the system's own separator.
    std::string path = GetParam().path;
    // On Windows this turns the cases into backslash paths; elsewhere the separator is already
    // '/'.
    std::replace(path.begin(), path.end(), '/', platform::kPathSeparator);
    EXPECT_EQ(HasDownloadMarker(path), GetParam().recorded) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DownloadMarkerTest,
    ::testing::Values(
        MarkerCase{"/ProgramData/Quentlar/Fonts/Download/add/40311", true},
        MarkerCase{"/Quentlar/Fonts/Download/add/40311", false},    // offset 0
        MarkerCase{"/abcd/Quentlar/Fonts/Download/add/40311", false},  // offset 5
        MarkerCase{"/abcde/Quentlar/Fonts/Download/add/40311", true},  // offset 6
        // Only the first occurrence counts.
        MarkerCase{"/Quentlar/Fonts/Download/add/x/Quentlar/Fonts/Download/add/40311", false},
        MarkerCase{"/home/u/quentlar/Fonts/Download/add/40311", false},  // case-sensitive
        MarkerCase{"/home/u/Quentlar/Fonts/Download/add40311", false},
        MarkerCase{"/home/u/Quentlar/Fonts/Download/add/sub/40311", true},
        MarkerCase{"", false}));

}  // namespace
}  // namespace kelvaro::discovery
