// Broken fonts and broken patches: each gets its status, nothing crashes, nothing is read or
// written outside a buffer (the sanitizer build runs this), and the installed font is untouched.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "patch/FontRebuilder.h"
#include "patch/OpenTypeManager.h"
#include "tests/patch/EngineFixture.h"

namespace kelvaro {
namespace {

using enginetest::FontPair;
using enginetest::MakePair;
using enginetest::Recorder;
using enginetest::UpdateSetup;
using testsupport::Bytes;
using testsupport::FontBuilder;
using testsupport::PatchBuilder;

// Changes the valid pair; the returned bytes replace the installed font or the patch file.
struct Case {
    const char* name;
    std::function<Bytes(const FontPair&)> font;   // null: the valid installed font
    std::function<Bytes(const FontPair&)> patch;  // null: the valid patch
    // Expected status, the same for UpdateFont and for RebuildFontInMemory.
    std::int32_t status;
};

// Edits a copy of the valid patch builder and builds it. The shared pair stays valid for the cases
// that follow.
Bytes PatchWith(const FontPair& pair, const std::function<void(PatchBuilder&)>& change) {
    PatchBuilder patch = pair.patch;
    change(patch);
    return patch.Build();
}

// Keeps at most size bytes; a size beyond the data leaves it whole.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(std::min(bytes.size(), size));
    return bytes;
}

// Index of the first entry that carries a piece block, or 0 when no entry does.
std::size_t FirstEntryWithPieces(const PatchBuilder& patch) {
    for (std::size_t k = 0; k < patch.entries.size(); ++k) {
        if (patch.entries[k].pieces) return k;
    }
    return 0;
}

// Length of a table of the installed font (0 when it has none).
std::uint32_t InstalledLength(const FontPair& pair, const std::string& tag) {
    // A failed directory read is reported as a test failure, and the loop then searches whatever
    // the vector holds.
    std::vector<testsupport::DirectoryEntry> directory;
    EXPECT_TRUE(testsupport::ReadDirectory(pair.oldFont, directory));
    for (const auto& e : directory) {
        if (e.tag == tag) return e.length;
    }
    return 0;
}

// The entry of the table placed last in the revised font.
std::size_t LastPlacedEntry(const PatchBuilder& patch) {
    // On equal offsets the earlier entry is kept, because only a strictly greater offset replaces
    // it.
    std::size_t last = 0;
    for (std::size_t k = 0; k < patch.entries.size(); ++k) {
        if (patch.entries[k].newOffset > patch.entries[last].newOffset) last = k;
    }
    return last;
}

// Only the revised font changes: its name table is replaced, and a fresh patch is made from the
// installed font to it. The patch file stays well formed, and the fault shows only when the
// revised name table is read.
Bytes RevisedWithName(const FontPair& pair, Bytes nameTable) {
    FontBuilder revised = pair.revised;
    revised.Table("name", std::move(nameTable));
    return testsupport::MakePatch(pair.oldFont, revised.Build(), enginetest::kFontName,
                                  enginetest::kInstalledRevision)
        .Build();
}

std::vector<Case> Cases() {
    // Builds a font whose name table holds just the given records.
    const auto name = [](std::vector<testsupport::NameRecord> records) {
        return FontBuilder().Names(enginetest::kFontName, "m", "w").NameRecords(std::move(records));
    };
    // Builds a font with the default name table, but with one 16-bit field at offset at
    // overwritten with value.
    const auto brokenName = [](std::size_t at, std::uint16_t value) {
        Bytes table = testsupport::MakeNameTable(
            FontBuilder::DefaultNameRecords(enginetest::kFontName, "m", "w"));
        testsupport::PutU16(table, at, value);
        return FontBuilder().Table("name", table).Build();
    };
    // A fault in the installed font gives UPDATE_ERR_READ_FONT, and a fault met while reading the
    // patch file gives UPDATE_ERR_READ_PATCH. Faults that appear only when the patch is laid
    // against the installed or revised tables also give UPDATE_ERR_READ_FONT. A broken revised
    // name table gives UPDATE_ERR_NO_NAME, and a broken revised head table gives
    // UPDATE_ERR_NO_HEAD.
    return {
        // Installed fonts.
        {"empty font", [](const FontPair&) { return Bytes{}; }, nullptr, UPDATE_ERR_READ_FONT},
        {"truncated offset table", [](const FontPair& p) { return Cut(p.oldFont, 9); }, nullptr,
         UPDATE_ERR_READ_FONT},
        {"directory outside the file", [](const FontPair& p) { return Cut(p.oldFont, 12 + 16 * 10); },
         nullptr, UPDATE_ERR_READ_FONT},
        {"table outside the file", [](const FontPair& p) { return Cut(p.oldFont, p.oldFont.size() - 40); },
         nullptr, UPDATE_ERR_READ_FONT},
        {"table offset far outside",
         [](const FontPair& p) { Bytes f = p.oldFont; testsupport::PutU32(f, 12 + 8, 0xFFFFFFF0u); return f; },
         nullptr, UPDATE_ERR_READ_FONT},
        {"TrueType signature",
         [](const FontPair& p) { Bytes f = p.oldFont; testsupport::PutU32(f, 0, testsupport::kSignatureTrueType); return f; },
         nullptr, UPDATE_ERR_READ_FONT},
        {"ttcf signature",
         [](const FontPair& p) { Bytes f = p.oldFont; testsupport::PutU32(f, 0, testsupport::kSignatureTtcf); return f; },
         nullptr, UPDATE_ERR_READ_FONT},
        {"DSIG table", [](const FontPair&) { return FontBuilder().Table("DSIG", Bytes(8, 0)).Build(); },
         nullptr, UPDATE_ERR_READ_FONT},
        {"no name table", [](const FontPair&) { return FontBuilder().Remove("name").Build(); }, nullptr,
         UPDATE_ERR_READ_FONT},
        {"no Windows name ID 13",
         [=](const FontPair&) { return name({{1, 0, 0, 13, testsupport::Latin("m")}}).Build(); },
         nullptr, UPDATE_ERR_READ_FONT},
        {"name records outside the table", [=](const FontPair&) { return brokenName(2, 500); },
         nullptr, UPDATE_ERR_READ_FONT},
        {"name string outside the table", [=](const FontPair&) { return brokenName(6 + 12 * 5 + 10, 0xFF00); },
         nullptr, UPDATE_ERR_READ_FONT},
        // Patches.
        {"empty patch", nullptr, [](const FontPair&) { return Bytes{}; }, UPDATE_ERR_READ_PATCH},
        {"truncated header", nullptr, [](const FontPair& p) { return Cut(p.patch.Build(), 45); },
         UPDATE_ERR_READ_PATCH},
        {"truncated entry records", nullptr,
         [](const FontPair& p) { return Cut(p.patch.Build(), 53 + 18 * 3 + 5); }, UPDATE_ERR_READ_PATCH},
        {"truncated piece block", nullptr,
         [](const FontPair& p) {
             // The cut lands six bytes into the piece block of the first entry that has one, so
             // that block breaks off partway.
             return Cut(p.patch.Build(), p.patch.PieceOffsetOf(FirstEntryWithPieces(p.patch)) + 6);
         },
         UPDATE_ERR_READ_PATCH},
        {"truncated new-piece data", nullptr,
         [](const FontPair& p) { Bytes b = p.patch.Build(); return Cut(b, b.size() - 1); },
         UPDATE_ERR_READ_PATCH},
        {"piece offset at the end", nullptr,
         [](const FontPair& p) {
             PatchBuilder b = p.patch;
             // The first build gives the patch's size. The rebuilt patch points the first entry's
             // pieces exactly at that end, where no piece data remains.
             b.entries[0].pieceOffsetOverride = static_cast<std::uint32_t>(b.Build().size());
             return b.Build();
         },
         UPDATE_ERR_READ_PATCH},
        {"piece offset far past the end", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries[2].pieceOffsetOverride = 0xFFFFFFFFu; }); },
         UPDATE_ERR_READ_PATCH},
        {"piece count beyond the file", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [&p](PatchBuilder& b) {
                 // A count of 0x10000000 old pieces promises far more records than the patch
                 // holds.
                 b.entries[FirstEntryWithPieces(p.patch)].pieces->oldCountOverride = 0x10000000u;
             });
         },
         UPDATE_ERR_READ_PATCH},
        {"new-piece length beyond the file", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [&p](PatchBuilder& b) {
                 // A new-piece length of 0x7FFFFFFF runs far past the end of the patch.
                 b.entries[FirstEntryWithPieces(p.patch)].pieces->newPieces.at(0).lengthOverride = 0x7FFFFFFFu;
             });
         },
         UPDATE_ERR_READ_PATCH},
        {"piece outside the installed table", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [&p](PatchBuilder& b) {
                 // An old piece from 4090 for 100 bytes lies beyond the installed table. The patch
                 // file itself stays readable, and the status is UPDATE_ERR_READ_FONT.
                 b.entries[FirstEntryWithPieces(p.patch)].pieces->oldPieces.push_back({4090, 100, 0});
             });
         },
         UPDATE_ERR_READ_FONT},
        {"piece outside the revised table", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [&p](PatchBuilder& b) {
                 auto& e = b.entries[FirstEntryWithPieces(p.patch)];
                 // A new piece starting at newLength + 4 lies wholly past the revised table.
                 e.pieces->newPieces.push_back({e.newLength + 4, {1, 2}, {}});
             });
         },
         UPDATE_ERR_READ_FONT},
        {"piece reading the installed table's padding", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [&p](PatchBuilder& b) {
                 for (auto& e : b.entries) {
                     // This picks the first table whose installed length is not a multiple of 4,
                     // so padding follows it. A piece at length − 1 for 2 bytes takes the table's
                     // last byte and one padding byte.
                     const std::uint32_t length = InstalledLength(p, e.tag);
                     if (length % 4 == 0) continue;
                     // An entry without pieces first gets one piece copying its whole installed
                     // table, so the added piece is the only faulty one.
                     if (!e.pieces) {
                         e.pieces.emplace();
                         e.pieces->oldPieces.push_back({0, length, 0});
                     }
                     e.pieces->oldPieces.push_back({length - 1, 2, 0});
                     return;
                 }
                 // Fails the test when the builder gives no table that needs padding.
                 ADD_FAILURE() << "every installed table has a length of a multiple of 4";
             });
         },
         UPDATE_ERR_READ_FONT},
        {"revised font longer than its last table", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.newFontLength += 4; }); },
         UPDATE_ERR_READ_FONT},
        {"revised font length far past its last table", nullptr,
         [](const FontPair& p) {
             // Setting bit 0x04000000 adds 0x04000000 to any length below it, far past the last
             // table.
             return PatchWith(p, [](PatchBuilder& b) { b.newFontLength |= 0x04000000u; });
         },
         UPDATE_ERR_READ_FONT},
        {"table offset not a multiple of 4", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [](PatchBuilder& b) {
                 // The last-placed table moves by 2 and the font length grows by 2 with it. The
                 // table stays inside the font, so only its alignment is at fault.
                 b.entries[LastPlacedEntry(b)].newOffset += 2;
                 b.newFontLength += 2;
             });
         },
         UPDATE_ERR_READ_FONT},
        {"one entry too few", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries.pop_back(); }); },
         UPDATE_ERR_READ_FONT},
        {"one entry too many", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [](PatchBuilder& b) {
                 // The extra entry copies entry 0 but takes the next index, so no index repeats.
                 b.entries.push_back(b.entries[0]);
                 b.entries.back().index = static_cast<std::uint8_t>(b.entries.size() - 1);
             });
         },
         UPDATE_ERR_READ_FONT},
        {"duplicate index", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries[3].index = 2; }); },
         UPDATE_ERR_READ_FONT},
        {"missing index", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries[16].index = 17; }); },
         UPDATE_ERR_READ_FONT},
        {"a tag the font lacks", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries[0].tag = "DSIG"; }); },
         UPDATE_ERR_READ_FONT},
        {"one table named twice", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries[0].tag = b.entries[1].tag; }); },
         UPDATE_ERR_READ_FONT},
        {"table past the revised font's end", nullptr,
         [](const FontPair& p) {
             // Offset newFontLength − 4 leaves at most four bytes for the table at entry 4.
             return PatchWith(p, [](PatchBuilder& b) { b.entries[4].newOffset = b.newFontLength - 4; });
         },
         UPDATE_ERR_READ_FONT},
        {"table offset far past the end", nullptr,
         [](const FontPair& p) {
             return PatchWith(p, [](PatchBuilder& b) { b.entries[4].newOffset = 0xFFFFFFF0u; });
         },
         UPDATE_ERR_READ_FONT},
        {"tables overlapping", nullptr,
         [](const FontPair& p) {
             // Entry 5 is placed on entry 6's offset, so the two tables share bytes.
             return PatchWith(p, [](PatchBuilder& b) { b.entries[5].newOffset = b.entries[6].newOffset; });
         },
         UPDATE_ERR_READ_FONT},
        {"table over the directory", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.entries[5].newOffset = 16; }); },
         UPDATE_ERR_READ_FONT},
        {"revised font shorter than its directory", nullptr,
         [](const FontPair& p) { return PatchWith(p, [](PatchBuilder& b) { b.newFontLength = 40; }); },
         UPDATE_ERR_READ_FONT},
        {"revised name ID 13 string outside its table", nullptr,
         [](const FontPair& p) {
             Bytes table = testsupport::MakeNameTable(
                 FontBuilder::DefaultNameRecords(enginetest::kFontName, "m", "w"));
             // The sixth default record's string offset becomes 0x7000, past the revised name
             // table.
             testsupport::PutU16(table, 6 + 12 * 5 + 10, 0x7000);
             return RevisedWithName(p, table);
         },
         UPDATE_ERR_NO_NAME},
        {"revised name records outside their table", nullptr,
         [](const FontPair& p) {
             Bytes table = testsupport::MakeNameTable({});
             // A count of 30 with no record bytes makes the records run past the table.
             testsupport::PutU16(table, 2, 30);
             return RevisedWithName(p, table);
         },
         UPDATE_ERR_NO_NAME},
        {"revised head too short", nullptr,
         [](const FontPair& p) {
             FontBuilder revised = p.revised;
             // An 8-byte head table is too short for its fields.
             revised.Table("head", Bytes(8, 0));
             return testsupport::MakePatch(p.oldFont, revised.Build(), enginetest::kFontName,
                                           enginetest::kInstalledRevision).Build();
         },
         UPDATE_ERR_NO_HEAD},
    };
}

