// Whole runs of the program in real windows over a temporary tree: the test clicks through the
// dialogs as a user would and saves a screenshot of each one.
#include "tests/gui/GuiTestSupport.h"

#include "app/KelvaroApp.h"
#include "app/KelvaroDlg.h"
#include "app/Resources.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/dialog/Dialog.h"
#include "platform/gui/GuiTesting.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro::guitest {
namespace {

namespace gt = platform::gui::testing;
using platform::CDialog;
using testsupport::Bytes;

constexpr const char* kFontName = "QnVeltoriStd-DB";
constexpr std::uint32_t kRevision = 0x00010000u;
constexpr int kDrives = 6;

Bytes Font(std::uint32_t revision) {
    testsupport::FontBuilder builder;
    builder.FontRevision(revision).Names(kFontName, "serial-mac-13", "シリアル13");
    return builder.Build();
}

std::uint32_t RevisionOf(const Bytes& font) {
    const Bytes head = testsupport::ExtractTable(font, "head");
    return head.size() < 8 ? 0 : testsupport::GetU32(head, 4);
}

// One thing the user does: when the newest visible window is dialog `dialogId` (and `ready`
// holds), save its screenshot as `shot` and then `act` on it.
struct Step {
    int dialogId;
    std::string shot;
    std::function<void(CDialog&)> act;
    std::function<bool(const CDialog&)> ready;
};

// Runs the steps from the front end's idle hook, in order. A window that no step expects and
// that stays up is answered with its cancel button, so that a broken flow fails instead of
// hanging.
class CUserScript {
public:
    explicit CUserScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}

    void OnIdle() {
        CDialog* top = NewestVisible();
        if (top == nullptr) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (top != m_pTop || top->GetTemplate().id != m_nTopId) {
            m_pTop = top;
            m_nTopId = top->GetTemplate().id;
            m_since = now;
        }
        if (m_next < m_steps.size() && m_steps[m_next].dialogId == m_nTopId &&
            (!m_steps[m_next].ready || m_steps[m_next].ready(*top))) {
            Step& step = m_steps[m_next++];
            gt::Settle(300);   // mapped and painted
            if (!step.shot.empty() && !gt::SaveScreenshot(*top, ScreenshotFolder() + step.shot)) {
                m_errors.push_back("no screenshot " + step.shot);
            }
            step.act(*top);
            m_since = now;
            return;
        }
        if (now - m_since > std::chrono::seconds(20)) {
            m_errors.push_back("dialog " + std::to_string(m_nTopId) + " not expected by step " +
                               std::to_string(m_next));
            if (!gt::ClickButton(*top, platform::IDCANCEL)) {
                gt::ClickButton(*top, platform::IDOK);
            }
            m_since = now;
        }
    }

    std::size_t StepsLeft() const { return m_steps.size() - m_next; }
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    static CDialog* NewestVisible() {
        const auto& windows = CDialog::GetWindows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((*it)->IsWindowVisible()) {
                return *it;
            }
        }
        return nullptr;
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    CDialog* m_pTop = nullptr;
    int m_nTopId = 0;
    std::chrono::steady_clock::time_point m_since = std::chrono::steady_clock::now();
    std::vector<std::string> m_errors;
};

std::function<void(CDialog&)> Click(int id) {
    return [id](CDialog& dialog) { EXPECT_TRUE(gt::ClickButton(dialog, id)) << id; };
}

std::function<void(CDialog&)> Press(gt::Key key) {
    return [key](CDialog& dialog) { EXPECT_TRUE(gt::PressKey(dialog, key)); };
}

