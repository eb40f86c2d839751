// Rebuilding a revised font in memory, the name ID 13 carry-over and the checksums.
#include <gtest/gtest.h>

#include <cstring>

#include "otf/ByteOrder.h"
#include "patch/FontRebuilder.h"
#include "patch/OpenTypeManager.h"
#include "tests/patch/EngineFixture.h"

namespace kelvaro {
namespace {

using enginetest::FontPair;
using enginetest::MakePair;
using testsupport::Bytes;
using testsupport::FontBuilder;

// Each directory checksum must equal its table's word sum, with head's bytes 8 to 11 zeroed first
// because they hold the adjustment. The whole font must then sum to the OpenType target
// 0xB1B0AFBA. An unreadable directory counts as wrong.
bool ChecksumsAreRight(const Bytes& font) {
    std::vector<testsupport::DirectoryEntry> dir;
    if (!testsupport::ReadDirectory(font, dir)) return false;
    for (const auto& e : dir) {
        Bytes table = testsupport::ExtractTable(font, e.tag);
        if (e.tag == "head") testsupport::PutU32(table, 8, 0);
        if (testsupport::WordSum(table) != e.checkSum) return false;
    }
    return testsupport::WordSum(font) == 0xB1B0AFBAu;
}

// The in-memory rebuild from the installed font and the patch must reproduce the revised release
// byte for byte, with valid checksums.
TEST(RebuildTest, MakesTheRevisedReleaseExactly) {
    const FontPair pair = MakePair();
    Bytes revised;
    ASSERT_EQ(RebuildFontInMemory(pair.oldFont, pair.patch.Build(), revised), UPDATE_OK);
    EXPECT_EQ(revised, pair.newFont);
    EXPECT_TRUE(ChecksumsAreRight(revised));
}

TEST(RebuildTest, CarriesTheInstalledNameId13StringsOver) {
    // The maker's release carries other licence strings of the same length; the revised font
    // must hold the installed copy's own.
    FontPair pair = MakePair();
    // The patch is made against this copy, whose licence strings differ from the installed ones
    // but have the same lengths.
    FontBuilder makers = pair.revised;
    makers.Names(enginetest::kFontName, "Licensed to: Mac user 9999",
                 "Licensed to: Windows user 9999");
    const Bytes patch = testsupport::MakePatch(pair.oldFont, makers.Build(), enginetest::kFontName,
                                               enginetest::kInstalledRevision)
                            .Build();
    Bytes revised;
    ASSERT_EQ(RebuildFontInMemory(pair.oldFont, patch, revised), UPDATE_OK);
    EXPECT_EQ(revised, pair.newFont);
}

TEST(RebuildTest, PiecesInATablesPaddingLeaveZerosAndRightChecksums) {
    // A patch whose revised table is one byte shorter than the bytes its pieces write: the
    // revised font holds the table's own bytes and zeros behind them, and every checksum sums
    // exactly those bytes.
    const FontPair pair = MakePair();
    testsupport::PatchBuilder patch = pair.patch;
    testsupport::PatchEntry* shortened = nullptr;
    for (auto& e : patch.entries) {
        if (e.tag == "CFF ") shortened = &e;
    }
    // The revised CFF table ends in a non-zero byte and has padding behind it.
    ASSERT_TRUE(shortened != nullptr && shortened->pieces && shortened->newLength % 4 > 1);
    shortened->newLength -= 1;
    Bytes revised;
    ASSERT_EQ(RebuildFontInMemory(pair.oldFont, patch.Build(), revised), UPDATE_OK);
    EXPECT_TRUE(ChecksumsAreRight(revised));
    std::vector<testsupport::DirectoryEntry> dir;
    ASSERT_TRUE(testsupport::ReadDirectory(revised, dir));
    for (const auto& e : dir) {
        if (e.tag != shortened->tag) continue;
        EXPECT_EQ(e.length, shortened->newLength);
        // The byte just past the shortened table must be zero, although the pieces wrote the
        // removed non-zero byte there.
        EXPECT_EQ(revised.at(e.offset + e.length), 0u);
    }
}

// The installed Mac string is 300 bytes and the Windows one 331 characters, 662 bytes in UTF-16BE.
// The maker's strings have the same lengths, so only their content differs. The carry-over is
// checked in memory and again through UpdateFont.
TEST(RebuildTest, LongNameId13StringsAreCarriedOverWhole) {
    // Licence texts of several hundred bytes in the installed copy; the maker's release holds
    // other texts of the same lengths.
    const std::string mac(300, 'M');
    const std::string win = std::string(330, 'W') + "!";  // 662 bytes in UTF-16
    FontPair pair;
    pair.installed.FontRevision(enginetest::kInstalledRevision).Names(enginetest::kFontName, mac, win);
    pair.revised = pair.installed;
    pair.revised.FontRevision(enginetest::kRevisedRevision);
    pair.oldFont = pair.installed.Build();
    pair.newFont = pair.revised.Build();
    FontBuilder makers = pair.revised;
    makers.Names(enginetest::kFontName, std::string(300, 'm'), std::string(331, 'w'));
    const Bytes patch = testsupport::MakePatch(pair.oldFont, makers.Build(), enginetest::kFontName,
                                               enginetest::kInstalledRevision)
                            .Build();
    Bytes revised;
    ASSERT_EQ(RebuildFontInMemory(pair.oldFont, patch, revised), UPDATE_OK);
    EXPECT_EQ(revised, pair.newFont);

    // The same through the update of an installed file.
    enginetest::UpdateSetup setup(pair.oldFont, patch);
    COpenTypeManager manager;
    ASSERT_EQ(manager.UpdateFont(setup.FontPath().c_str(), enginetest::kInstalledRevision, nullptr,
                                 nullptr, 1, 0),
              UPDATE_OK);
    EXPECT_EQ(setup.InstalledBytes(), pair.newFont);
}

// A manager holding a revised font image, as the rebuild leaves it before the last two steps.
struct RevisedImage {
    COpenTypeManager manager;
    std::uint16_t numTables = 0;
    explicit RevisedImage(const Bytes& font, const std::string& mac, const Bytes& win) {
        manager.m_pNewFontData = font;
        manager.m_dwNewFontLength = static_cast<std::uint32_t>(font.size());
        manager.m_szMacNameId13.assign(mac.begin(), mac.end());
        manager.m_szWinNameId13.assign(win.begin(), win.end());
        numTables = testsupport::GetU16(font, 4);
    }
    std::int32_t Serial(ProgressCallback cb = nullptr, void* ctx = nullptr) {
        // The path appears in the progress report's first line, as StopRequestsAtTheirReports
        // shows.
        return manager.WriteSerialNumber("/f/QnVeltoriStdDB.otf", 0, numTables, 0, 0, 0, cb, ctx, 1, 0);
    }
    std::int32_t Checksum(ProgressCallback cb = nullptr, void* ctx = nullptr) {
        return manager.RecalcCheckSum("/f/QnVeltoriStdDB.otf", 0, numTables, 0, 0, 0, cb, ctx, 1, 0);
    }
    // Copies only the first m_dwNewFontLength bytes of the buffer.
    Bytes Font() const {
        return Bytes(manager.m_pNewFontData.data(),
                     manager.m_pNewFontData.data() + manager.m_dwNewFontLength);
    }
};

// Every name ID 13 record is overwritten in place: platform 1 records, of any encoding, get the
// Mac string, and platform 3 records, of any language, get the Windows string. Each string is cut
// to the record's length or padded with zeros. The 10-byte record gets "Installed ", the first ten
// bytes of the Mac string. The longer Windows record gets the string plus six zeros, the 8-byte
// 0x0411 record the first 8 bytes, and the 4-byte Macintosh Japanese record "Inst". Record lengths
// never change, so the expected font has the same layout.
TEST(NameCarryOverTest, EveryNameId13RecordGetsItsPlatformsString) {
    const Bytes win = testsupport::Utf16Be("Installed licence");
    std::vector<testsupport::NameRecord> records = {
        {1, 0, 0, 6, testsupport::Latin("QnVeltoriStd-DB")},
        {1, 0, 0, 13, Bytes(10, '-')},                     // shorter than the captured string
        {3, 1, 0x0409, 13, Bytes(win.size() + 6, 0x55)},   // longer: zeros behind
        {3, 1, 0x0411, 13, Bytes(8, 0x66)},                // another language, same string
        {1, 1, 11, 13, Bytes(4, 0x77)},                    // Macintosh Japanese: Mac string
    };
    const Bytes font = FontBuilder().Tags({"head", "name"}).NameRecords(records).Build();
    RevisedImage image(font, "Installed mac licence", win);
    ASSERT_EQ(image.Serial(), UPDATE_OK);
    ASSERT_EQ(image.Checksum(), UPDATE_OK);
    records[1].bytes = testsupport::Latin("Installed ");
    records[2].bytes = win;
    records[2].bytes.resize(win.size() + 6, 0);
    records[3].bytes.assign(win.begin(), win.begin() + 8);
    records[4].bytes = testsupport::Latin("Inst");
    const Bytes expected = FontBuilder().Tags({"head", "name"}).NameRecords(records).Build();
    EXPECT_EQ(image.Font(), expected);
    EXPECT_TRUE(ChecksumsAreRight(image.Font()));
}

// Without any name ID 13 record, the serial step leaves the font byte for byte unchanged.
TEST(NameCarryOverTest, TableWithoutNameId13IsLeftAlone) {
    const Bytes font = FontBuilder().Tags({"head", "name"})
                           .NameRecords({{1, 0, 0, 1, testsupport::Latin("Qn")}}).Build();
    RevisedImage image(font, "mac", testsupport::Utf16Be("win"));
    ASSERT_EQ(image.Serial(), UPDATE_OK);
    EXPECT_EQ(image.Font(), font);
}

TEST(ChecksumTest, OddLengthFontSumsItsLastBytesAsAPaddedWord) {
    // A font of length 4n + 2: its last table is 6 bytes long and not padded in the file.
    Bytes font = FontBuilder().Tags({"head", "name", "post"}).Table("post", Bytes{1, 2, 3, 4, 5, 6}).Build();
    // Dropping the last two padding bytes gives a length of 4n + 2.
    font.resize(font.size() - 2);
    ASSERT_EQ(font.size() % 4, 2u);
    RevisedImage image(font, "m", Bytes{0, 'w'});
    ASSERT_EQ(image.Checksum(), UPDATE_OK);
    // The two trailing bytes are summed as a word padded with zeros, and the adjusted font must
    // still reach the target sum.
    EXPECT_EQ(SumAllWords(image.Font()), 0xB1B0AFBAu);
}

// A missing name table makes the serial step return UPDATE_ERR_NO_NAME and leave the font
// unchanged. A missing head table, or an 8-byte one, makes the checksum step return
// UPDATE_ERR_NO_HEAD and change nothing. The two steps are independent: without a name table the
// checksum still succeeds.
TEST(ChecksumTest, MissingTablesGiveTheirStatusAndChangeNothing) {
    struct Case {
        const char* name;
        Bytes font;
        std::int32_t serial;
        std::int32_t checksum;
    };
    const Case cases[] = {
        {"no name", FontBuilder().Tags({"head", "post"}).Build(), UPDATE_ERR_NO_NAME, UPDATE_OK},
        {"no head", FontBuilder().Tags({"name", "post"}).Build(), UPDATE_OK, UPDATE_ERR_NO_HEAD},
        {"head too short", FontBuilder().Tags({"name", "head"}).Table("head", Bytes(8, 1)).Build(),
         UPDATE_OK, UPDATE_ERR_NO_HEAD},
        {"no tables", FontBuilder().Tags({}).Build(), UPDATE_ERR_NO_NAME, UPDATE_ERR_NO_HEAD},
    };
    for (const auto& c : cases) {
        RevisedImage image(c.font, "m", Bytes{0, 'w'});
        EXPECT_EQ(image.Serial(), c.serial) << c.name;
        if (c.serial != UPDATE_OK) {
            EXPECT_EQ(image.Font(), c.font) << c.name;
        }
        const Bytes before = image.Font();
        EXPECT_EQ(image.Checksum(), c.checksum) << c.name;
        if (c.checksum != UPDATE_OK) {
            EXPECT_EQ(image.Font(), before) << c.name;
        }
    }
}

// Answering nonzero at step 65 cancels WriteSerialNumber before the font changes, and step 75
// cancels RecalcCheckSum. Each step reports once, before its work. The second line names the file
// without its extension, and the first line holds the full path.
TEST(ChecksumTest, StopRequestsAtTheirReports) {
    enginetest::Recorder recorder;
    const Bytes font = FontBuilder().Build();
    RevisedImage image(font, "m", Bytes{0, 'w'});
    recorder.stopAtStep = 65;
    EXPECT_EQ(image.Serial(&enginetest::Recorder::Callback, &recorder), UPDATE_CANCELLED);
    EXPECT_EQ(image.Font(), font);
    recorder.stopAtStep = 75;
    EXPECT_EQ(image.Checksum(&enginetest::Recorder::Callback, &recorder), UPDATE_CANCELLED);
    ASSERT_EQ(recorder.Steps(), (std::vector<std::int32_t>{65, 75}));
    EXPECT_EQ(recorder.reports[0].line2,
              "QnVeltoriStdDBのファイルにシリアルナンバーを書き込んでいます。");
    EXPECT_EQ(recorder.reports[1].line2,
              "QnVeltoriStdDBのファイルにチェックサムを再計算しています。");
    EXPECT_EQ(recorder.reports[1].line1, "/f/QnVeltoriStdDB.otfの改訂をしています。");
}

}  // namespace
}  // namespace kelvaro
