// The search of the (substitute) drives: name tests, depth, identification, download files,
// progress texts, stopping, links and nested mounts.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "tests/discovery/DiscoveryFixture.h"

namespace kelvaro::discoverytest {
namespace {

const Release kVeltori{"QnVeltoriStd-DB", 0x00010000u};
const Release kKarume{"QnKarumeStd-Medium", 0x00020000u};
// Suffix of the single text sent for each drive root, appended to the root as listed.
const std::string kDriveText = "ドライブを検索しました。";
// Suffix of the texts sent while a drive is walked, appended to a sub-folder path.
const std::string kWalkText = "を検索しています。";

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size check stops compare from being given an offset before the string's start.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
bool StartsWith(const std::string& text, const std::string& head) {
    // compare limits the count to what the text holds, so a text shorter than head never matches.
    return text.compare(0, head.size(), head) == 0;
}

// Collects the texts of the search; answers "stop" at the chosen call or text.
struct Recorder {
    std::vector<std::string> texts;
    std::size_t stopAtCall = 0;      // 1-based; 0: never by number
    bool stopAtFirstWalkText = false;

    // context must point to a Recorder. The text is stored before the stop checks, so with
    // stopAtCall = 3 the third call both records its text and answers 1.
    static std::int32_t Callback(const char* text, void* context) {
        auto* self = static_cast<Recorder*>(context);
        self->texts.emplace_back(text);
        if (self->stopAtCall != 0 && self->texts.size() == self->stopAtCall) return 1;
        // Stops at the first walk text; drive texts never end in kWalkText.
        if (self->stopAtFirstWalkText && EndsWith(self->texts.back(), kWalkText)) return 1;
        return 0;
    }
    std::vector<std::string> WalkTexts() const {
        std::vector<std::string> out;
        for (const auto& t : texts) {
            if (EndsWith(t, kWalkText)) out.push_back(t);
        }
        return out;
    }
};

// Counts the multiples of 30 in (before, after]. For before = 25 and after = 65 this gives 2 − 0 =
// 2, for 30 and 60. Deltas are used because g_nFolderCount keeps counting across tests.
std::size_t MultiplesOf30Between(std::uint32_t before, std::uint32_t after) {
    return after / 30 - before / 30;
}

class SearchTest : public DiscoveryFixture {
protected:
    // Makes the given roots the drives (joined as KELVARO_DRIVES joins them).
    void Drives(const std::vector<std::string>& roots) {
        std::string list;
        // The separator goes only between roots, never before the first or after the last.
        for (const auto& r : roots) list += (list.empty() ? std::string() : std::string(1, platform::kDriveListSeparator)) + r;
        platform::testing::SetDriveListVariable(list.c_str());
    }
    std::string PutFont(const std::string& relative, const Release& release) {
        return Put(relative, MakeFont(release));
    }
    std::vector<std::string> FoundPaths() {
        std::vector<std::string> paths;
        CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
        // Paths come out in the controller's record order, which some tests check.
        for (int i = 0; i < ctrl->GetFoundFontCount(); ++i) paths.push_back(ctrl->GetFoundFont(i)->szPath);
        return paths;
    }
    std::vector<std::string> DownloadPaths() {
        std::vector<std::string> paths;
        CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
        for (int i = 0; i < ctrl->GetDownloadFileCount(); ++i) paths.push_back(ctrl->GetDownloadFile(i));
        return paths;
    }
    bool Search(Recorder& recorder) {
        return GetFolderCheckCtrl()->SearchFonts(&Recorder::Callback, &recorder);
    }
};

// The drive root is depth 0 and is not counted, so a to f are depths 1 to 6. Folder h is never
// reached.
TEST_F(SearchTest, FontsDownToDepthSixAreFoundAndDeeperFoldersAreCountedButNotListed) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    const std::string atRoot = PutFont("drive/QnVeltoriStdDB.otf", kVeltori);
    const std::string depth6 = PutFont("drive/a/b/c/d/e/f/QnVeltoriStdDB.otf", kVeltori);
    PutFont("drive/a/b/c/d/e/f/g/QnVeltoriStdDB.otf", kVeltori);
    PutFont("drive/a/b/c/d/e/f/g/h/QnVeltoriStdDB.otf", kVeltori);
    Drives({root});
    // One patch file gives one catalogue entry.
    ASSERT_EQ(GetFolderCheckCtrl()->GetCatalogCount(), 1);

