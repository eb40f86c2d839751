// The patch catalogue of `host`, the singleton and the accessors.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/discovery/DiscoveryFixture.h"

namespace kelvaro::discoverytest {
namespace {

using CatalogTest = DiscoveryFixture;

// Checks the catalogue that GetFolderCheckCtrl builds from the program's host folder. A file
// becomes an entry only when its name exactly matches a row of g_szTargetPatches and its header is
// valid; the entry holds the patch path, the .otf file name, the font name and the revision.
// DiscoveryFixture points the executable path into the test folder and releases the singleton
// around each test, so the first call after a release scans again. The tests then cover
// FindCatalogEntry, the singleton's lifetime and index checks. kVeltori is the release that most
// patches here revise.
const Release kVeltori{"QnVeltoriStd-DB", 0x00010000u};

// Keeps the files whose names are in the target table, in ListFolder's order, which is the order
// the catalogue must have.
std::vector<std::string> PatchNamesInListingOrder(const std::string& host) {
    std::vector<platform::FolderEntry> entries;
    EXPECT_TRUE(platform::ListFolder(host, entries));
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        if (entry.kind != platform::EntryKind::File) continue;
        for (int i = 0; i < kTargetCount; ++i) {
            if (entry.name == g_szTargetPatches[i]) names.push_back(entry.name);
        }
    }
    return names;
}

TEST_F(CatalogTest, AllFivePatchesAreCataloguedInListingOrderWithTheirHeaders) {
    for (int i = 0; i < kTargetCount; ++i) {
        // Row i gets font name "Font<i>" and revision 0x00010000 + i, so each entry can be traced
        // back to its table row.
        PutPatch(g_szTargetPatches[i],
                 {"Font" + std::to_string(i), 0x00010000u + static_cast<std::uint32_t>(i)});
    }
    const std::vector<std::string> order = PatchNamesInListingOrder(HostFolder());
    ASSERT_EQ(order.size(), 5u);

    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(ctrl->GetCatalogCount(), 5);
    for (int k = 0; k < 5; ++k) {
        const PatchCatalogEntry* entry = ctrl->GetCatalogEntry(k);
        const std::string name = order[static_cast<std::size_t>(k)];
        // Drops the three bytes of ".pa": "QnVeltoriStdDB.pa" gives the stem "QnVeltoriStdDB", and
        // the file name becomes "QnVeltoriStdDB.otf".
        const std::string stem = name.substr(0, name.size() - 3);
        int row = 0;
        while (g_szTargetPatches[row] != name) ++row;
        EXPECT_EQ(entry->szPatchPath, HostFolder() + name);
        EXPECT_STREQ(entry->szFontFileName, (stem + ".otf").c_str());
        EXPECT_STREQ(entry->szFontName, ("Font" + std::to_string(row)).c_str());
        EXPECT_EQ(entry->dwFontRevision, 0x00010000u + static_cast<std::uint32_t>(row));
        // Every byte behind the texts is zero.
        for (std::size_t b = std::strlen(entry->szFontName); b < sizeof entry->szFontName; ++b) {
            ASSERT_EQ(entry->szFontName[b], '\0');
        }
        for (std::size_t b = std::strlen(entry->szFontFileName); b < sizeof entry->szFontFileName;
             ++b) {
            ASSERT_EQ(entry->szFontFileName[b], '\0');
        }
        // The lookup by an installed file name finds the entry of the same stem.
        EXPECT_EQ(ctrl->FindCatalogEntry(("/usr/share/fonts/" + stem + ".otf").c_str()), entry);
    }
}

// Every decoy below fails one of the three rules, and none of them is catalogued.
TEST_F(CatalogTest, OnlyPlainFilesWithAnExactPatchNameAndAValidHeaderCount) {
#ifndef _WIN32
    // (On Windows names that differ only in letter case are one file.)
    PutPatch("QnVeltoriStdDB.PA", kVeltori);              // letter case differs
    PutPatch("qnveltoristddb.pa", kVeltori);
#endif
    PutPatch("QnVeltoriStdDB.pa.bak", kVeltori);
    PutPatch("QnKarumeStd-Medium.pa/inner", kVeltori);     // a folder named like a patch
    // The right name with content that has no patch header.
    Put("app/host/QnSelvaStd-UB.pa", testsupport::Latin("not a patch at all, no magic here"));
    Put("app/host/QnDoravinStd-XB.pa", {});                 // empty
    testsupport::PatchBuilder wrongMagic;
    // A header built the normal way but with another magic.
    wrongMagic.magic = "QOTQ";
    wrongMagic.fontName = "X";
    Put("app/host/QnDoravinKnStd-XB.pa", wrongMagic.Build());
    EXPECT_EQ(GetFolderCheckCtrl()->GetCatalogCount(), 0);

    // Release so that the next call scans again and sees the correctly named file.
    ReleaseFolderCheckCtrl();
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    ASSERT_EQ(ctrl->GetCatalogCount(), 1);
    EXPECT_STREQ(ctrl->GetCatalogEntry(0)->szFontFileName, "QnVeltoriStdDB.otf");
    EXPECT_STREQ(ctrl->GetCatalogEntry(0)->szFontName, "QnVeltoriStd-DB");
}

#ifndef _WIN32
// Symbolic links the POSIX way (Wine makes none).
TEST_F(CatalogTest, SymbolicLinkToARegularFileIsAPatchFileAndNoOtherLinkIs) {
    const std::string real = PutPatch("elsewhere/QnVeltoriStdDB.pa", kVeltori);
    // Folder returns its path ending in the separator; here it is the target of a link.
    const std::string folder = Folder("elsewhere/folder.pa");
    Folder("app/host");
    struct Case {
        const char* name;      // a patch file name of the target table
        std::string target;    // what the link leads to
        bool catalogued;
    };
    // Only a link to a regular file counts; links to a folder, to nothing, or to a device are not
    // catalogued.
    const Case cases[] = {
        {"QnVeltoriStdDB.pa", real, true},
        {"QnKarumeStd-Medium.pa", folder, false},
        {"QnSelvaStd-UB.pa", m_folder.Path() + "no-such-file.pa", false},
        {"QnDoravinStd-XB.pa", "/dev/null", false},
    };
    for (const Case& c : cases) {
        // app/host was made just before, so the links can be created inside it.
        ASSERT_EQ(::symlink(c.target.c_str(), (HostFolder() + c.name).c_str()), 0) << c.name;
    }
    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    std::vector<std::string> catalogued;
    for (int k = 0; k < ctrl->GetCatalogCount(); ++k) {
        catalogued.push_back(ctrl->GetCatalogEntry(k)->szPatchPath);
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        if (c.catalogued) expected.push_back(HostFolder() + c.name);
    }
    EXPECT_EQ(catalogued, expected);
    ASSERT_EQ(ctrl->GetCatalogCount(), 1);
    EXPECT_STREQ(ctrl->GetCatalogEntry(0)->szFontFileName, "QnVeltoriStdDB.otf");
    EXPECT_STREQ(ctrl->GetCatalogEntry(0)->szFontName, kVeltori.fontName.c_str());
    EXPECT_EQ(ctrl->GetCatalogEntry(0)->dwFontRevision, kVeltori.revision);
}
#endif

// First with no host folder at all, then with an empty one.
TEST_F(CatalogTest, MissingOrEmptyHostGivesAnEmptyCatalogue) {
    EXPECT_EQ(GetFolderCheckCtrl()->GetCatalogCount(), 0);
    ReleaseFolderCheckCtrl();
    Folder("app/host");
    EXPECT_EQ(GetFolderCheckCtrl()->GetCatalogCount(), 0);
}

// A 32-byte name must survive whole, so szFontName holds at least 33 bytes, and the bytes after
// the name are zero.
TEST_F(CatalogTest, FontNameOfThirtyTwoBytesIsKeptWhole) {
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    ASSERT_EQ(name32.size(), 32u);
    PutPatch("QnVeltoriStdDB.pa", {name32, 0x00020000u});
    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    ASSERT_EQ(ctrl->GetCatalogCount(), 1);
    const PatchCatalogEntry* entry = ctrl->GetCatalogEntry(0);
    EXPECT_EQ(std::string(entry->szFontName), name32);
    for (std::size_t b = 32; b < sizeof entry->szFontName; ++b) ASSERT_EQ(entry->szFontName[b], 0);
    EXPECT_EQ(entry->dwFontRevision, 0x00020000u);
}

TEST_F(CatalogTest, LongPatchPathsAreCataloguedWhole) {
    // Japanese folder names take three bytes a character in UTF-8: host paths around and far
    // beyond 260 bytes.
    const std::string folderName = "フォント改訂プログラム";  // 33 bytes
    // At 33 bytes a folder, 1, 7 and 10 folders give host paths below, around and well over 260
    // bytes; 10 folders reach at least 300.
    for (const std::size_t folders : {std::size_t{1}, std::size_t{7}, std::size_t{10}}) {
        // Released at the start of each round because the executable path, and with it the host
        // folder, changes.
        ReleaseFolderCheckCtrl();
        std::string deep = "app" + std::to_string(folders);
        for (std::size_t i = 0; i < folders; ++i) deep += platform::kPathSeparator + folderName;
        const std::string host = m_folder.Path() + deep + platform::kPathSeparator + "host" +
                                 platform::kPathSeparator;
        if (folders == 10) {
            ASSERT_GE(host.size(), 300u);
        }
        platform::testing::SetExecutablePathForTesting(m_folder.Path() + deep +
                                                       platform::kPathSeparator + "kelvaro");
        Put(deep + "/host/QnVeltoriStdDB.pa", MakePatchFor(kVeltori));
        CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
        ASSERT_EQ(ctrl->GetCatalogCount(), 1) << host.size();
        EXPECT_EQ(ctrl->GetCatalogEntry(0)->szPatchPath, host + "QnVeltoriStdDB.pa");
        EXPECT_STREQ(ctrl->GetCatalogEntry(0)->szFontFileName, "QnVeltoriStdDB.otf");
        EXPECT_EQ(ctrl->GetCatalogEntry(0)->dwFontRevision, kVeltori.revision);
        // The lookup also works with the long host path itself.
        EXPECT_EQ(ctrl->FindCatalogEntry((host + "QnVeltoriStdDB.otf").c_str()),
                  ctrl->GetCatalogEntry(0));
    }
}

// A path matches when its last component starts with an entry's stem, letter case included. A
// shorter name, a stem that appears only in a folder name, an empty path and a null path all find
// nothing.
TEST_F(CatalogTest, FindCatalogEntryMatchesTheStemPrefixCaseSensitively) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    PutPatch("QnDoravinStd-XB.pa", {"QnDoravinStd-XB", 0x00010000u});
    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    ASSERT_EQ(ctrl->GetCatalogCount(), 2);
    const PatchCatalogEntry* veltori = nullptr;
    const PatchCatalogEntry* doravin = nullptr;
    for (int k = 0; k < 2; ++k) {
        const PatchCatalogEntry* e = ctrl->GetCatalogEntry(k);
        (std::string(e->szFontFileName) == "QnVeltoriStdDB.otf" ? veltori : doravin) = e;
    }
    ASSERT_NE(veltori, nullptr);
    ASSERT_NE(doravin, nullptr);
    struct Case {
        const char* path;
        const PatchCatalogEntry* expected;
    };
    const Case cases[] = {
        {"/usr/share/fonts/QnVeltoriStdDB.otf", veltori},
        {"/media/backup/QnVeltoriStdDB-old.otf", veltori},
        {"QnVeltoriStdDB.otf", veltori},
        {"/x/QnVeltoriStdDB", veltori},  // whatever follows the stem
        {"/usr/share/fonts/qnveltoristddb.otf", nullptr},
        {"/usr/share/fonts/QnVeltoriStd.otf", nullptr},
        {"/QnVeltoriStdDB.otf/other.otf", nullptr},  // only the file name counts
        {"/fonts/QnDoravinStd-XB.otf", doravin},
        {"/fonts/QnDoravinKnStd-XB.otf", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ctrl->FindCatalogEntry(c.path), c.expected) << (c.path ? c.path : "(null)");
    }
}

