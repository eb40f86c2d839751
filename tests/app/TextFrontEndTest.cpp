// The console and unattended front ends, driven through an input stream and read back from the
// output they print.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/TextFrontEnd.h"

namespace kelvaro::platform {
namespace {

namespace CS = ControlStyle;
namespace DS = DialogStyle;

// Drives dialogs through CConsoleFrontEnd, which reads keys from a stream, and through
// CUnattendedFrontEnd, then checks the text they print. MakeQuestion and MakeProgress build the
// templates; Question puts its text into the message edit in OnInitDialog, and Progress maps the
// stop button to m_bCancel. The front end is installed with SetFrontEnd before any dialog is made
// and reset to nullptr afterwards, so no dialog prints into a stream that is gone. The control ids
// below are shared by the templates and the lookups the tests make.
constexpr int kMessage = 1017;
constexpr int kStop = 1006;
constexpr int kBar = 1007;
constexpr int kPercent = 1009;

// With the default of 0 the unattended front end answers with the default button, IDOK here; see
// the last test.
DialogTemplate MakeQuestion(int unattendedAnswer = 0) {
    DialogTemplate d;
    d.id = 132;
    d.caption = "確　認";
    d.style = DS::Popup | DS::Caption | DS::SystemMenu | DS::ModalFrame;
    // Console numbering follows x, not list order: "いいえ" at 65 comes before "はい" at 142.
    d.controls = {
        {IDOK, ControlKind::PushButton, "はい", 142, 69, 50, 14, CS::DefaultButton, 0},
        {IDCANCEL, ControlKind::PushButton, "いいえ", 65, 69, 50, 14, CS::None, 0},
        {kMessage, ControlKind::Edit, "", 7, 7, 252, 48, CS::MultiLine | CS::ReadOnly, 0},
    };
    // A nonzero answer overrides the default button for the unattended front end.
    d.unattendedAnswer = unattendedAnswer;
    return d;
}

DialogTemplate MakeProgress() {
    DialogTemplate d;
    d.id = 130;
    d.caption = "フォントを改訂中";
    d.style = DS::Popup | DS::Caption | DS::ModalFrame;
    // The label, bar and percent edit share one printed row, "全体の進捗  [bar]  45%", as the row tests
    // expect.
    d.controls = {
        {kStop, ControlKind::PushButton, "中　止", 173, 131, 76, 14, CS::None, 0},
        {kBar, ControlKind::ProgressBar, "", 67, 57, 301, 14, CS::Smooth, 0},
        {kPercent, ControlKind::Edit, "", 373, 56, 35, 14, CS::ReadOnly, 0},
        {IDC_STATIC, ControlKind::StaticText, "全体の進捗", 17, 61, 40, 8, CS::None, 0},
    };
    return d;
}

class Question : public CDialog {
public:
    Question(const DialogTemplate& t, std::string text) : CDialog(t), m_text(std::move(text)) {}
    bool OnInitDialog() override {
        // The base initialisation runs first, and the message is set on the dialog's controls
        // after it.
        CDialog::OnInitDialog();
        SetDlgItemText(kMessage, m_text);
        return true;
    }
    std::string m_text;
};

class Progress : public CDialog {
public:
    explicit Progress(const DialogTemplate& t) : CDialog(t) {
        // The stop button is mapped in the constructor, before CreateModeless, so any later click
        // just sets the flag that the tests read after pumping.
        MapButton(kStop, [this] { m_bCancel = true; });
    }
    bool m_bCancel = false;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct ConsoleFixture : ::testing::Test {
    // The stream is assigned rather than replaced, because m_keys holds a reference to m_in and
    // must read the new keys.
    void Use(const std::string& keys) {
        m_in = std::istringstream(keys);
        SetFrontEnd(&m_console);
    }
    void TearDown() override { SetFrontEnd(nullptr); }
    std::istringstream m_in;
    std::ostringstream m_out;
    // m_in comes before m_keys, and m_keys before m_console, because each member refers to the one
    // before it.
    CStreamKeySource m_keys{m_in};
    CConsoleFrontEnd m_console{m_keys, m_out};
};

struct KeyCase {
    const char* keys;
    int expected;
};

// Enter and CR pick the default button, and "2" picks "はい". "1", Esc, "x" and Ctrl+C all give
// IDCANCEL. In "zq9\n" the unknown keys are skipped until Enter.
TEST_F(ConsoleFixture, KeysAnswerTheQuestion) {
    const DialogTemplate t = MakeQuestion();
    // Buttons are numbered from the left: "いいえ" (x 65) is 1, "はい" (x 142) is 2.
    const KeyCase cases[] = {
        {"\n", IDOK}, {"\r", IDOK}, {"2", IDOK}, {"1", IDCANCEL}, {"\x1b", IDCANCEL},
        {"x", IDCANCEL}, {"\x03", IDCANCEL}, {"zq9\n", IDOK},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.keys);
        Use(c.keys);
        // A new dialog and fresh keys for each row, so one row's leftover input cannot answer the
        // next.
        Question dlg(t, "text");
        EXPECT_EQ(dlg.DoModal(), c.expected);
    }
}

TEST_F(ConsoleFixture, DrawsCaptionTextLinesAndButtonKeys) {
    const DialogTemplate t = MakeQuestion();
    Use("\n");
    // Text split on CRLF prints one line per row, each indented two spaces; the empty middle line
    // stays as "  ".
    Question dlg(t, "一行目\r\n\r\n三行目");
    dlg.DoModal();
    const std::string out = m_out.str();
    EXPECT_TRUE(Contains(out, "==== 確　認 ===="));
    EXPECT_TRUE(Contains(out, "  一行目\n  \n  三行目\n"));
    // The default button's key shows as "Enter/2".
    EXPECT_TRUE(Contains(out, "[1] いいえ   [Enter/2] はい   [x]"));
}

TEST_F(ConsoleFixture, EndOfInputCancelsThisAndEveryLaterDialog) {
    const DialogTemplate t = MakeQuestion();
    // With no input at all, the end of input is sticky: the second dialog cancels too, without
    // waiting.
    Use("");
    Question first(t, "a");
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    Question second(t, "b");
    EXPECT_EQ(second.DoModal(), IDCANCEL);
}

// A Ctrl+C read at a pump clicks the stop button only of a shown working window.
TEST_F(ConsoleFixture, CtrlCAtAPumpClicksTheStopButtonOfTheWorkingWindow) {
    const DialogTemplate t = MakeProgress();
    Use("\x03");
    Progress window(t);
    ASSERT_TRUE(window.CreateModeless(nullptr));
    PumpWaitingMessages();
    EXPECT_FALSE(window.m_bCancel);   // hidden windows get no click
    window.ShowWindow(SW_SHOW);
    PumpWaitingMessages();
    EXPECT_TRUE(window.m_bCancel);
}

TEST_F(ConsoleFixture, WorkingWindowPrintsOnlyTheRowsThatChanged) {
    const DialogTemplate t = MakeProgress();
    Use("");
    Progress window(t);
    ASSERT_TRUE(window.CreateModeless(nullptr));
    window.ShowWindow(SW_SHOW);
    window.SetDlgItemText(kPercent, "45%");
    // The bar has 30 cells: 45 × 30 / 100 = 13.5 gives 13 '#' and 17 '-', and 100 gives 30 '#'.
    window.FindControl(kBar)->position = 45;
    PumpWaitingMessages();
    const std::string once = m_out.str();
    EXPECT_TRUE(Contains(once, "全体の進捗  [#############-----------------]  45%\n"));
    PumpWaitingMessages();   // nothing changed since
    EXPECT_EQ(m_out.str(), once);
}

// Before a modal question is asked, the shown working window's newest state is printed, so "99%"
// comes before the question's text.
TEST_F(ConsoleFixture, AQuestionComesAfterTheWorkingWindowsNewestState) {
    const DialogTemplate progress = MakeProgress();
    const DialogTemplate question = MakeQuestion();
    Use("1");
    Progress window(progress);
    ASSERT_TRUE(window.CreateModeless(nullptr));
    window.ShowWindow(SW_SHOW);
    window.SetDlgItemText(kPercent, "99%");
    Question dlg(question, "中止しますか");
    // Key "1" is "いいえ", hence IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const std::string out = m_out.str();
    const std::size_t state = out.find("99%");
    const std::size_t asked = out.find("中止しますか");
    ASSERT_NE(state, std::string::npos);
    ASSERT_NE(asked, std::string::npos);
    EXPECT_LT(state, asked);
}

// A report of one control alone prints nothing; UpdateWindow prints the whole row once, and
// repeats with nothing changed add no output.
TEST_F(ConsoleFixture, AReportIsPrintedWhenTheWindowIsPaintedNotAtTheNextPump) {
    const DialogTemplate t = MakeProgress();
    Use("");
    Progress window(t);
    ASSERT_TRUE(window.CreateModeless(nullptr));
    window.ShowWindow(SW_SHOW);
    window.FindControl(kBar)->position = 100;
    window.SetDlgItemText(kPercent, "100%");
    const std::string row = "全体の進捗  [##############################]  100%\n";
    const std::size_t before = m_out.str().size();
    m_console.OnUpdateControl(window, kPercent);   // one control of the report: not yet
    EXPECT_EQ(m_out.str().size(), before);
    window.UpdateWindow();                         // the report is complete: now, and once
    EXPECT_TRUE(Contains(m_out.str().substr(before), row));
    const std::string printed = m_out.str();
    window.UpdateWindow();
    PumpWaitingMessages();
    EXPECT_EQ(m_out.str(), printed);
}

// Keys as a terminal gives them: a Ctrl+C that is waiting comes before any key.
class LateKeys : public CKeySource {
public:
    // A pending interrupt is returned before any typed key, and an empty buffer means end of
    // input.
    int ReadKey() override {
        if (TakeInterrupt()) {
            return kInterrupt;
        }
        if (m_typed.empty()) {
            return kEndOfInput;
        }
        // Going through unsigned char makes bytes of 0x80 and above, such as UTF-8 bytes, come out
        // as 128 to 255 instead of negative values.
        const int key = static_cast<unsigned char>(m_typed.front());
        m_typed.erase(0, 1);
        return key;
    }
    // Taking the flag clears it, so each Ctrl+C is reported once.
    bool TakeInterrupt() override {
        const bool was = m_bInterrupt;
        m_bInterrupt = false;
        return was;
    }
    bool m_bInterrupt = false;
    std::string m_typed;
};

// A Ctrl+C that arrives after a window's last report must neither click that window's stop button
// nor reach the next dialog. Both kinds of next dialog are tried, each with a fresh key source and
// console.
TEST(ConsoleFrontEnd, ACtrlCAfterTheLastReportGoesWithItsWindow) {
    const DialogTemplate progress = MakeProgress();
    const DialogTemplate question = MakeQuestion();
    for (const bool nextIsQuestion : {true, false}) {
        SCOPED_TRACE(nextIsQuestion ? "next a question" : "next a working window");
        LateKeys keys;
        std::ostringstream out;
        CConsoleFrontEnd console(keys, out);
        SetFrontEnd(&console);
        {
            Progress finished(progress);
            ASSERT_TRUE(finished.CreateModeless(nullptr));
            finished.ShowWindow(SW_SHOW);
            PumpWaitingMessages();          // its last report
            // Set only after the pump, so no pump sees it while the window is still alive.
            keys.m_bInterrupt = true;       // Ctrl+C, too late for it
            finished.DestroyWindow();
            EXPECT_FALSE(finished.m_bCancel);
        }
        if (nextIsQuestion) {
            keys.m_typed = "\n";            // the user's answer: Enter ("はい")
            Question restart(question, "再起動しますか");
            EXPECT_EQ(restart.DoModal(), IDOK);
        } else {
            Progress next(progress);
            ASSERT_TRUE(next.CreateModeless(nullptr));
            next.ShowWindow(SW_SHOW);
            PumpWaitingMessages();
            EXPECT_FALSE(next.m_bCancel);   // no stop question of its own accord
            next.DestroyWindow();
        }
        SetFrontEnd(nullptr);
    }
}

// With no answer in the template the default button wins; with IDCANCEL the answer is "いいえ". In
// both cases the text, the key list and "-> " with the chosen label are printed.
TEST(UnattendedFrontEnd, AnswersWithTheDefaultButtonOrTheTemplatesAnswer) {
    std::ostringstream out;
    CUnattendedFrontEnd front(out);
    SetFrontEnd(&front);
    const DialogTemplate byDefault = MakeQuestion();
    const DialogTemplate cautious = MakeQuestion(IDCANCEL);
    {
        Question dlg(byDefault, "続けますか");
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    {
        Question dlg(cautious, "再起動しますか");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    SetFrontEnd(nullptr);
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "続けますか\n  [1] いいえ   [Enter/2] はい   [x] ×\n  -> はい\n"));
    EXPECT_TRUE(Contains(text, "再起動しますか\n  [1] いいえ   [Enter/2] はい   [x] ×\n  -> いいえ\n"));
}

}  // namespace
}  // namespace kelvaro::platform