    const std::uint32_t before = g_nFolderCount;
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    // a to f are listed; g is met (and counted) while f is listed, but not listed itself.
    EXPECT_EQ(g_nFolderCount - before, 7u);
    const std::vector<std::string> found = FoundPaths();
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              (std::set<std::string>{atRoot, depth6}));
    EXPECT_EQ(found.size(), 2u);
    for (int i = 0; i < GetFolderCheckCtrl()->GetFoundFontCount(); ++i) {
        const FoundFontRecord* record = GetFolderCheckCtrl()->GetFoundFont(i);
        EXPECT_EQ(record->bSkip, 0);
        EXPECT_EQ(record->dwFontRevision, kVeltori.revision);
    }
}

TEST_F(SearchTest, OnlyNamesPassingTheNameTestsAreOpened) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    struct Case {
        std::string name;
        bool found;
    };
    // 14 bytes of stem, 4 of ".otf" and 21 bytes of padding make 39 bytes; the next name makes 40.
    const std::string name39 = "QnVeltoriStdDB" + std::string(39 - 14 - 4, 'x') + ".otf";
    const std::string name40 = "QnVeltoriStdDB" + std::string(40 - 14 - 4, 'x') + ".otf";
    ASSERT_EQ(name39.size(), 39u);
    ASSERT_EQ(name40.size(), 40u);
    const std::vector<Case> cases = {
        {"QnVeltoriStdDB.otf", true},     {"QnVeltoriStdDB.otf.bak", true},
        {"QnVeltoriStdDB-old.otf", true}, {"QnVeltoriStdDB.OTF", false},
        {"qnveltoristddb.otf", false},    {"XQnVeltoriStdDB.otf", false},
        {"QnVeltoriStd.otf", false},      {"QnVeltoriStdDB", false},
        {"QnVeltoriStdDB.ttf", false},    {name39, true},
        {name40, false},
        // A candidate of another row is identified against every catalogue entry.
        {"QnSelvaStd-UB.otf", true},
    };
    std::set<std::string> expected;
    for (const Case& c : cases) {
        const std::string path = PutFont("drive/" + c.name, kVeltori);
        if (c.found) expected.insert(path);
    }
    Drives({root});
    // The controller is created here, so any file operations it makes happen before the count is
    // restarted.
    GetFolderCheckCtrl();

    platform::testing::FailNthFileOperation(0);  // restarts the count of file operations
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    const unsigned opened = platform::testing::FileOperationCount();
    const std::vector<std::string> found = FoundPaths();
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
    EXPECT_EQ(found.size(), expected.size());
    // One catalogue entry: each candidate is read once, and nothing else is.
    EXPECT_EQ(opened, expected.size());
}

TEST_F(SearchTest, CatalogueEntriesAreTriedInOrderUntilTheFirstAccepts) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    PutPatch("QnKarumeStd-Medium.pa", kKarume);
    // Two catalogue entries now accept kVeltori, so a Veltori file could match twice.
    PutPatch("QnSelvaStd-UB.pa", kVeltori);  // a second entry that also accepts kVeltori
    const std::string root = Folder("drive");
    const std::string veltori = PutFont("drive/QnVeltoriStdDB.otf", kVeltori);
    const std::string karume = PutFont("drive/QnVeltoriStdDB-k.otf", kKarume);
    PutFont("drive/QnVeltoriStdDB-n.otf", {"QnVeltoriStd-DBX", kVeltori.revision});
    PutFont("drive/QnVeltoriStdDB-r.otf", {kVeltori.fontName, kVeltori.revision ^ 1u});
    Drives({root});

    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    ASSERT_EQ(ctrl->GetCatalogCount(), 3);
    int firstVeltori = -1;
    int karumeIndex = -1;
    // Catalogue order need not follow the order the patches were written in, so the indices are
    // looked up.
    for (int k = 0; k < 3; ++k) {
        const PatchCatalogEntry* e = ctrl->GetCatalogEntry(k);
        if (e->dwFontRevision == kKarume.revision) karumeIndex = k;
        else if (firstVeltori < 0) firstVeltori = k;
    }

    platform::testing::FailNthFileOperation(0);
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    // Reads: the accepted files up to their first accepting entry, the others against all three.
    const unsigned expectedReads =
        static_cast<unsigned>(firstVeltori + 1) + static_cast<unsigned>(karumeIndex + 1) + 3u + 3u;
    EXPECT_EQ(platform::testing::FileOperationCount(), expectedReads);

    ASSERT_EQ(ctrl->GetFoundFontCount(), 2);  // each file once, even with two accepting entries
    std::set<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        const FoundFontRecord* record = ctrl->GetFoundFont(i);
        paths.insert(record->szPath);
        // The recorded revision is the one from the entry that accepted the file.
        EXPECT_EQ(record->dwFontRevision,
                  record->szPath == karume ? kKarume.revision : kVeltori.revision);
        EXPECT_EQ(record->bSkip, 0);
    }
    EXPECT_EQ(paths, (std::set<std::string>{veltori, karume}));
}