TEST_F(CatalogTest, SingletonIsBuiltOnceUntilReleased) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    CFolderCheckCtrl* first = GetFolderCheckCtrl();
    ASSERT_EQ(first->GetCatalogCount(), 1);
    const PatchCatalogEntry* entry = first->GetCatalogEntry(0);

    // Added after the first scan, so it stays out of the catalogue until a release.
    PutPatch("QnSelvaStd-UB.pa", {"QnSelvaStd-UB", 0x00010000u});
    EXPECT_EQ(GetFolderCheckCtrl(), first);  // no second scan of host
    EXPECT_EQ(first->GetCatalogCount(), 1);
    EXPECT_EQ(first->GetCatalogEntry(0), entry);

    ReleaseFolderCheckCtrl();
    ReleaseFolderCheckCtrl();  // releasing twice is harmless
    // Only the scan after the release sees both patches.
    EXPECT_EQ(GetFolderCheckCtrl()->GetCatalogCount(), 2);
}

TEST_F(CatalogTest, IndexesOutsideTheListsRaiseInvalidArgument) {
    PutPatch("QnVeltoriStdDB.pa", kVeltori);
    CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
    ASSERT_EQ(ctrl->GetCatalogCount(), 1);
    EXPECT_NO_THROW(ctrl->GetCatalogEntry(0));
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int.
    for (int index : {-1, 1, 1000, -2147483647 - 1}) {
        EXPECT_THROW(ctrl->GetCatalogEntry(index), CInvalidArgException) << index;
        EXPECT_THROW(ctrl->GetFoundFont(index), CInvalidArgException) << index;
        EXPECT_THROW(ctrl->GetDownloadFile(index), CInvalidArgException) << index;
    }
    // No fonts or downloads were gathered here, so even index 0 is out of range; the throw is
    // checked as std::invalid_argument.
    EXPECT_THROW(ctrl->GetFoundFont(0), std::invalid_argument);
    EXPECT_THROW(ctrl->GetDownloadFile(0), std::invalid_argument);
}

}  // namespace
}  // namespace kelvaro::discoverytest