// Every case must return its status, leave the installed file byte for byte as written, and leave
// no temporary entries.
TEST(BadInputTest, UpdateFontGivesTheStatusAndLeavesTheFontAlone) {
    const FontPair pair = MakePair(1000);
    for (const auto& c : Cases()) {
        const Bytes font = c.font ? c.font(pair) : pair.oldFont;
        UpdateSetup setup(pair.oldFont, pair.patch.Build());
        // The catalogue has the valid patch; the broken files take its place afterwards.
        ASSERT_TRUE(testsupport::TestFolder::Write(setup.FontPath(), font));
        if (c.patch) {
            ASSERT_TRUE(testsupport::TestFolder::Write(setup.PatchPath(), c.patch(pair)));
        }
        Recorder recorder;
        COpenTypeManager manager;
        EXPECT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
                  c.status)
            << c.name;
        EXPECT_EQ(setup.InstalledBytes(), font) << c.name;
        EXPECT_TRUE(setup.TempEntries().empty()) << c.name;
    }
}

TEST(BadInputTest, InMemoryRebuildGivesTheSameStatus) {
    const FontPair pair = MakePair(1000);
    for (const auto& c : Cases()) {
        const Bytes font = c.font ? c.font(pair) : pair.oldFont;
        const Bytes patch = c.patch ? c.patch(pair) : pair.patch.Build();
        // revised starts non-empty, so the check shows that a failed rebuild clears it.
        Bytes revised{1, 2, 3};
        EXPECT_EQ(RebuildFontInMemory(font, patch, revised), c.status) << c.name;
        EXPECT_TRUE(revised.empty()) << c.name;
    }
}

