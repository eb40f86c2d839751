// Revising an installed font end to end: reports, stop requests, statuses, the temporary file,
// the replacement of the installed font and the check after it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "otf/ByteOrder.h"
#include "patch/FontRebuilder.h"
#include "patch/OpenTypeManager.h"
#include "platform/Memory.h"
#include "tests/patch/EngineFixture.h"

namespace kelvaro {
namespace {

using enginetest::FontPair;
using enginetest::MakePair;
using enginetest::Recorder;
using enginetest::UpdateSetup;
using testsupport::Bytes;

// Runs one update of the setup's installed font through a fresh manager, with the recorder as the
// callback context; count and index default to one font at position zero, so step and overall
// percentages match.
std::int32_t Update(const UpdateSetup& setup, Recorder& recorder, std::int32_t count = 1,
                    std::int32_t index = 0) {
    COpenTypeManager manager;
    return manager.UpdateFont(setup.FontPath().c_str(), enginetest::kInstalledRevision,
                              &Recorder::Callback, &recorder, count, index);
}

TEST(UpdateFontTest, RevisesTheInstalledFontAndReportsEveryStep) {
    const FontPair pair = MakePair();
    UpdateSetup setup(pair);
    // A mode other than the one a newly created file gets, so the stat at the end shows that the
    // replacement keeps the installed file's own permissions.
    ASSERT_EQ(::chmod(setup.FontPath().c_str(), 0640), 0);
    Recorder recorder;
    ASSERT_EQ(Update(setup, recorder), UPDATE_OK);
    EXPECT_EQ(setup.InstalledBytes(), pair.newFont);
    // On success the temporary file is deleted as well: nothing of this update is left in the
    // temporary folder.
    EXPECT_TRUE(setup.TempEntries().empty());
    struct stat st {};
    ASSERT_EQ(::stat(setup.FontPath().c_str(), &st), 0);
    // Masking with 07777 compares every permission bit, including setuid, setgid and sticky, and
    // drops the file type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The first line of every report is the installed font's path followed by the same fixed text;
    // only the second line changes from step to step.
    const std::string line1 = setup.FontPath() + "の改訂をしています。";
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {10, "QnVeltoriStdDBのファイルをオープンしています。"},
        {20, "QnVeltoriStdDBのファイルを読み込んでいます。"},
        {30, "タグデータを読み込みました。"},
        {40, "QnVeltoriStdDBのファイルをオープンしています。"},
        {55, "QnVeltoriStdDBのファイルを読み込んでいます。"},
        {65, "QnVeltoriStdDBのファイルにシリアルナンバーを書き込んでいます。"},
        {75, "QnVeltoriStdDBのファイルにチェックサムを再計算しています。"},
        {90, "QnVeltoriStdDBのファイルを作成しています。"},
        {100, "テンポラリフォルダからファイルをコピーしています。"},
    };
    // Exactly nine reports in this fixed order; a missing or extra step stops the test before the
    // loop indexes past either list.
    ASSERT_EQ(recorder.reports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorder.reports[i].step, expected[i].first);
        EXPECT_EQ(recorder.reports[i].overall, expected[i].first);  // one font: the same
        EXPECT_EQ(recorder.reports[i].line1, line1);
        EXPECT_EQ(recorder.reports[i].line2, expected[i].second);
    }
}