TEST_F(SearchTest, DownloadFilesAreRecordedEvenWithAnEmptyCatalogue) {
    const std::string root = Folder("drive");
    const std::string add = "drive/ProgramData/Quentlar/Fonts/Download/add/";
    // Only a (directly under "add/") and b (in a sub-folder of "add/") are expected. An extension,
    // a code outside the table, a folder, a lower-case "quentlar", a path without "add/" and a
    // bare code at the root are not recorded.
    const std::string a = Put(add + "40311", testsupport::Latin("x"));
    const std::string b = Put("drive/u/Quentlar/Fonts/Download/add/sub/40315", {});
    Put(add + "40311.txt", {});
    Put(add + "40316", {});
    Folder(add + "40312");
    Put("drive/v/quentlar/Fonts/Download/add/40313", {});
    Put("drive/w/Quentlar/Fonts/Download/40314", {});
    Put("drive/40314", {});
    // With an empty catalogue even a matching font is not recorded.
    PutFont("drive/QnVeltoriStdDB.otf", kVeltori);
    Drives({root});
    ASSERT_EQ(GetFolderCheckCtrl()->GetCatalogCount(), 0);

    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    EXPECT_EQ(GetFolderCheckCtrl()->GetFoundFontCount(), 0);
    const std::vector<std::string> downloads = DownloadPaths();
    EXPECT_EQ(std::set<std::string>(downloads.begin(), downloads.end()),
              (std::set<std::string>{a, b}));
    EXPECT_EQ(downloads.size(), 2u);
}

TEST_F(SearchTest, DriveTextsComeFirstThenEachDriveIsWalkedWhole) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    // The folder names are swapped on purpose: the order of the list, not of the names, decides
    // the walk order.
    const std::string first = Folder("second-listed");
    const std::string second = Folder("first-listed");
    // A root that does not exist still gets its drive text.
    const std::string missing = m_folder.Path() + "no-such-drive/";
    // 40 folders per drive: each drive meets at least one 30th folder.
    for (int i = 0; i < 40; ++i) {
        PutFont("second-listed/d" + std::to_string(i) + "/QnVeltoriStdDB.otf", kVeltori);
        PutFont("first-listed/d" + std::to_string(i) + "/QnVeltoriStdDB.otf", kVeltori);
    }
    // All three drive texts are expected before any walk text.
    Drives({first, missing, second});

    const std::uint32_t before = g_nFolderCount;
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    ASSERT_GE(recorder.texts.size(), 3u);
    EXPECT_EQ(recorder.texts[0], first + kDriveText);
    EXPECT_EQ(recorder.texts[1], missing + kDriveText);
    EXPECT_EQ(recorder.texts[2], second + kDriveText);
    const std::vector<std::string> walk = recorder.WalkTexts();
    // Every text other than the three drive texts must be a walk text.
    EXPECT_EQ(walk.size() + 3, recorder.texts.size());
    // 40 sub-folders per drive, and the roots themselves are not counted.
    EXPECT_EQ(g_nFolderCount - before, 80u);
    // One walk text is expected each time the global folder count reaches a multiple of 30.
    EXPECT_EQ(walk.size(), MultiplesOf30Between(before, g_nFolderCount));
    // Walking texts name sub-folders (ending with the separator), the first drive's first.
    bool inSecond = false;
    for (const std::string& text : walk) {
        const std::string folder = text.substr(0, text.size() - kWalkText.size());
        EXPECT_EQ(folder.back(), platform::kPathSeparator) << text;
        if (StartsWith(folder, second)) inSecond = true;
        else EXPECT_TRUE(StartsWith(folder, first) && !inSecond) << text;
    }
    EXPECT_TRUE(inSecond);
    const std::vector<std::string> found = FoundPaths();
    ASSERT_EQ(found.size(), 80u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The first 40 records come from the first drive walked, the rest from the second.
        EXPECT_TRUE(StartsWith(found[i], i < 40 ? first : second)) << i << " " << found[i];
    }
}