#ifdef _WIN32
// A font that the system holds open (it is in use) cannot be replaced: the update ends with
// status 4 and leaves the font, its folder and the temporary folder as they were. (Only Windows
// has such locks.)
TEST(BadInputTest, FontHeldOpenBySystemEndsWithStatus4) {
    const FontPair pair = MakePair(600);
    UpdateSetup setup(pair);
    // The font stays held open for the whole update through this object.
    const platform::testing::CFileHeldOpen held(setup.FontPath());
    // The expected status depends on the lock, so the test stops if the lock could not be taken.
    ASSERT_TRUE(held.Held());
    std::vector<platform::FolderEntry> before;
    // The fonts folder is the font path up to and including its last separator. Comparing its
    // entry counts before and after shows that no file was left beside the font.
    const std::string fonts = setup.FontPath().substr(0, setup.FontPath().find_last_of(
                                                             platform::kPathSeparators) + 1);
    ASSERT_TRUE(platform::ListFolder(fonts, before));
    COpenTypeManager manager;
    EXPECT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, nullptr, nullptr, 1, 0),
              UPDATE_ERR_COPY);
    EXPECT_EQ(setup.InstalledBytes(), pair.oldFont);
    std::vector<platform::FolderEntry> after;
    ASSERT_TRUE(platform::ListFolder(fonts, after));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(setup.TempEntries().empty());
}
#endif