// The executable's folder with host/, substitute drives and the installed font on the
// first, restart and font-cache refresh replaced by counters.
class GuiRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        KELVARO_REQUIRE_GUI();
        m_savedDrives = platform::GetEnvironmentVariable("KELVARO_DRIVES");
        std::string unique = m_folder.Path();
        unique.pop_back();
        unique = unique.substr(unique.find_last_of('/') + 1);
        platform::testing::SetExecutablePathForTesting(m_folder.Path() + "app/kelvaro-" + unique);
        platform::testing::SetLockFolderForTesting(m_folder.Path() + "locks");
        m_folder.File("app/host/.keep");
        // Six drives: the search reports after each, so a click on its stop button is seen at
        // a report that still has others after it.
        std::string drives;
        for (int n = 1; n <= kDrives; ++n) {
            m_folder.File("drive" + std::to_string(n) + "/.keep");
            drives += (n == 1 ? "" : ":") + m_folder.Path() + "drive" + std::to_string(n);
        }
        platform::testing::SetDriveListVariable(drives.c_str());
        platform::testing::SetKernelReleaseForTesting(std::string("6.1.0-test"));
        platform::testing::SetAdministratorForTesting(true);
        platform::testing::SetRestartHandler([this] { ++m_nRestarts; });
        platform::testing::SetFontCacheRefreshHandler([] { return true; });
        ReleaseFolderCheckCtrl();
        m_bActive = true;
    }

    void TearDown() override {
        if (!m_bActive) {
            return;
        }
        gt::SetIdleHook(nullptr);
        ReleaseFolderCheckCtrl();
        platform::testing::SetRestartHandler(nullptr);
        platform::testing::SetFontCacheRefreshHandler(nullptr);
        platform::testing::SetExecutablePathForTesting("");
        platform::testing::SetLockFolderForTesting("");
        platform::testing::ClearKernelReleaseForTesting();
        platform::testing::SetAdministratorForTesting(std::nullopt);
        platform::testing::SetDriveListVariable(m_savedDrives ? m_savedDrives->c_str() : nullptr);
        EXPECT_TRUE(CDialog::GetWindows().empty());
    }

    std::string InstallFontAndPatch() {
        const std::string font = m_folder.File("drive1/Windows/Fonts/QnVeltoriStdDB.otf");
        EXPECT_TRUE(testsupport::TestFolder::Write(font, Font(kRevision)));
        const Bytes patch =
            testsupport::MakePatch(Font(kRevision), Font(kRevision + 0x100u), kFontName, kRevision)
                .Build();
        EXPECT_TRUE(testsupport::TestFolder::Write(m_folder.Path() + "app/host/QnVeltoriStdDB.pa",
                                                   patch));
        return font;
    }

    // Runs the program with the user acting as the script says; returns the exit status.
    int Run(CUserScript& script) {
        gt::SetIdleHook([&script] { script.OnIdle(); });
        CKelvaroApp app;
        const int status = app.Run();
        gt::SetIdleHook(nullptr);
        EXPECT_TRUE(script.Errors().empty()) << script.Errors().front();
        EXPECT_EQ(script.StepsLeft(), 0u);
        return status;
    }

    testsupport::TestFolder m_folder;
    std::optional<std::string> m_savedDrives;
    int m_nRestarts = 0;
    bool m_bActive = false;
};

TEST_F(GuiRunTest, WholeRunWithOneWithdrawnStopAndTheAboutBox) {
    const std::string font = InstallFontAndPatch();
    std::string listed;
    int listColumnWidth = 0;
    std::string stopQuestion;
    CUserScript script({
        {IDD_START_DIALOG, "1-start-129.png", Click(platform::IDOK), {}},
        // The stop button of the wait window, seen at the next report...
        {IDD_WAIT_DIALOG, "2-wait-170.png", Click(IDC_WAIT_STOP), {}},
        // ...asks whether to stop; "いいえ" lets the search go on.
        {IDD_MESSAGE_DIALOG, "3-stop-question-132.png",
         [&stopQuestion](CDialog& d) {
             stopQuestion = d.GetDlgItemText(IDC_EDIT_MESSAGE);
             gt::ClickButton(d, platform::IDCANCEL);
         },
         {}},
        // The search went on: the next report finds the text of the one that asked.
        {IDD_WAIT_DIALOG, "3b-wait-after-no-170.png", [](CDialog&) {},
         [](const CDialog& d) { return !d.GetDlgItemText(IDC_EDIT_STATUS).empty(); }},
        {IDD_KELVARO_DIALOG, "4-main-102.png",
         [&](CDialog& d) {
             EXPECT_EQ(gt::GetListItemCount(d, 3), 1);
             gt::GetListColumn(d, 3, 0, listed, listColumnWidth);
             gt::PressKey(d, gt::Key::F1);
         },
         {}},
        {IDD_ABOUTBOX, "5-about-100.png", Click(platform::IDOK), {}},
        // Enter in the main dialog: the default button "実行".
        {IDD_KELVARO_DIALOG, "", Press(gt::Key::Enter), {}},
        {IDD_PROGRESS_DIALOG, "6-progress-130.png", [](CDialog&) {},
         [](const CDialog& d) { return !d.GetDlgItemText(IDC_EDIT_TITLE).empty(); }},
        {IDD_NORMALEND_DIALOG, "7-normal-end-134.png", Click(platform::IDCANCEL), {}},
    });
    const int status = Run(script);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(stopQuestion, LoadString(IDS_CONFIRM_STOP_SEARCH));
    EXPECT_EQ(listed, "フォント名");
    EXPECT_EQ(listColumnWidth, 600);
    EXPECT_EQ(RevisionOf(testsupport::TestFolder::Read(font)), kRevision + 0x100u);
    EXPECT_EQ(m_nRestarts, 0);
}