TEST_F(SearchTest, StopAtTheFirstDriveTextWalksNothing) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    PutFont("drive/a/QnVeltoriStdDB.otf", kVeltori);
    Put("drive/x/Quentlar/Fonts/Download/add/40311", {});
    // The second root lies inside the first, but the stop comes before either is walked.
    Drives({root, root + "a/"});

    const std::uint32_t before = g_nFolderCount;
    Recorder recorder;
    // Stopping on the first call also keeps the second drive's text from being sent.
    recorder.stopAtCall = 1;
    EXPECT_FALSE(Search(recorder));
    EXPECT_EQ(recorder.texts, std::vector<std::string>{root + kDriveText});
    EXPECT_EQ(g_nFolderCount, before);
    EXPECT_EQ(GetFolderCheckCtrl()->GetFoundFontCount(), 0);
    // The download file under the first drive is not recorded either.
    EXPECT_EQ(GetFolderCheckCtrl()->GetDownloadFileCount(), 0);
}

TEST_F(SearchTest, StopInTheMiddleOfAWalkKeepsWhatWasFound) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string one = Folder("one");
    const std::string two = Folder("two");
    const std::string early = PutFont("one/QnVeltoriStdDB.otf", kVeltori);
    for (int i = 0; i < 60; ++i) {
        PutFont("two/d" + std::to_string(i) + "/QnVeltoriStdDB.otf", kVeltori);
    }
    Drives({one, two});

    const std::uint32_t before = g_nFolderCount;
    Recorder recorder;
    // With 60 sub-folders in drive two, some folder there is sure to bring the count to a multiple
    // of 30.
    recorder.stopAtFirstWalkText = true;
    EXPECT_FALSE(Search(recorder));
    // Nothing is reported after the stop.
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_TRUE(EndsWith(recorder.texts.back(), kWalkText));
    EXPECT_EQ(recorder.WalkTexts().size(), 1u);
    const std::uint32_t met = g_nFolderCount - before;
    EXPECT_GE(met, 1u);
    EXPECT_LE(met, 30u);
    // The walk text is sent when the count reaches a multiple of 30, and the stopping folder is
    // counted before it.
    EXPECT_EQ((before + met) % 30, 0u);
    // Every folder met before the stopping one was walked; the stopping one was not.
    const std::vector<std::string> found = FoundPaths();
    // The root "one" is not counted, so its font plus the met − 1 folders walked before the
    // stopping one make met records.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(met));
    EXPECT_EQ(found.front(), early);
    const std::string stoppedAt =
        recorder.texts.back().substr(0, recorder.texts.back().size() - kWalkText.size());
    for (const std::string& path : found) EXPECT_FALSE(StartsWith(path, stoppedAt)) << path;
}

#ifndef _WIN32
// Symbolic links the POSIX way (Wine makes none).
TEST_F(SearchTest, LinksAreNeitherWalkedNorOpened) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    const std::string real = PutFont("drive/a/QnVeltoriStdDB.otf", kVeltori);
    const std::string outside = PutFont("outside/QnVeltoriStdDB.otf", kVeltori);
    // The links are: a directory loop, a directory link leading outside the drive, a link to a
    // real font, a font-named link to a font outside the drive, and a dangling font-named link.
    ASSERT_EQ(::symlink(root.c_str(), (root + "a/loop").c_str()), 0);             // a loop
    ASSERT_EQ(::symlink((m_folder.Path() + "outside").c_str(), (root + "b").c_str()), 0);
    ASSERT_EQ(::symlink(real.c_str(), (root + "a/QnVeltoriStdDB-l.otf").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (root + "QnVeltoriStdDB.otf").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (root + "QnVeltoriStdDB-d.otf").c_str()), 0);
    Drives({root});

    const std::uint32_t before = g_nFolderCount;
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    // Only the real folder a is counted: no directory link is entered, and no file link is opened.
    EXPECT_EQ(g_nFolderCount - before, 1u);  // only a
    EXPECT_EQ(FoundPaths(), std::vector<std::string>{real});
}
#endif