TEST(BadInputTest, MissingFilesAndCatalogue) {
    const FontPair pair = MakePair(600);
    {
        UpdateSetup setup(pair);
        Recorder recorder;
        COpenTypeManager manager;
        const std::string missing = setup.Folder().File("fonts/QnVeltoriStdDB-gone.otf");
        // A font file that does not exist fails before any report is made.
        EXPECT_EQ(manager.UpdateFont(missing.c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
                  UPDATE_ERR_READ_FONT);
        EXPECT_TRUE(recorder.reports.empty());
        // The patch file gone after the catalogue was built.
        platform::RemoveFile(setup.PatchPath());
        COpenTypeManager second;
        EXPECT_EQ(second.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
                  UPDATE_ERR_READ_PATCH);
        // The missing patch leaves the installed font unchanged.
        EXPECT_EQ(setup.InstalledBytes(), pair.oldFont);
    }
    {
        // A font whose name matches no catalogue entry.
        UpdateSetup setup(pair, "OtherFont.otf");
        Recorder recorder;
        COpenTypeManager manager;
        EXPECT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
                  UPDATE_ERR_READ_FONT);
        EXPECT_EQ(setup.InstalledBytes(), pair.oldFont);
    }
    {
        // A TrueType font is refused after the step-10 report with a step-30 report.
        Bytes font = pair.oldFont;
        testsupport::PutU32(font, 0, testsupport::kSignatureTrueType);
        UpdateSetup setup(font, pair.patch.Build());
        Recorder recorder;
        COpenTypeManager manager;
        EXPECT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
                  UPDATE_ERR_READ_FONT);
        // Steps lists the step numbers of the reports in the order they were made.
        EXPECT_EQ(recorder.Steps(), (std::vector<std::int32_t>{10, 30}));
    }
    {
        // A DSIG table ends the reading before any patch is read: no report after 20.
        UpdateSetup setup(FontBuilder().Table("DSIG", Bytes(8, 0)).Build(), pair.patch.Build());
        Recorder recorder;
        COpenTypeManager manager;
        EXPECT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
                  UPDATE_ERR_READ_FONT);
        EXPECT_EQ(recorder.Steps(), (std::vector<std::int32_t>{10, 20}));
    }
}

}  // namespace
}  // namespace kelvaro