TEST_F(GuiRunTest, StopConfirmedInTheProgressWindowEndsWithTheEndDialog) {
    const std::string font = InstallFontAndPatch();
    std::string result;
    CUserScript script({
        {IDD_START_DIALOG, "", Press(gt::Key::Enter), {}},
        {IDD_KELVARO_DIALOG, "", Click(platform::IDOK), {}},
        // Enter and Esc do nothing in the progress window; the stop button does.
        {IDD_PROGRESS_DIALOG, "",
         [](CDialog& d) {
             gt::PressKey(d, gt::Key::Escape);
             gt::PressKey(d, gt::Key::Enter);
             gt::ClickButton(d, IDC_PROGRESS_STOP);
         },
         {}},
        {IDD_MESSAGE_DIALOG, "8-stop-revision-132.png", Click(platform::IDOK), {}},
        {IDD_END_DIALOG, "9-end-131.png",
         [&result](CDialog& d) {
             result = d.GetDlgItemText(IDC_STATIC_MESSAGE);
             gt::ClickButton(d, platform::IDOK);
         },
         {}},
    });
    const int status = Run(script);

    EXPECT_TRUE(status == 8 || status == 1) << status;
    EXPECT_EQ(result, BuildResultText(status, font.c_str()));
    EXPECT_EQ(RevisionOf(testsupport::TestFolder::Read(font)), kRevision);
    EXPECT_EQ(m_nRestarts, 0);
}

TEST_F(GuiRunTest, EmptyHostEndsWithTheMessageAfterTheStartDialog) {
    std::string message;
    CUserScript script({
        {IDD_START_DIALOG, "", Click(platform::IDOK), {}},
        {IDD_OK_DIALOG, "10-ok-133.png",
         [&message](CDialog& d) {
             message = d.GetDlgItemText(IDC_EDIT_MESSAGE);
             gt::PressKey(d, gt::Key::Escape);
         },
         {}},
    });
    const int status = Run(script);
    EXPECT_EQ(status, kExitEmptyCatalog);
    EXPECT_EQ(message, LoadString(IDS_NO_SOURCE_FONT));
}

TEST_F(GuiRunTest, AboutBoxFromTheContextMenuThenStopFromTheMainDialog) {
    InstallFontAndPatch();
    std::string question;
    CUserScript script({
        {IDD_START_DIALOG, "", Click(platform::IDOK), {}},
        {IDD_KELVARO_DIALOG, "",
         [](CDialog& d) { EXPECT_TRUE(gt::ChooseContextMenuItem(d, 0)); }, {}},
        {IDD_ABOUTBOX, "", Press(gt::Key::Escape), {}},
        // Esc in the main dialog asks whether to stop; "いいえ" keeps it, the close box asks
        // again and "はい" ends the program without a revision.
        {IDD_KELVARO_DIALOG, "", Press(gt::Key::Escape), {}},
        {IDD_MESSAGE_DIALOG, "", Click(platform::IDCANCEL), {}},
        {IDD_KELVARO_DIALOG, "", [](CDialog& d) { EXPECT_TRUE(gt::RequestClose(d)); }, {}},
        {IDD_MESSAGE_DIALOG, "",
         [&question](CDialog& d) {
             question = d.GetDlgItemText(IDC_EDIT_MESSAGE);
             gt::ClickButton(d, platform::IDOK);
         },
         {}},
    });
    EXPECT_EQ(Run(script), kExitStoppedByUser);
    EXPECT_EQ(question, LoadString(IDS_CONFIRM_STOP_UPDATE));
}

TEST_F(GuiRunTest, StartDialogIgnoresCloseRequestsAndEscapeAsksAndYesStops) {
    CUserScript script({
        // No system menu, so no close box: a close request changes nothing.
        {IDD_START_DIALOG, "", [](CDialog& d) { EXPECT_TRUE(gt::RequestClose(d)); }, {}},
        {IDD_START_DIALOG, "", Press(gt::Key::Escape), {}},
        {IDD_MESSAGE_DIALOG, "", Click(platform::IDOK), {}},
    });
    EXPECT_EQ(Run(script), kExitStoppedByUser);
}

}  // namespace
}  // namespace kelvaro::guitest