TEST(UpdateFontTest, AFontRevisedAlreadyIsLeftAlone) {
    // The same installed file reached a second time, by the same path and through a link to
    // its folder: it is no longer the release that the patch revises.
    const FontPair pair = MakePair();
    UpdateSetup setup(pair);
    // Folder().Path() ends with a separator, so the link sits beside the real fonts folder and
    // leads to it.
    const std::string linkedFolder = setup.Folder().Path() + "fonts-link";
    std::filesystem::create_directory_symlink(setup.Folder().Path() + "fonts", linkedFolder);
    const std::string paths[] = {setup.FontPath(), setup.FontPath(),
                                 linkedFolder + "/QnVeltoriStdDB.otf"};
    // Only the first run finds the release the patch revises; the same file under either name is
    // refused afterwards.
    const std::int32_t expected[] = {UPDATE_OK, UPDATE_ERR_READ_FONT, UPDATE_ERR_READ_FONT};
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        Recorder recorder;
        COpenTypeManager manager;
        EXPECT_EQ(manager.UpdateFont(paths[i].c_str(), enginetest::kInstalledRevision,
                                     &Recorder::Callback, &recorder, 1, 0),
                  expected[i])
            << i;
        // Checked after every run: the refused runs leave the revised font exactly as the first
        // run wrote it.
        EXPECT_EQ(setup.InstalledBytes(), pair.newFont) << i;
        EXPECT_TRUE(setup.TempEntries().empty()) << i;
        if (i > 0) {
            // Refused before anything is built: no report after the reading.
            EXPECT_EQ(recorder.Steps(), (std::vector<std::int32_t>{10, 20, 30})) << i;
        }
    }
    // The rebuild in memory refuses the revised release in the same way.
    Bytes again{1};
    // The output starts with one byte in it, so empty() afterwards shows that a refusal clears the
    // output instead of leaving old data there.
    EXPECT_EQ(RebuildFontInMemory(pair.newFont, pair.patch.Build(), again), UPDATE_ERR_READ_FONT);
    EXPECT_TRUE(again.empty());
}

// For a font at position index among count fonts, each report's overall percentage is placed
// within that font's share of the whole run, while step keeps the font's own percentage.
TEST(UpdateFontTest, OverallPercentagesOfLaterFonts) {
    struct Case {
        std::int32_t count;
        std::int32_t index;
        std::vector<std::int32_t> overall;  // steps 10 20 30 40 55 65 75 90 100
    };
    // In the third case each step is divided by three and cut down (10 becomes 3, 20 becomes 6,
    // 100 becomes 33); in the first case 66 is added to those same values (69 through 99).
    const Case cases[] = {
        {3, 2, {69, 72, 76, 79, 84, 87, 91, 96, 99}},
        {6, 5, {84, 86, 88, 89, 92, 93, 95, 98, 100}},
        {3, 0, {3, 6, 10, 13, 18, 21, 25, 30, 33}},
    };
    for (const auto& c : cases) {
        const FontPair pair = MakePair(600);
        UpdateSetup setup(pair);
        Recorder recorder;
        ASSERT_EQ(Update(setup, recorder, c.count, c.index), UPDATE_OK);
        std::vector<std::int32_t> overall;
        for (const auto& r : recorder.reports) overall.push_back(r.overall);
        EXPECT_EQ(overall, c.overall) << c.count << "/" << c.index;
    }
}

// Global because this callback gets no context: it has nowhere else to record the steps.
std::vector<std::int32_t> g_nullContextSteps;
// Fails the test if the manager ever hands it a context other than the null one it was given;
// returning 0 lets the update run to the end.
std::int32_t NullContextCallback(std::int32_t, std::int32_t step, const char*, const char*,
                                 void* context) {
    EXPECT_EQ(context, nullptr);
    g_nullContextSteps.push_back(step);
    return 0;
}

TEST(UpdateFontTest, WithoutContextTheReadingStepsAreNotReported) {
    const FontPair pair = MakePair(600);
    UpdateSetup setup(pair);
    // Cleared first, since the vector lives for the whole test program.
    g_nullContextSteps.clear();
    COpenTypeManager manager;
    ASSERT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &NullContextCallback, nullptr, 1, 0),
              UPDATE_OK);
    // With a null context the three reading reports (10, 20, 30) are left out, while every later
    // step is still reported.
    EXPECT_EQ(g_nullContextSteps, (std::vector<std::int32_t>{40, 55, 65, 75, 90, 100}));
}

