// The controller's states before the revision, end to end with the scripted front end: single
// instance, environment checks, start dialog, catalogue test, search with its wait window and
// the ready main dialog.
#include "tests/app/AppFixture.h"

#include <algorithm>

#include "app/KelvaroDlg.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/System.h"

namespace kelvaro::apptest {
namespace {

using platform::IDCANCEL;
using platform::IDOK;
using platform::VK_ESCAPE;
using platform::VK_RETURN;
using Ids = std::vector<int>;

// Adds transcript lookups to the shared fixture for checking the order of window events.
class ControllerTest : public AppFixture {
protected:
    // Index of the first transcript event of that kind and dialog, or -1.
    long EventIndex(platform::CScriptedFrontEnd::EventKind kind, int dialogId) const {
        const auto& events = m_front.Transcript();
        for (std::size_t i = 0; i < events.size(); ++i) {
            // Returns the first match, so a window created twice is located at its first
            // appearance.
            if (events[i].kind == kind && events[i].dialogId == dialogId) return static_cast<long>(i);
        }
        return -1;
    }
};

// Holding the lock named after this run's executable makes the run end before any window appears.
TEST_F(ControllerTest, SecondInstanceEndsSilently) {
    const platform::MutexHandle first = platform::CreateNamedMutex(ExeName() + ".EXE");
    ASSERT_NE(first, 0);
    EXPECT_EQ(Run(), kExitSecondInstance);
    EXPECT_TRUE(m_front.Transcript().empty());
    platform::CloseMutexHandle(first);
}

// The lock is per executable name, so a lock held under another name does not block; the empty
// host folder then ends the run.
TEST_F(ControllerTest, CopyUnderAnotherNameRunsAlongside) {
    const platform::MutexHandle other = platform::CreateNamedMutex(ExeName() + "-copy.EXE");
    ASSERT_NE(other, 0);
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitEmptyCatalog);
    platform::CloseMutexHandle(other);
}

TEST_F(ControllerTest, InstanceLockIsHeldDuringTheRunAndGoneAfterIt) {
    const std::string name = ExeName() + ".EXE";
    bool seenDuringRun = false;
    // The hook runs while the start dialog is modal, so the probe sees the lock as it is mid-run.
    m_front.SetModalHook([&](platform::CDialog& dialog) {
        if (dialog.GetTemplate().id != IDD_START_DIALOG) return;
        const platform::MutexHandle probe = platform::OpenNamedMutex(name);
        seenDuringRun = probe != 0;
        platform::CloseMutexHandle(probe);
    });
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitEmptyCatalog);
    EXPECT_TRUE(seenDuringRun);
    // Zero here means the run released the lock on its way out.
    EXPECT_EQ(platform::OpenNamedMutex(name), 0);
}

TEST_F(ControllerTest, AStartThatCannotCreateTheLockGoesOnToTheEnvironmentCheck) {
    // As for a user who may not create the lock folder: the check, not silence, ends the run.
    ASSERT_TRUE(testsupport::TestFolder::Write(m_folder.File("plain-file"), Bytes{1}));
    // A lock folder beneath a plain file cannot be created, like a folder the user may not write.
    platform::testing::SetLockFolderForTesting(m_folder.File("plain-file") + "/locks");
    platform::testing::SetAdministratorForTesting(false);
    PutPatch(kVeltori);
    m_front.Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitEnvironment);
    // Only the environment message shows; the start dialog never opens.
    ASSERT_EQ(m_front.ShownDialogs().size(), 1u);
    EXPECT_EQ(ShownText(0, IDC_EDIT_MESSAGE), LoadString(IDS_NOT_ADMINISTRATOR));
}

// One environment setting with the message id the failed check must show.
struct EnvironmentCase {
    const char* name;
    std::optional<std::string> release;
    bool administrator;
    int message;
};

// Each case runs the program again in the same fixture, so dialog indexes are offset by the count
// before the run.
TEST_F(ControllerTest, FailedEnvironmentCheckShowsItsMessageAndEnds) {
    const EnvironmentCase cases[] = {
        {"version unreadable", std::nullopt, true, IDS_SETUP_ERROR},
        {"too old", std::string("2.4.20"), true, IDS_OS_NOT_SUPPORTED},
        {"unknown version", std::string("linux"), true, IDS_OS_NOT_SUPPORTED},
        {"not an administrator", std::string("6.1.0"), false, IDS_NOT_ADMINISTRATOR},
        {"old and not an administrator", std::string("2.2.1"), false, IDS_OS_NOT_SUPPORTED},
    };
    PutPatch(kVeltori);
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::SetKernelReleaseForTesting(c.release);
        platform::testing::SetAdministratorForTesting(c.administrator);
        const std::size_t before = m_front.ShownDialogs().size();
        m_front.Click(IDD_OK_DIALOG, IDOK);
        EXPECT_EQ(Run(), kExitEnvironment);
        ASSERT_EQ(m_front.ShownDialogs().size(), before + 1);
        EXPECT_EQ(m_front.ShownDialogs()[before].dialogId, IDD_OK_DIALOG);
        EXPECT_EQ(ShownText(before, IDC_EDIT_MESSAGE), LoadString(c.message));
    }
}