#ifndef _WIN32
// Bind mounts: Linux only.
TEST_F(SearchTest, NestedMountIsNotWalkedFromItsParent) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    const std::string real = PutFont("drive/a/QnVeltoriStdDB.otf", kVeltori);
    const std::string mountPoint = Folder("drive/b/m");
    // The mount shows folder a again at b/m.
    BindMount mount(root + "a", mountPoint);
    if (!mount.Mounted()) GTEST_SKIP() << "bind mounts need the right to mount";

    Drives({root});
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    // The mount inside b is skipped, so the font is found only through a.
    EXPECT_EQ(FoundPaths(), std::vector<std::string>{real});

    // Listed as a drive of its own, the mount is walked as one, and the folder it shows is not
    // walked again from the first drive: the file is recorded once, under the mount's path.
    ReleaseFolderCheckCtrl();
    Drives({root, mountPoint});
    Recorder again;
    EXPECT_TRUE(Search(again));
    EXPECT_EQ(FoundPaths(), std::vector<std::string>{mountPoint + "QnVeltoriStdDB.otf"});

    // Listed first, the mount is walked first; the same folder reached as a second drive root
    // is not walked again.
    ReleaseFolderCheckCtrl();
    // The second root has no trailing separator and is still known as the folder already walked
    // through the mount.
    Drives({mountPoint, root + "a"});
    Recorder third;
    EXPECT_TRUE(Search(third));
    EXPECT_EQ(FoundPaths(), std::vector<std::string>{mountPoint + "QnVeltoriStdDB.otf"});
}
#endif

TEST_F(SearchTest, EachFileIsRecordedOnceWhateverPathReachesItFirst) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    const std::string font = PutFont("drive/fonts/QnVeltoriStdDB.otf", kVeltori);
    // A one-byte download file.
    const std::string download = Put("drive/ProgramData/Quentlar/Fonts/Download/add/40311", {1});
    // A second name of the drive folder: a symbolic link, or on Windows the same path spelt
    // with '/'.
#ifdef _WIN32
    std::string alias = root.substr(0, root.size() - 1);
    std::replace(alias.begin(), alias.end(), '\\', '/');
#else
    const std::string alias = m_folder.Path() + "alias";
    ASSERT_EQ(::symlink(root.c_str(), alias.c_str()), 0);
#endif
    // Only the part after the alias gets the native separator, so on Windows the alias keeps its
    // '/' spelling in the expected path.
    const auto underAlias = [&](const std::string& relative) {
        std::string path = alias + platform::kPathSeparator + relative;
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(alias.size()), path.end(), '/',
                     platform::kPathSeparator);
        return path;
    };
    // Hard links of the font and of the download file on another drive.
    const std::string other = Folder("other");
    const std::string linked = other + "QnVeltoriStdDB-copy.otf";
    // The hard links make the same files reachable from a separate drive root under different
    // names.
    std::filesystem::create_hard_link(font, linked);
    const std::string linkedDownload = Folder("other/x/Quentlar/Fonts/Download/add") + "40311";
    std::filesystem::create_hard_link(download, linkedDownload);

    struct Case {
        const char* what;
        std::vector<std::string> drives;
        std::string font;      // the one path recorded for the font
        std::string download;  // and for the download file
    };
    const Case cases[] = {
        {"one drive", {root}, font, download},
        // A root inside another is walked as a drive of its own and not from its parent.
        {"nested root after its parent", {root, root + "fonts"}, font, download},
        {"nested root before its parent", {root + "fonts", root}, font, download},
        {"two names of one folder", {alias, root}, underAlias("fonts/QnVeltoriStdDB.otf"),
         underAlias("ProgramData/Quentlar/Fonts/Download/add/40311")},
        {"hard links met first", {other, root}, linked, linkedDownload},
        {"hard links met last", {root, other}, font, download},
    };
    for (const Case& c : cases) {
        // Releasing the controller before each case clears the records and drive map of the
        // previous one.
        ReleaseFolderCheckCtrl();
        Drives(c.drives);
        Recorder recorder;
        EXPECT_TRUE(Search(recorder)) << c.what;
        EXPECT_EQ(FoundPaths(), std::vector<std::string>{c.font}) << c.what;
        EXPECT_EQ(DownloadPaths(), std::vector<std::string>{c.download}) << c.what;
        // Every root still gets its text, and every fixed root its entry in the map.
        EXPECT_EQ(recorder.texts.size() - recorder.WalkTexts().size(), c.drives.size()) << c.what;
        // Each substitute root counts as fixed, so the map holds one entry per listed root.
        EXPECT_EQ(GetFolderCheckCtrl()->m_mapDrives.size(), c.drives.size()) << c.what;
    }
}

