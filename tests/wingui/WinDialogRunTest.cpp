// The program's dialogs driven as a user drives them: clicks at buttons, Enter, Esc, the close
// box and the system menu, each with the result that the dialog layer gives.
#include "tests/wingui/WinGuiSupport.h"

#include "app/MessageDialogs.h"
#include "app/ProgressDialog.h"
#include "app/Resources.h"
#include "app/StartDialog.h"
#include "app/WaitDialog.h"
#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"
#include "platform/windows/gui/WinTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro::wingui_test {
namespace {

namespace gt = platform::wingui::testing;
using platform::CDialog;
using platform::IDCANCEL;
using platform::IDOK;

// Each error the script recorded becomes its own failure, and every step must have been used.
void ExpectNoErrors(const CUserScript& script) {
    for (const std::string& error : script.Errors()) {
        ADD_FAILURE() << error;
    }
    EXPECT_EQ(script.StepsLeft(), 0u);
}

// Press, Close and MouseClick wrap one testing call as a step action; a call that returns false
// fails inside the running dialog.
std::function<void(CDialog&)> Press(gt::Key key) {
    return [key](CDialog& dialog) { EXPECT_TRUE(gt::PressKey(dialog, key)); };
}

std::function<void(CDialog&)> Close() {
    return [](CDialog& dialog) { EXPECT_TRUE(gt::RequestClose(dialog)); };
}

std::function<void(CDialog&)> MouseClick(int id) {
    return [id](CDialog& dialog) { EXPECT_TRUE(gt::ClickButtonWithMouse(dialog, id)); };
}

// ---- message dialogs: what each way of answering returns ----

enum class Kind { Message, OK, End, NormalEnd, About };

// Each step's dialog id is left 0 in the table and set from kind by the test; expected is what
// DoModal must return.
struct AnswerCase {
    Kind kind;
    const char* how;
    std::vector<Step> steps;   // the dialog's id is filled in
    int expected;
};

// The message kinds get text through SetMessage; the generic lambda takes the concrete unique_ptr,
// then releases it into a CDialog pointer.
std::unique_ptr<CDialog> Make(Kind kind, const std::string& text) {
    auto set = [&text](auto dialog) {
        dialog->SetMessage(text);
        return std::unique_ptr<CDialog>(dialog.release());
    };
    switch (kind) {
    case Kind::Message:
        return set(std::make_unique<CMessageDialog>());
    case Kind::OK:
        return set(std::make_unique<COKDialog>());
    case Kind::End:
        return set(std::make_unique<CEndDialog>());
    case Kind::NormalEnd:
        return set(std::make_unique<CNormalEndDialog>());
    case Kind::About:
        break;
    }
    // Kind::About breaks out of the switch to here and gets no message.
    return std::make_unique<CAboutDlg>();
}

int IdOf(Kind kind) {
    switch (kind) {
    case Kind::Message:
        return IDD_MESSAGE_DIALOG;
    case Kind::OK:
        return IDD_OK_DIALOG;
    case Kind::End:
        return IDD_END_DIALOG;
    case Kind::NormalEnd:
        return IDD_NORMALEND_DIALOG;
    case Kind::About:
        break;
    }
    // Kind::About breaks out of the switch to here.
    return IDD_ABOUTBOX;
}

// gtest uses this to name a failing case by dialog id and way of answering.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << IdOf(c.kind) << " " << c.how;
}