// A release of 2.6.32 passes, so the run reaches the start dialog and the empty-catalogue message.
TEST_F(ControllerTest, KernelTwoSixPassesTheCheck) {
    platform::testing::SetKernelReleaseForTesting(std::string("2.6.32"));
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitEmptyCatalog);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_OK_DIALOG}));
}

TEST_F(ControllerTest, StartDialogShowsTheTargetsAndItsStopQuestion) {
    // Cancel on the start dialog asks the stop question, and OK on it ends the run as stopped by
    // the user.
    m_front.Click(IDD_START_DIALOG, IDCANCEL).Click(IDD_MESSAGE_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitStoppedByUser);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_MESSAGE_DIALOG}));
    EXPECT_EQ(m_front.ShownDialogs()[0].caption, "QUENTLARフォント 改訂プログラム");
    // The start dialog lists the target font names even though this test placed no patch.
    EXPECT_NE(ShownText(0, IDC_STATIC_TARGETS).find("　　・QnVeltoriStd-DB\n"), std::string::npos);
    EXPECT_EQ(ShownText(1, IDC_EDIT_MESSAGE), LoadString(IDS_CONFIRM_STOP_UPDATE));
    EXPECT_EQ(m_front.ShownDialogs()[0].result, IDCANCEL);
}

TEST_F(ControllerTest, StartDialogStopWithdrawnKeepsItOpenAndEnterGoesOn) {
    // Esc asks, "いいえ" withdraws, the close box of the question counts as "いいえ" too,
    // then Enter is "次へ"; an empty host folder then ends with message 112.
    m_front.Key(IDD_START_DIALOG, VK_ESCAPE).Click(IDD_MESSAGE_DIALOG, IDCANCEL)
        .Click(IDD_START_DIALOG, IDCANCEL).Close(IDD_MESSAGE_DIALOG)
        .Key(IDD_START_DIALOG, VK_RETURN).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitEmptyCatalog);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_MESSAGE_DIALOG, IDD_MESSAGE_DIALOG,
                                      IDD_OK_DIALOG}));
    EXPECT_EQ(ShownText(3, IDC_EDIT_MESSAGE), LoadString(IDS_NO_SOURCE_FONT));
}

// A patch name in the wrong case and a folder named like a patch both fail to count, so the
// catalogue is empty.
TEST_F(ControllerTest, EmptyCatalogueEndsWithoutSearching) {
    // A font is installed, but host holds only a wrongly cased patch name and a folder.
    InstallFont(kVeltori, 1, "fonts");
    const Bytes any = InstalledFont(kVeltori);
    testsupport::TestFolder::Write(m_folder.Path() + "app/host/QnVeltoriStdDB.PA", any);
    m_folder.File("app/host/QnKarumeStd-Medium.pa/.keep");
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitEmptyCatalog);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_OK_DIALOG}));
    // An empty catalogue ends the run before any search, so no wait window is ever created.
    EXPECT_EQ(EventIndex(platform::CScriptedFrontEnd::EventKind::Create, IDD_WAIT_DIALOG), -1);
}

// A patch exists but only a font without one is installed, so the search finds nothing.
TEST_F(ControllerTest, NothingFoundClosesTheWaitWindowThenSaysSo) {
    PutPatch(kVeltori);
    InstallFont(kKarume, 1, "fonts");   // no patch for it
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitNothingFound);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_OK_DIALOG}));
    EXPECT_EQ(ShownText(2, IDC_EDIT_MESSAGE), LoadString(IDS_NO_FONT_FOUND));
    EXPECT_LT(EventIndex(platform::CScriptedFrontEnd::EventKind::Destroy, IDD_WAIT_DIALOG),
              EventIndex(platform::CScriptedFrontEnd::EventKind::Show, IDD_OK_DIALOG));
    // The wait window's box was empty before the first report, then showed the drive text.
    EXPECT_EQ(m_front.ShownDialogs()[1].texts.at(IDC_EDIT_STATUS), "");
    const auto texts = m_front.TextsOf(IDD_WAIT_DIALOG, IDC_EDIT_STATUS);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), Drive(1) + "ドライブを検索しました。");
}