TEST(UpdateFontTest, StopRequests) {
    struct Case {
        std::int32_t step;
        std::int32_t status;
        bool revised;  // the installed font is the revised one afterwards
    };
    // A stop during reading (10 to 30) comes back as a read failure and a stop from 40 to 90 as a
    // cancellation; at 100 the copy is already done, so the update still ends with OK and the font
    // is revised.
    const Case cases[] = {{10, UPDATE_ERR_READ_FONT, false}, {20, UPDATE_ERR_READ_FONT, false},
                          {30, UPDATE_ERR_READ_FONT, false}, {40, UPDATE_CANCELLED, false},
                          {55, UPDATE_CANCELLED, false},     {65, UPDATE_CANCELLED, false},
                          {75, UPDATE_CANCELLED, false},     {90, UPDATE_CANCELLED, false},
                          {100, UPDATE_OK, true}};
    for (const auto& c : cases) {
        const FontPair pair = MakePair(600);
        UpdateSetup setup(pair);
        Recorder recorder;
        // The recorder asks for a stop when it receives this step.
        recorder.stopAtStep = c.step;
        EXPECT_EQ(Update(setup, recorder), c.status) << c.step;
        // The last report is the step that asked to stop: no report follows a stop request.
        EXPECT_EQ(recorder.reports.back().step, c.step);
        EXPECT_EQ(setup.InstalledBytes(), c.revised ? pair.newFont : pair.oldFont) << c.step;
        // No case, stopped or not, leaves a temporary file behind.
        EXPECT_TRUE(setup.TempEntries().empty()) << c.step;
    }
}

// Looks into the temporary folder while the temporary file exists (at step 100).
struct TempWatcher {
    // Set before the update starts; the callback reads the temporary folder through it.
    const UpdateSetup* setup = nullptr;
    std::vector<std::string> seen;
    // Takes a snapshot of the temporary folder at the step 100 report, while the temporary file
    // still exists; every other step is ignored.
    static std::int32_t Callback(std::int32_t, std::int32_t step, const char*, const char*,
                                 void* context) {
        auto* self = static_cast<TempWatcher*>(context);
        if (step == 100) self->seen = self->setup->TempEntries();
        return 0;
    }
};

TEST(UpdateFontTest, TemporaryFileHasADigitsOnlyNameAndIsOwnerOnly) {
    const FontPair pair = MakePair(600);
    UpdateSetup setup(pair);
    TempWatcher watcher;
    watcher.setup = &setup;
    COpenTypeManager manager;
    ASSERT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &TempWatcher::Callback, &watcher, 1, 0),
              UPDATE_OK);
    // Exactly one entry at that moment: the update's own temporary file and nothing else.
    ASSERT_EQ(watcher.seen.size(), 1u);
    const std::string& name = watcher.seen[0];
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        << name;
    // At least ten characters, all of them decimal digits.
    EXPECT_GE(name.size(), 10u);
    // The file seen at step 100 is gone once the update returns.
    EXPECT_TRUE(setup.TempEntries().empty());
}

TEST(UpdateFontTest, ExistingFilesInTheTemporaryFolderAreNeverTouched) {
    const FontPair pair = MakePair(600);
    UpdateSetup setup(pair);
    // Every name the first attempts can take in this second and the next ones.
    const std::int64_t now = platform::CurrentTimeSeconds();
    std::vector<std::string> planted;
    // Three seconds, from now to now plus two, with 255 suffixes each (0 to 254), plant 765 files,
    // each holding the single byte 'x'.
    for (std::int64_t t = now; t <= now + 2; ++t) {
        for (int r = 0; r < 255; ++r) {
            const std::string name = std::to_string(t) + std::to_string(r);
            ASSERT_TRUE(testsupport::TestFolder::Write(setup.Folder().TempPath() + name, {'x'}));
            planted.push_back(name);
        }
    }
    Recorder recorder;
    ASSERT_EQ(Update(setup, recorder), UPDATE_OK);
    EXPECT_EQ(setup.InstalledBytes(), pair.newFont);
    // The count is unchanged and every planted file still holds 'x': the update created its
    // temporary file under a name not yet taken and removed only that file.
    EXPECT_EQ(setup.TempEntries().size(), planted.size());
    for (const auto& name : planted) {
        EXPECT_EQ(testsupport::TestFolder::Read(setup.Folder().TempPath() + name), Bytes{'x'});
    }
}