// Only the first case of each kind names a .png file; the others leave it empty. In the Tab case,
// the second step's lambda checks that focus moved to IDCANCEL. In the End case, a close request
// does nothing, so Enter still answers IDOK.
std::vector<AnswerCase> AnswerCases() {
    return {
        {Kind::Message, "click yes", {{0, "msg-132.png", Click(IDOK), {}}}, IDOK},
        {Kind::Message, "click no", {{0, "", Click(IDCANCEL), {}}}, IDCANCEL},
        {Kind::Message, "mouse on yes", {{0, "", MouseClick(IDOK), {}}}, IDOK},
        {Kind::Message, "enter", {{0, "", Press(gt::Key::Enter), {}}}, IDOK},
        {Kind::Message, "tab then enter presses no",
         {{0, "", Press(gt::Key::Tab), {}},
          {0, "", Press(gt::Key::Enter), [](const CDialog& d) { return gt::FocusedButton(d) == IDCANCEL; }}},
         IDCANCEL},
        {Kind::Message, "escape", {{0, "", Press(gt::Key::Escape), {}}}, IDCANCEL},
        {Kind::Message, "close box", {{0, "", Close(), {}}}, IDCANCEL},
        {Kind::OK, "click yes", {{0, "ok-133.png", Click(IDOK), {}}}, IDOK},
        {Kind::OK, "escape", {{0, "", Press(gt::Key::Escape), {}}}, IDCANCEL},
        {Kind::OK, "close box", {{0, "", Close(), {}}}, IDCANCEL},
        // No system menu: a close request changes nothing; Enter then answers.
        {Kind::End, "close request ignored",
         {{0, "end-131.png", Close(), {}}, {0, "", Press(gt::Key::Enter), {}}},
         IDOK},
        {Kind::End, "escape", {{0, "", Press(gt::Key::Escape), {}}}, IDCANCEL},
        {Kind::NormalEnd, "restart", {{0, "normal-end-134.png", Click(IDOK), {}}}, IDOK},
        {Kind::NormalEnd, "cancel", {{0, "", Click(IDCANCEL), {}}}, IDCANCEL},
        {Kind::NormalEnd, "close box", {{0, "", Close(), {}}}, IDCANCEL},
        {Kind::About, "enter", {{0, "about-100.png", Press(gt::Key::Enter), {}}}, IDOK},
        {Kind::About, "escape", {{0, "", Press(gt::Key::Escape), {}}}, IDCANCEL},
    };
}

class WinAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WinAnswerTest, ReturnsTheAnswer) {
    KELVARO_REQUIRE_WINGUI();
    AnswerCase param = GetParam();
    // Each kind gets its own text; IDS_COPY_FAILED is formatted with a file name, and the About
    // text is never shown, because Make sets none.
    const std::string text = param.kind == Kind::OK ? LoadString(IDS_SETUP_ERROR)
                             : param.kind == Kind::End
                                 ? FormatString(LoadString(IDS_COPY_FAILED), "QnKarumeStd-Medium.pa")
                                 : param.kind == Kind::NormalEnd ? LoadString(IDS_UPDATE_SUCCEEDED)
                                                                 : LoadString(IDS_CONFIRM_STOP_UPDATE);
    // The table leaves the ids 0, so they are filled in here from kind.
    for (Step& step : param.steps) {
        step.dialogId = IdOf(param.kind);
    }
    std::string shown;
    // End and NormalEnd show their text in a static control, the others in an edit control.
    const int textControl = param.kind == Kind::End || param.kind == Kind::NormalEnd
                                ? IDC_STATIC_MESSAGE
                                : IDC_EDIT_MESSAGE;
    // The first action is wrapped so the text is read while the dialog is up and before the
    // original action can close it; first is captured by value, so the wrapper does not call
    // itself.
    param.steps.front().act = [first = param.steps.front().act, &shown, textControl](CDialog& d) {
        // What the native control shows, with its line breaks.
        for (std::size_t i = 0; i < d.GetTemplate().controls.size(); ++i) {
            if (d.GetTemplate().controls[i].id == textControl) {
                shown = gt::GetControlFacts(d, i).text;
            }
        }
        first(d);
    };
    std::unique_ptr<CDialog> dialog = Make(param.kind, text);
    // The script is made only after the steps are final and before DoModal runs them.
    CUserScript script(param.steps);
    EXPECT_EQ(dialog->DoModal(), param.expected);
    ExpectNoErrors(script);
    if (param.kind != Kind::About) {
        std::string expected;   // "\r\n" as the control holds it
        // Each lone "\n" gains a "\r" and an existing "\r\n" is kept: "a\nb" gives "a\r\nb", and
        // "a\r\nb" stays as it is.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
                expected += '\r';
            }
            expected += text[i];
        }
        EXPECT_EQ(shown, expected);
    }
    // After DoModal returns, no dialog window may be left.
    EXPECT_TRUE(CDialog::GetWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(MessageDialogs, WinAnswerTest, ::testing::ValuesIn(AnswerCases()));

// ---- the start dialog ----

TEST(WinStartDialogTest, EnterGoesOnEscapeAsksAndNoKeepsIt) {
    // First run: Enter accepts the start dialog. Second run: a close request does nothing, Escape
    // asks the stop question, "no" returns to the start dialog, and Cancel asks again; "yes" then
    // ends it with IDCANCEL.
    KELVARO_REQUIRE_WINGUI();
    {
        CStartDialog start;
        CUserScript script({{IDD_START_DIALOG, "start-129.png", Press(gt::Key::Enter), {}}});
        EXPECT_EQ(start.DoModal(), IDOK);
        ExpectNoErrors(script);
    }
    std::string question;
    CStartDialog start;
    CUserScript script({
        {IDD_START_DIALOG, "", Close(), {}},   // no close box: nothing happens
        {IDD_START_DIALOG, "", Press(gt::Key::Escape), {}},
        {IDD_MESSAGE_DIALOG, "start-stop-question-132.png",
         [&question](CDialog& d) {
             // The question's text is read before the click closes the message dialog.
             question = d.GetDlgItemText(IDC_EDIT_MESSAGE);
             gt::ClickButton(d, IDCANCEL);
         },
         {}},
        {IDD_START_DIALOG, "", Click(IDCANCEL), {}},
        {IDD_MESSAGE_DIALOG, "", Click(IDOK), {}},
    });
    EXPECT_EQ(start.DoModal(), IDCANCEL);
    ExpectNoErrors(script);
    EXPECT_EQ(question, LoadString(IDS_CONFIRM_STOP_UPDATE));
}

// ---- the wait dialog during a search report ----

TEST(WinWaitDialogTest, StopIsSeenAtTheNextReportAndAskedBeforeTheText) {
    KELVARO_REQUIRE_WINGUI();
    CWaitDialog wait;
    ASSERT_TRUE(wait.Create(nullptr));
    wait.ShowWindow(platform::SW_SHOW);
    wait.UpdateWindow();
    // ReportSearch returns 0 while no stop was confirmed.
    EXPECT_EQ(wait.ReportSearch("C:\\ドライブを検索しました。"), 0);

    std::vector<std::string> errors;
    // Picture errors are collected and reported after the window is destroyed, so a failure does
    // not leave it open.
    ShootAndCheck(wait, "wait-170.png", errors);
    // Enter and Esc do nothing in the wait window.
    gt::PressKey(wait, gt::Key::Enter);
    gt::PressKey(wait, gt::Key::Escape);
    EXPECT_EQ(wait.ReportSearch("D:\\ドライブを検索しました。"), 0);
    EXPECT_TRUE(wait.IsWindowVisible());

    // A click on "中　止" waits in the queue; the report asks, "いいえ" goes on.
    ASSERT_TRUE(gt::ClickButton(wait, IDC_WAIT_STOP));
    std::string textWhenAsked;
    {
        CUserScript script({{IDD_MESSAGE_DIALOG, "wait-stop-question-132.png",
                             [&](CDialog& d) {
                                 textWhenAsked = wait.GetDlgItemText(IDC_EDIT_STATUS);
                                 gt::ClickButton(d, IDCANCEL);
                             },
                             {}}});
        EXPECT_EQ(wait.ReportSearch("C:\\Windowsを検索しています。"), 0);
        ExpectNoErrors(script);
    }
    // When asked, the status still holds the previous report, so the question comes before the new
    // text is set.
    EXPECT_EQ(textWhenAsked, "D:\\ドライブを検索しました。");
    // Once "no" is chosen, the report goes on: its text is shown at template index 2 and it
    // returns 0.
    EXPECT_EQ(gt::GetControlFacts(wait, 2).text, "C:\\Windowsを検索しています。");

    ASSERT_TRUE(gt::ClickButton(wait, IDC_WAIT_STOP));
    {
        CUserScript script({{IDD_MESSAGE_DIALOG, "", Click(IDOK), {}}});
        // A confirmed stop returns 1, and the report's text is still shown afterwards.
        EXPECT_EQ(wait.ReportSearch("C:\\Usersを検索しています。"), 1);
        ExpectNoErrors(script);
    }
    EXPECT_EQ(gt::GetControlFacts(wait, 2).text, "C:\\Usersを検索しています。");
    wait.DestroyWindow();
    for (const std::string& error : errors) {
        ADD_FAILURE() << error;
    }
}

// ---- the progress dialog at a report ----

TEST(WinProgressDialogTest, ReportShowsBarsAndTextsAndAStopIsConfirmed) {
    KELVARO_REQUIRE_WINGUI();
    CProgressDialog progress;
    ASSERT_TRUE(progress.Create(nullptr));
    progress.ShowWindow(platform::SW_SHOW);
    progress.UpdateWindow();
    const std::string title = "C:\\Windows\\Fonts\\QnVeltoriStdDB.otfの改訂をしています。";
    const std::string step = "フォントを改訂しています。";
    // 45 and 10 are the total and current bars; both range 0 to 100, and the controls at template
    // indices 3 to 6 hold the percentages, the step and the title.
    EXPECT_EQ(progress.ReportProgress(45, 10, title, step), 0);

    int position = 0;
    int lower = -1;
    int upper = -1;
    ASSERT_TRUE(gt::GetProgress(progress, IDC_PROGRESS_TOTAL, position, lower, upper));
    EXPECT_EQ(position, 45);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    ASSERT_TRUE(gt::GetProgress(progress, IDC_PROGRESS_CURRENT, position, lower, upper));
    EXPECT_EQ(position, 10);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(gt::GetControlFacts(progress, 3).text, "45%");
    EXPECT_EQ(gt::GetControlFacts(progress, 4).text, "10%");
    EXPECT_EQ(gt::GetControlFacts(progress, 5).text, step);
    EXPECT_EQ(gt::GetControlFacts(progress, 6).text, title);
    std::vector<std::string> errors;
    ShootAndCheck(progress, "progress-130.png", errors);

    // Escape and Enter must neither close nor stop the progress window.
    gt::PressKey(progress, gt::Key::Escape);
    gt::PressKey(progress, gt::Key::Enter);
    EXPECT_EQ(progress.ReportProgress(50, 60, title, step), 0);
    EXPECT_TRUE(progress.IsWindowVisible());

    ASSERT_TRUE(gt::ClickButton(progress, IDC_PROGRESS_STOP));
    int totalWhenAsked = -1;
    {
        CUserScript script({{IDD_MESSAGE_DIALOG, "progress-stop-question-132.png",
                             [&](CDialog& d) {
                                 int p = 0;
                                 int lo = 0;
                                 int hi = 0;
                                 gt::GetProgress(progress, IDC_PROGRESS_TOTAL, p, lo, hi);
                                 totalWhenAsked = p;
                                 gt::ClickButton(d, IDOK);
                             },
                             {}}});
        // A confirmed stop makes this report return 1.
        EXPECT_EQ(progress.ReportProgress(55, 70, title, step), 1);
        ExpectNoErrors(script);
    }
    EXPECT_EQ(totalWhenAsked, 55);   // the report's bars are shown before the question
    progress.DestroyWindow();
    for (const std::string& error : errors) {
        ADD_FAILURE() << error;
    }
}

// ---- the main dialog with a filled list ----

// The main dialog as the controller sets it up once the search found fonts: the list's column
// and rows, full-row selection, the about item of the system menu and the icon.
class CListedMainDialog : public CDialog {
public:
    explicit CListedMainDialog(std::vector<std::string> paths)
        : CDialog(MainDialogTemplate()), m_paths(std::move(paths)) {}

    int m_nAbout = 0;

protected:
    // Binds m_list to the IDC_LIST_FONTS control, so the calls on m_list in OnInitDialog act on
    // the native list.
    void DoDataExchange(platform::CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        platform::DDX_Control(pDX, IDC_LIST_FONTS, m_list);
    }
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        AppendSystemMenuItem(IDM_ABOUTBOX, LoadString(IDS_ABOUTBOX));
        // Both the big and the small icon are set; the test checks hasBigIcon and hasSmallIcon.
        SetIcon(IDR_MAINFRAME, true);
        SetIcon(IDR_MAINFRAME, false);
        m_list.InsertColumn(0, "フォント名", platform::LVCFMT_LEFT, 600, 1);
        m_list.SetExtendedStyle(platform::LVS_EX_FULLROWSELECT);
        for (std::size_t i = 0; i < m_paths.size(); ++i) {
            m_list.InsertItem(static_cast<int>(i), m_paths[i]);
        }
        return true;
    }
    void OnSysCommand(int nID, std::intptr_t lParam) override {
        // The low four bits of a system-command id are masked off before comparing; any other
        // command goes to the base class, so minimise and close still work.
        if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
            // The count lets the test prove the about box opened exactly once.
            ++m_nAbout;
            CAboutDlg about;
            about.DoModal();
        } else {
            CDialog::OnSysCommand(nID, lParam);
        }
    }