TEST_F(SearchTest, ALongFontPathIsFoundWhole) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    std::string deep = "drive";
    // Five 200-byte folder names, then ten copies of a three-character word that takes 9 bytes in
    // UTF-8, give a path of at least 1,100 bytes.
    for (int i = 0; i < 5; ++i) deep += "/" + std::string(200, static_cast<char>('a' + i));
    deep += "/";
    for (int i = 0; i < 10; ++i) deep += "フォント";
    const std::string longPath = PutFont(deep + "/QnVeltoriStdDB.otf", kVeltori);
    ASSERT_GE(longPath.size(), 1100u);
    Drives({root});

    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    EXPECT_EQ(FoundPaths(), std::vector<std::string>{longPath});
}

TEST_F(SearchTest, ARootListedTwiceIsWalkedOnce) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    const std::string root = Folder("drive");
    const std::string font = PutFont("drive/QnVeltoriStdDB.otf", kVeltori);
    // The same root without its trailing separator counts as a duplicate: it gets one text, one
    // map entry and one walk.
    Drives({root, root.substr(0, root.size() - 1)});
    Recorder recorder;
    EXPECT_TRUE(Search(recorder));
    EXPECT_EQ(recorder.texts, std::vector<std::string>{root + kDriveText});
    EXPECT_EQ(FoundPaths(), std::vector<std::string>{font});
    EXPECT_EQ(GetFolderCheckCtrl()->m_mapDrives.size(), 1u);
}

#ifndef _WIN32
// The machine's mount table: Linux only.
// Lists the machine's mount points and asks their types; walks nothing.
TEST_F(SearchTest, EveryMountPointGetsItsTextAndOnlyFixedOnesEnterTheMap) {
    platform::testing::SetDriveListVariable(nullptr);
    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    Recorder recorder;
    // EnumFixedDrives sends a drive text for each root and fills m_szDriveStrings and m_mapDrives;
    // it walks nothing.
    ASSERT_TRUE(ctrl->EnumFixedDrives(&Recorder::Callback, &recorder));
    std::vector<std::string> roots;
    // The list is parsed like Split in the drive tests, up to the closing empty string.
    for (std::size_t pos = 0; ctrl->m_szDriveStrings[pos] != '\0';) {
        roots.emplace_back(ctrl->m_szDriveStrings.c_str() + pos);
        pos += roots.back().size() + 1;
    }
    ASSERT_EQ(recorder.texts.size(), roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_EQ(recorder.texts[i], roots[i] + kDriveText);
    std::size_t lastOffset = 0;
    bool sawRoot = false;
    // Keys are byte offsets into m_szDriveStrings. The test expects them in ascending order, each
    // one at the start of its root's string.
    for (const auto& [offset, drive] : ctrl->m_mapDrives) {
        EXPECT_GE(offset, lastOffset);
        lastOffset = offset;
        EXPECT_EQ(std::string(ctrl->m_szDriveStrings.c_str() + offset), drive.strRoot);
        // Mount points that are not fixed get their text but no map entry.
        EXPECT_EQ(drive.dwType, kDriveTypeFixed);
        EXPECT_NE(drive.strRoot, "/proc/");
        sawRoot = sawRoot || drive.strRoot == "/";
    }
    EXPECT_TRUE(sawRoot);
}
#endif

TEST_F(SearchTest, NoDriveListMeansNoSearch) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    Folder("drive");
    PutFont("drive/QnVeltoriStdDB.otf", kVeltori);
    Drives({m_folder.Path() + "drive/"});
    // The failure is injected after the substitute list is set, so it is the listing itself that
    // fails.
    platform::testing::FailDriveList(true);
    Recorder recorder;
    EXPECT_FALSE(Search(recorder));
    // A failed listing sends no text at all, not even a drive text.
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(GetFolderCheckCtrl()->GetFoundFontCount(), 0);
}

}  // namespace
}  // namespace kelvaro::discoverytest