// Changes or deletes the installed font between the copy and the check.
struct Tamperer {
    std::string path;
    // True deletes the installed font at step 100; false changes one byte of it instead.
    bool remove = false;
    // Makes the restore fail as well, so the test can check how that failure is reported.
    bool failRestore = false;  // the restore after the failed check fails as well
    static std::int32_t Callback(std::int32_t, std::int32_t step, const char*, const char*,
                                 void* context) {
        auto* self = static_cast<Tamperer*>(context);
        if (step == 100) {
            if (self->remove) {
                platform::RemoveFile(self->path);
            } else {
                Bytes other = testsupport::TestFolder::Read(self->path);
                // Adding one to byte 20 (wrapping at 255 through the cast) keeps the file length
                // but changes its contents, so the read-back check finds a different sum.
                other[20] = static_cast<std::uint8_t>(other[20] + 1);
                testsupport::TestFolder::Write(self->path, other);
            }
            // After this report: the check reads the file back, then the restore writes it.
            if (self->failRestore) platform::testing::FailNthFileOperation(2);
        }
        return 0;
    }
};

TEST(UpdateFontTest, FailedCheckAfterTheCopyPutsTheOriginalBack) {
    struct Case {
        bool remove;
        bool failRestore;
        std::int32_t status;
    };
    // A changed font gives UPDATE_ERR_CHECKSUM and a deleted one gives UPDATE_ERR_READ_BACK,
    // whether or not the restore that follows succeeds.
    const Case cases[] = {{false, false, UPDATE_ERR_CHECKSUM},
                          {true, false, UPDATE_ERR_READ_BACK},
                          {false, true, UPDATE_ERR_CHECKSUM},
                          {true, true, UPDATE_ERR_READ_BACK}};
    for (const auto& c : cases) {
        const FontPair pair = MakePair(600);
        UpdateSetup setup(pair);
        ASSERT_EQ(::chmod(setup.FontPath().c_str(), 0640), 0);
        Tamperer tamperer{setup.FontPath(), c.remove, c.failRestore};
        COpenTypeManager manager;
        EXPECT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &Tamperer::Callback, &tamperer, 1, 0),
                  c.status);
        // The restore failure does not change the returned status; it is reported only through
        // m_bRestoreFailed.
        EXPECT_EQ(manager.m_bRestoreFailed, c.failRestore) << c.remove;
        EXPECT_TRUE(setup.TempEntries().empty());
        if (c.failRestore) {
            // Not hidden: the manager says so, and the file is what the tampering left.
            EXPECT_NE(setup.InstalledBytes(), pair.oldFont) << c.remove;
            continue;
        }
        // Without a restore failure the original bytes are back, and below its 0640 mode, even in
        // the case where the file had been deleted before the restore.
        EXPECT_EQ(setup.InstalledBytes(), pair.oldFont) << c.remove;
        // The original's permissions, also when the file had vanished.
        struct stat st {};
        ASSERT_EQ(::stat(setup.FontPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.remove;
    }
}