private:
    std::vector<std::string> m_paths;
    platform::CListCtrl m_list;
};

TEST(WinMainDialogTest, ListAboutItemIconAndEnter) {
    KELVARO_REQUIRE_WINGUI();
    const std::vector<std::string> paths = {
        "C:\\Windows\\Fonts\\QnVeltoriStdDB.otf",
        "D:\\フォント\\QnDoravinStd-E2.otf",
        "C:\\Program Files\\Quentlar\\Fonts\\QnKarumeStd-Medium.otf",
    };
    CListedMainDialog main(paths);
    std::vector<std::string> rows;
    std::string heading;
    int width = 0;
    std::uint32_t extended = 0;
    std::vector<std::string> menu;
    gt::WindowFacts facts;
    bool iconic = false;
    // The first step reads the list, column, style, system menu and icons, then chooses the about
    // item, and the about box is closed with OK. The last step minimises, restores and presses
    // Enter.
    CUserScript script({
        {IDD_KELVARO_DIALOG, "main-102.png",
         [&](CDialog& d) {
             for (int i = 0; i < gt::GetListItemCount(d, IDC_LIST_FONTS); ++i) {
                 rows.push_back(gt::GetListItemText(d, IDC_LIST_FONTS, i));
             }
             gt::GetListColumn(d, IDC_LIST_FONTS, 0, heading, width);
             extended = gt::GetListExtendedStyle(d, IDC_LIST_FONTS);
             menu = gt::SystemMenuTexts(d);
             facts = gt::GetWindowFacts(d);
             EXPECT_TRUE(gt::ChooseSystemMenuItem(d, IDM_ABOUTBOX));
         },
         {}},
        {IDD_ABOUTBOX, "main-about-100.png", Click(IDOK), {}},
        // Minimised, the window is iconic; restored, Enter presses the default button "実行".
        {IDD_KELVARO_DIALOG, "",
         [&](CDialog& d) {
             gt::Minimise(d, true);
             // Settle runs after each change of window state, before IsIconic is read and before
             // Enter is pressed.
             gt::Settle(200);
             iconic = d.IsIconic();
             gt::Minimise(d, false);
             gt::Settle(200);
             gt::PressKey(d, gt::Key::Enter);
         },
         {}},
    });
    EXPECT_EQ(main.DoModal(), IDOK);
    ExpectNoErrors(script);
    EXPECT_EQ(rows, paths);
    EXPECT_EQ(heading, "フォント名");
    EXPECT_EQ(width, 600);
    EXPECT_NE(extended & 0x20u, 0u);   // full-row selection
    // The system menu texts must equal the about item's text and nothing else.
    EXPECT_EQ(menu, std::vector<std::string>{LoadString(IDS_ABOUTBOX)});
    EXPECT_EQ(main.m_nAbout, 1);
    EXPECT_TRUE(facts.hasBigIcon);
    EXPECT_TRUE(facts.hasSmallIcon);
    EXPECT_TRUE(iconic);
}

}  // namespace
}  // namespace kelvaro::wingui_test