// Esc, the close box and Cancel on the main dialog each ask the stop question. The first two are
// withdrawn, the third confirmed, and the about box opens between them from the system menu.
TEST_F(ControllerTest, FoundFontsAreListedAndTheStopQuestionCanBeWithdrawn) {
    PutPatch(kVeltori);
    PutPatch(kKarume);
    UseDrives(2);
    const std::string first = InstallFont(kVeltori, 1, "usr/share/fonts");
    const std::string second = InstallFont(kKarume, 2, "fonts");
    m_front.Click(IDD_START_DIALOG, IDOK)
        .Key(IDD_KELVARO_DIALOG, VK_ESCAPE).Click(IDD_MESSAGE_DIALOG, IDCANCEL)
        .Close(IDD_KELVARO_DIALOG).Click(IDD_MESSAGE_DIALOG, IDCANCEL)
        .SysCommand(IDD_KELVARO_DIALOG, IDM_ABOUTBOX).Click(IDD_ABOUTBOX, IDOK)
        .Click(IDD_KELVARO_DIALOG, IDCANCEL).Click(IDD_MESSAGE_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitStoppedByUser);
    EXPECT_EQ(m_front.ShownIds(),
              (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_KELVARO_DIALOG, IDD_MESSAGE_DIALOG,
                   IDD_MESSAGE_DIALOG, IDD_ABOUTBOX, IDD_MESSAGE_DIALOG}));
    // The main window shows only after the wait window is gone.
    EXPECT_LT(EventIndex(platform::CScriptedFrontEnd::EventKind::Destroy, IDD_WAIT_DIALOG),
              EventIndex(platform::CScriptedFrontEnd::EventKind::Show, IDD_KELVARO_DIALOG));
    // The list, in search order, under its one column.
    EXPECT_EQ(ListedRows(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(m_front.ShownDialogs()[5].caption, "QUENTLARフォント Updaterのﾊﾞｰｼﾞｮﾝ情報");
    // Nothing was revised.
    EXPECT_EQ(RevisionOf(testsupport::TestFolder::Read(first)), kVeltori.revision);
    EXPECT_EQ(m_nCacheRefreshes, 0);
}

TEST_F(ControllerTest, MainDialogHasItsColumnIconAndAboutItem) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    bool checked = false;
    // The hook checks the list column, style, rows, system menu and icons while the main dialog is
    // modal, when the controls exist.
    m_front.SetModalHook([&](platform::CDialog& dialog) {
        if (dialog.GetTemplate().id != IDD_KELVARO_DIALOG) return;
        checked = true;
        const platform::ControlState* list = dialog.FindControl(IDC_LIST_FONTS);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->columns.size(), 1u);
        EXPECT_EQ(list->columns[0].heading, "フォント名");
        EXPECT_EQ(list->columns[0].width, 600);
        EXPECT_EQ(list->columns[0].format, platform::LVCFMT_LEFT);
        EXPECT_EQ(list->extendedStyle, platform::LVS_EX_FULLROWSELECT);
        EXPECT_EQ(list->items, (std::vector<std::string>{font}));
        ASSERT_EQ(dialog.GetSystemMenuItems().size(), 1u);
        EXPECT_EQ(dialog.GetSystemMenuItems()[0].commandId, IDM_ABOUTBOX);
        EXPECT_EQ(dialog.GetSystemMenuItems()[0].text, "QUENTLAR Lomerant のﾊﾞｰｼﾞｮﾝ情報(&A)...");
        EXPECT_EQ(dialog.GetIcon(true), IDR_MAINFRAME);
        EXPECT_EQ(dialog.GetIcon(false), IDR_MAINFRAME);
    });
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_KELVARO_DIALOG, IDCANCEL)
        .Click(IDD_MESSAGE_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitStoppedByUser);
    EXPECT_TRUE(checked);
}