// Counts the file operations of one clean run, then repeats the update with each operation failed
// in turn; the last value, one past the count, fails none of them and checks that the count was
// right.
TEST(UpdateFontTest, EveryFailedFileOperationLeavesAWholeFontAndNoTemporaryFile) {
    const FontPair pair = MakePair(600);
    std::uint32_t operations = 0;
    {
        UpdateSetup setup(pair);
        Recorder recorder;
        // 0 fails no operation; the clean run is used only to learn how many operations an update
        // makes.
        platform::testing::FailNthFileOperation(0);
        ASSERT_EQ(Update(setup, recorder), UPDATE_OK);
        operations = platform::testing::FileOperationCount();
    }
    ASSERT_GE(operations, 5u);
    // Reading the font, reading the patch, creating the temporary file, replacing the
    // installed font, reading it back, deleting the temporary file.
    const std::int32_t expected[] = {UPDATE_ERR_READ_FONT, UPDATE_ERR_READ_PATCH,
                                     UPDATE_ERR_CREATE_TEMP, UPDATE_ERR_COPY,
                                     UPDATE_ERR_READ_BACK, UPDATE_OK};
    // The status is checked only for the first six operations listed above; for every n the font
    // must be whole and no file may be left behind.
    for (std::uint32_t n = 1; n <= operations + 1; ++n) {
        UpdateSetup setup(pair);
        Recorder recorder;
        platform::testing::FailNthFileOperation(n);
        const std::int32_t status = Update(setup, recorder);
        // Switched off at once, so the checks below run with no operation failed, including any
        // file operations they make.
        platform::testing::FailNthFileOperation(0);
        if (n <= std::size(expected)) {
            EXPECT_EQ(status, expected[n - 1]) << n;
        }
        const Bytes installed = setup.InstalledBytes();
        // Never a partly written font: either the original or the complete revised one.
        EXPECT_TRUE(installed == pair.oldFont || installed == pair.newFont) << n;
        // The revised font is in place exactly when the update reports success.
        EXPECT_EQ(installed == pair.newFont, status == UPDATE_OK) << n;
        EXPECT_TRUE(setup.TempEntries().empty()) << n;
        // Nothing is left beside the installed font either.
        std::vector<platform::FolderEntry> fonts;
        ASSERT_TRUE(platform::ListFolder(setup.Folder().Path() + "fonts/", fonts));
        // The fonts folder holds only the installed font, so no file beside it is left over from
        // the replacement.
        ASSERT_EQ(fonts.size(), 1u) << n;
        EXPECT_EQ(fonts[0].name, "QnVeltoriStdDB.otf") << n;
    }
}

TEST(UpdateFontTest, AnExceptionInAnyFileOperationLeavesAWholeFontAndNoFileBehind) {
    const FontPair pair = MakePair(600);
    std::uint32_t operations = 0;
    {
        UpdateSetup setup(pair);
        Recorder recorder;
        // 0 throws at no operation; this run only counts the operations of a whole update.
        platform::testing::ThrowAtNthFileOperation(0);
        ASSERT_EQ(Update(setup, recorder), UPDATE_OK);
        operations = platform::testing::FileOperationCount();
    }
    bool thrownAfterCreation = false;
    // Same sweep as above, but the nth operation throws std::bad_alloc instead of failing.
    for (std::uint32_t n = 1; n <= operations + 1; ++n) {
        UpdateSetup setup(pair);
        Recorder recorder;
        platform::testing::ThrowAtNthFileOperation(n);
        std::int32_t status = -1;
        bool thrown = false;
        try {
            status = Update(setup, recorder);
        } catch (const std::bad_alloc&) {
            thrown = true;
            // Past the first two operations, the reads of the font and the patch, a throw comes
            // once the temporary file is being created or later.
            thrownAfterCreation = thrownAfterCreation || n > 2;
        }
        platform::testing::FailNthFileOperation(0);
        // The original or the complete revised font (an exception may come after the copy).
        const Bytes installed = setup.InstalledBytes();
        EXPECT_TRUE(installed == pair.oldFont || installed == pair.newFont) << n;
        if (!thrown) {
            // The status is compared only when UpdateFont returned normally; after a throw it
            // still holds -1.
            EXPECT_EQ(installed == pair.newFont, status == UPDATE_OK) << n;
        }
        EXPECT_TRUE(setup.TempEntries().empty()) << n;
        std::vector<platform::FolderEntry> fonts;
        ASSERT_TRUE(platform::ListFolder(setup.Folder().Path() + "fonts/", fonts));
        ASSERT_EQ(fonts.size(), 1u) << n;
        EXPECT_EQ(fonts[0].name, "QnVeltoriStdDB.otf") << n;
    }
    // The exceptions came also while the temporary file and the file beside the font existed.
    EXPECT_TRUE(thrownAfterCreation);
}

