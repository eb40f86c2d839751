/*
 * Builds a throwaway program tree for end-to-end runs of the application, with its font fixtures.
 * SetUp points the platform seams at the test folder: executable path, lock folder, kernel
 * release, administrator flag, and restart and font-cache handlers that only count calls. SetUp
 * also sets a one-drive list and installs the scripted front end last. TearDown undoes each seam
 * and then checks that the script was used up, that no error was recorded and that no window is
 * left open. Helpers place installed fonts on drive folders, patches in `app/host/` and download
 * files. They also read back the dialogs and list rows that the front end recorded.
 */
#include "tests/app/AppFixture.h"

#include "app/KelvaroApp.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/dialog/FrontEnd.h"
#include "tests/support/PatchBuilder.h"

namespace kelvaro::apptest {

// The revisions are the installed releases; each patch built by PutPatch raises one of them by
// 0x100.
const Target kVeltori{"QnVeltoriStdDB.otf", "QnVeltoriStdDB.pa", "QnVeltoriStd-DB", 0x00010000u};
const Target kKarume{"QnKarumeStd-Medium.otf", "QnKarumeStd-Medium.pa", "QnKarumeStd-Medium",
                     0x00020000u};
const Target kSelva{"QnSelvaStd-UB.otf", "QnSelvaStd-UB.pa", "QnSelvaStd-UB", 0x00010800u};

namespace {

// Installed and revised releases share all name records, so a patch made from the pair changes
// only the head revision.
testsupport::FontBuilder Builder(const Target& target, std::uint32_t revision) {
    testsupport::FontBuilder builder;
    builder.FontRevision(revision).Names(target.fontName, "serial-mac-13", "シリアル13");
    return builder;
}

}  // namespace

Bytes InstalledFont(const Target& target) {
    return Builder(target, target.revision).Build();
}

// For kVeltori this gives 0x00010000 + 0x100 = 0x00010100, which RevisionOf reads back after a
// revision.
Bytes RevisedFont(const Target& target) {
    return Builder(target, target.revision + 0x100u).Build();
}

// In the OpenType head table, fontRevision is the 32-bit value at byte offset 4, so fewer than 8
// bytes cannot hold it and yield 0.
std::uint32_t RevisionOf(const Bytes& font) {
    const Bytes head = testsupport::ExtractTable(font, "head");
    return head.size() < 8 ? 0 : testsupport::GetU32(head, 4);
}

void AppFixture::SetUp() {
    // Saved so TearDown can restore the caller's drive list, or clear it when it was unset.
    m_savedDrives = platform::GetEnvironmentVariable("KELVARO_DRIVES");
    // A lock name of this test's own, so that tests running side by side never meet.
    std::string unique = m_folder.Path();
    // The test folder path ends in a separator; dropping it lets the last component be cut out,
    // e.g. "/tmp/t42/" gives "t42" and the name "kelvaro-t42".
    unique.pop_back();
    unique = unique.substr(unique.find_last_of("/\\") + 1);
    m_exeName = "kelvaro-" + unique;
    platform::testing::SetExecutablePathForTesting(m_folder.Path() + "app" +
                                                   platform::kPathSeparator + m_exeName);
    platform::testing::SetLockFolderForTesting(m_folder.Path() + "locks");
    // The host folder must exist even when a test puts no patch in it, so that the catalogue sees
    // an empty folder.
    m_folder.File("app/host/.keep");   // creates app/host/
    platform::testing::SetKernelReleaseForTesting(std::string("6.1.0-test"));
    platform::testing::SetAdministratorForTesting(true);
    // Restarts and cache refreshes are only counted, and the refresh reports success, so a run
    // never acts on the real system.
    platform::testing::SetRestartHandler([this] { ++m_nRestarts; });
    platform::testing::SetFontCacheRefreshHandler([this] {
        ++m_nCacheRefreshes;
        return true;
    });
    // Broadcast counts are process-wide, so tests compare against this baseline instead of zero.
    m_nBroadcastsBefore = platform::testing::FontChangeBroadcastCount();
    UseDrives(1);
    // Drops any discovery object left by an earlier test, so every run starts with nothing found.
    ReleaseFolderCheckCtrl();
    platform::SetFrontEnd(&m_front);
}

void AppFixture::TearDown() {
    platform::SetFrontEnd(nullptr);
    ReleaseFolderCheckCtrl();
    platform::testing::SetExecutablePathForTesting("");
    platform::testing::SetLockFolderForTesting("");
    platform::testing::ClearKernelReleaseForTesting();
    platform::testing::SetAdministratorForTesting(std::nullopt);
    platform::testing::FailNthFileOperation(0);
    platform::testing::SetDriveListVariable(m_savedDrives ? m_savedDrives->c_str() : nullptr);
    // The streamed message is only evaluated when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(m_front.Errors().empty()) << m_front.Errors().front();
    // A scripted click or key that no dialog consumed means the run ended earlier than the test
    // expected.
    EXPECT_EQ(m_front.PendingSteps(), 0u) << "script steps left unused";
    EXPECT_TRUE(platform::CDialog::GetWindows().empty());
}

std::string AppFixture::Drive(int n) {
    std::string path = m_folder.File("drive" + std::to_string(n) + "/.keep");   // creates it
    // Cuts the 5 characters of ".keep", leaving the folder with its trailing separator, e.g.
    // ".../drive2/.keep" gives ".../drive2/".
    path.resize(path.size() - 5);
    return path;
}

// Joins drives 1..count with the platform separator, creating each folder; a count of 0 sets an
// empty list.
void AppFixture::UseDrives(int count) {
    m_nDrives = count;
    std::string list;
    for (int n = 1; n <= count; ++n) {
        if (!list.empty()) {
            list += platform::kDriveListSeparator;
        }
        list += Drive(n);
    }
    platform::testing::SetDriveListVariable(list.c_str());
}

// The returned path is what the main dialog lists, so tests compare it against ListedRows.
std::string AppFixture::InstallFont(const Target& target, int drive, const std::string& folder) {
    const std::string path =
        m_folder.File("drive" + std::to_string(drive) + "/" + folder + "/" + target.fontFile);
    EXPECT_TRUE(testsupport::TestFolder::Write(path, InstalledFont(target))) << path;
    return path;
}

// The patch maps the installed release to the revised one and names the installed font name and
// revision.
void AppFixture::PutPatch(const Target& target) {
    const Bytes patch = testsupport::MakePatch(InstalledFont(target), RevisedFont(target),
                                               target.fontName, target.revision)
                            .Build();
    // Patches go into `host/` beside the executable path set in SetUp.
    const std::string path = m_folder.Path() + "app/host/" + target.patchFile;
    EXPECT_TRUE(testsupport::TestFolder::Write(path, patch)) << path;
}

std::string AppFixture::PutDownloadFile(int drive, const std::string& code) {
    const std::string path = m_folder.File("drive" + std::to_string(drive) +
                                           "/ProgramData/Quentlar/Fonts/Download/add/" + code);
    // Only the file's presence matters to these tests, so three arbitrary bytes suffice.
    EXPECT_TRUE(testsupport::TestFolder::Write(path, Bytes{1, 2, 3})) << path;
    return path;
}

void AppFixture::PutFolders(int drive, int count) {
    // Each folder is made by creating a `.keep` file inside it, as f0 to f(count-1) under `many/`.
    for (int i = 0; i < count; ++i) {
        m_folder.File("drive" + std::to_string(drive) + "/many/f" + std::to_string(i) + "/.keep");
    }
}

int AppFixture::Run() {
    // A fresh application object per call lets one test call Run several times, as the
    // table-driven tests do.
    CKelvaroApp app;
    return app.Run();
}

std::string AppFixture::ShownText(std::size_t index, int controlId) const {
    const auto& shown = m_front.ShownDialogs();
    // Placeholders instead of throwing keep a failed comparison readable and the test running.
    if (index >= shown.size()) {
        return "<no dialog " + std::to_string(index) + ">";
    }
    auto it = shown[index].texts.find(controlId);
    return it == shown[index].texts.end() ? "<no control>" : it->second;
}

std::vector<std::string> AppFixture::ListedRows() const {
    std::vector<std::string> rows;
    int count = 0;
    for (const auto& event : m_front.Transcript()) {
        if (event.kind == platform::CScriptedFrontEnd::EventKind::ListRow &&
            event.dialogId == IDD_KELVARO_DIALOG && event.value > count) {
            rows.push_back(event.text);
            count = event.value;
        }
    }
    return rows;
}

bool AppFixture::Exists(const std::string& path) {
    return platform::PathExists(path);
}

}  // namespace kelvaro::apptest