TEST_F(ControllerTest, ExecuteWithoutAFoundFontSaysSoAndKeepsTheDialogOpen) {
    // The initialisation never lets this happen; the handler guards itself all the same. The
    // found list is emptied once the main dialog shows (a fresh discovery object has searched
    // nothing).
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    bool mainVisibleAtMessage = false;
    m_front.SetModalHook([&](platform::CDialog& dialog) {
        // Releasing the discovery object here empties the found list after initialisation has
        // filled the main dialog.
        if (dialog.GetTemplate().id == IDD_KELVARO_DIALOG) ReleaseFolderCheckCtrl();
        if (dialog.GetTemplate().id == IDD_OK_DIALOG) {
            // Records whether the first window in the list is still visible while the message is
            // modal.
            mainVisibleAtMessage = platform::CDialog::GetWindows().front()->IsWindowVisible();
        }
    });
    // OK on the main dialog with nothing found shows the message and returns to the main dialog,
    // which then stops normally.
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_KELVARO_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK)
        .Click(IDD_KELVARO_DIALOG, IDCANCEL).Click(IDD_MESSAGE_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitStoppedByUser);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_KELVARO_DIALOG,
                                      IDD_OK_DIALOG, IDD_MESSAGE_DIALOG}));
    EXPECT_EQ(ShownText(3, IDC_EDIT_MESSAGE),
              "改訂対象となるフォントが存在しません。\r\n改訂を開始できません。");
    EXPECT_TRUE(mainVisibleAtMessage);
    // The refused execution changed no font, refreshed no cache and sent no broadcast.
    EXPECT_EQ(RevisionOf(testsupport::TestFolder::Read(font)), kVeltori.revision);
    EXPECT_EQ(m_nCacheRefreshes, 0);
    EXPECT_EQ(platform::testing::FontChangeBroadcastCount(), m_nBroadcastsBefore);
}

TEST_F(ControllerTest, StoppedSearchWithNothingFoundSaysNothingWasFound) {
    PutPatch(kVeltori);
    InstallFont(kVeltori, 1, "fonts");
    // Stop at the first report (the drive text) and confirm it.
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_WAIT_DIALOG, IDC_WAIT_STOP, 1)
        .Click(IDD_MESSAGE_DIALOG, IDOK).Click(IDD_OK_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitNothingFound);
    EXPECT_EQ(m_front.ShownIds(),
              (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_MESSAGE_DIALOG, IDD_OK_DIALOG}));
    EXPECT_EQ(ShownText(2, IDC_EDIT_MESSAGE), LoadString(IDS_CONFIRM_STOP_SEARCH));
    // The report's text reached the box although the search stopped there.
    EXPECT_EQ(m_front.TextsOf(IDD_WAIT_DIALOG, IDC_EDIT_STATUS),
              (std::vector<std::string>{Drive(1) + "ドライブを検索しました。"}));
}

// Withdrawing the stop question lets the search finish, and the found font reaches the main
// dialog.
TEST_F(ControllerTest, SearchStopWithdrawnGoesOnAndFindsTheFont) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_WAIT_DIALOG, IDC_WAIT_STOP, 1)
        .Click(IDD_MESSAGE_DIALOG, IDCANCEL)
        .Click(IDD_KELVARO_DIALOG, IDCANCEL).Click(IDD_MESSAGE_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitStoppedByUser);
    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_MESSAGE_DIALOG,
                                      IDD_KELVARO_DIALOG, IDD_MESSAGE_DIALOG}));
}

TEST_F(ControllerTest, SearchStoppedAfterTwoFontsListsThoseTwo) {
    PutPatch(kVeltori);
    PutPatch(kKarume);
    PutPatch(kSelva);
    UseDrives(4);
    const std::string first = InstallFont(kVeltori, 1, "fonts");
    const std::string second = InstallFont(kKarume, 2, "fonts");
    // The folders on drive 3 produce reports after the second find, giving the hook a chance to
    // stop before drive 4.
    PutFolders(3, 70);   // enough folders for further reports after the second font
    InstallFont(kSelva, 4, "fonts");
    bool clicked = false;
    // The pump hook runs during the search's message pumping, and fires the stop once two fonts
    // are found.
    m_front.SetPumpHook([&clicked](platform::CScriptedFrontEnd&) {
        // The flag keeps the stop from being sent twice while the question is open.
        if (clicked || GetFolderCheckCtrl()->GetFoundFontCount() < 2) return;
        for (platform::CDialog* window : platform::CDialog::GetWindows()) {
            if (window->GetTemplate().id == IDD_WAIT_DIALOG) {
                // Sends the wait window the same command a click on its stop button would.
                window->HandleMessage({platform::MessageKind::Command, IDC_WAIT_STOP, 0});
                clicked = true;
            }
        }
    });
    // OK on the question confirms the stop, and the main dialog then lists what was found so far.
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_MESSAGE_DIALOG, IDOK)
        .Click(IDD_KELVARO_DIALOG, IDCANCEL).Click(IDD_MESSAGE_DIALOG, IDOK);
    EXPECT_EQ(Run(), kExitStoppedByUser);
    EXPECT_TRUE(clicked);
    // The font on drive 4 is not listed, because the search stopped before reaching it.
    EXPECT_EQ(ListedRows(), (std::vector<std::string>{first, second}));
}

}  // namespace
}  // namespace kelvaro::apptest