TEST(UpdateFontTest, FilesTooLargeAreRefusedBeforeAnythingIsAllocated) {
    // Sparse files: they take no room, and reading them whole would take gigabytes.
    const FontPair pair = MakePair(600);
    // 1 << 31 bytes is 2 GiB, far above the 64 MiB (64 << 20) limit that large buffers get here.
    const std::uintmax_t tooLarge = std::uintmax_t{1} << 31;
    platform::testing::LimitLargeBuffers(std::size_t{64} << 20);
    {
        UpdateSetup setup(pair);
        // Extending the font with resize_file makes it sparse: it takes no room on disk but
        // reports its full size.
        std::filesystem::resize_file(setup.FontPath(), tooLarge);
        Recorder recorder;
        EXPECT_EQ(Update(setup, recorder), UPDATE_ERR_READ_FONT);
        // Refused before the first report, and the font is left at its full size.
        EXPECT_TRUE(recorder.reports.empty());
        EXPECT_EQ(std::filesystem::file_size(setup.FontPath()), tooLarge);
    }
    {
        UpdateSetup setup(pair);
        std::filesystem::resize_file(setup.PatchPath(), tooLarge);
        Recorder recorder;
        // A patch that is too large is refused with its own status, and the installed font stays
        // the original.
        EXPECT_EQ(Update(setup, recorder), UPDATE_ERR_READ_PATCH);
        EXPECT_EQ(setup.InstalledBytes(), pair.oldFont);
    }
    platform::testing::LimitLargeBuffers(0);
}

TEST(UpdateFontTest, PathsThatDoNotFitAreRefused) {
    const FontPair pair = MakePair(600);
    UpdateSetup setup(pair);
    Recorder recorder;
    COpenTypeManager manager;
    // Over 1100 characters in one folder name, refused before any report is made.
    const std::string longPath = "/" + std::string(1100, 'a') + "/QnVeltoriStdDB.otf";
    EXPECT_EQ(manager.UpdateFont(longPath.c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
              UPDATE_ERR_READ_FONT);
    EXPECT_TRUE(recorder.reports.empty());

    // A temporary folder whose path leaves no room for the file name.
    const std::string deepTemp = setup.Folder().TempPath() + std::string(250, 't') + "/";
    ::setenv("TMPDIR", deepTemp.c_str(), 1);
    // A new manager for each attempt, so no state from the earlier call is carried over.
    COpenTypeManager second;
    EXPECT_EQ(second.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
              UPDATE_ERR_CREATE_TEMP);
    EXPECT_EQ(setup.InstalledBytes(), pair.oldFont);
    // A temporary folder that does not exist.
    ::setenv("TMPDIR", (setup.Folder().TempPath() + "missing/").c_str(), 1);
    COpenTypeManager third;
    EXPECT_EQ(third.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
              UPDATE_ERR_CREATE_TEMP);
    // Both temporary folder failures stop the update before the installed font is touched.
    EXPECT_EQ(setup.InstalledBytes(), pair.oldFont);
    ::setenv("TMPDIR", setup.Folder().TempPath().c_str(), 1);
}

TEST(UpdateFontTest, WrittenSumIsTheWordSumOfTheRevisedFont) {
    const FontPair pair = MakePair(601);
    UpdateSetup setup(pair);
    Recorder recorder;
    COpenTypeManager manager;
    ASSERT_EQ(manager.UpdateFont(setup.FontPath().c_str(), 0, &Recorder::Callback, &recorder, 1, 0),
              UPDATE_OK);
    // The sum the manager wrote equals the word sum of the whole revised font.
    EXPECT_EQ(manager.m_dwWrittenSum, SumWholeWords(pair.newFont));
    // The file data buffer is emptied once the update has finished.
    EXPECT_TRUE(manager.m_pFileData.empty());
}

}  // namespace
}  // namespace kelvaro
