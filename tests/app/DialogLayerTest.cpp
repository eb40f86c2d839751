// The dialog layer driven by the scripted front end: modal and modeless windows, the standard
// handling of Enter, Esc, the close box and clicks, the message map, data exchange and controls.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/ScriptedFrontEnd.h"

namespace kelvaro::platform {
namespace {

namespace CS = ControlStyle;
namespace DS = DialogStyle;

// Each scripted step names the dialog it is meant for by template id, so the question and the work
// window need distinct ids; the off-script test finds "dialog 500" in its error text because of
// this value.
constexpr int kQuestionId = 500;
constexpr int kWindowId = 501;
constexpr int kText = 1100;
constexpr int kBar = 1101;
constexpr int kList = 1102;
constexpr int kStop = 1103;
constexpr int kOther = 1104;

// The template is built once in a function-local static and shared by QuestionDialog and
// OuterDialog, so a nested question shows the same id 500 twice. IDOK carries DefaultButton, which
// is what Enter presses when no control has the focus.
const DialogTemplate& Question() {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = kQuestionId;
        d.caption = "確　認";
        d.cx = 200;
        d.cy = 80;
        d.style = DS::Popup | DS::Caption | DS::SystemMenu | DS::ModalFrame;
        d.controls = {
            {IDOK, ControlKind::PushButton, "はい", 120, 60, 50, 14, CS::DefaultButton, 0},
            {IDCANCEL, ControlKind::PushButton, "いいえ", 40, 60, 50, 14, CS::None, 0},
            {kOther, ControlKind::PushButton, "他", 5, 60, 30, 14, CS::None, 0},
            {kText, ControlKind::Edit, "", 5, 5, 190, 40, CS::ReadOnly | CS::MultiLine, 0},
        };
        return d;
    }();
    return t;
}

// This template has neither the SystemMenu nor the Visible style: the window starts hidden after
// CreateModeless, and system menu items appended to it are dropped.
const DialogTemplate& Window() {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = kWindowId;
        d.caption = "作業中";
        d.cx = 200;
        d.cy = 100;
        d.style = DS::Popup | DS::Caption | DS::ModalFrame;
        d.controls = {
            {kStop, ControlKind::PushButton, "中　止", 80, 80, 40, 14, CS::None, 0},
            {kBar, ControlKind::ProgressBar, "", 5, 40, 150, 14, CS::Smooth, 0},
            {kText, ControlKind::Edit, "", 5, 5, 190, 30, CS::ReadOnly, 0},
            {kList, ControlKind::ListView, "", 5, 60, 190, 15, CS::ReportView, 0},
            {IDC_STATIC, ControlKind::StaticText, "ラベル", 160, 40, 30, 8, CS::None, 0},
        };
        return d;
    }();
    return t;
}

// Every test gets a fresh scripted front end, and TearDown clears it so no test leaves a front end
// behind for the next one; NoFrontEndMeansNoWindow clears it early itself.
class DialogLayerTest : public ::testing::Test {
protected:
    void SetUp() override { SetFrontEnd(&m_front); }
    void TearDown() override { SetFrontEnd(nullptr); }
    CScriptedFrontEnd m_front;
};

// A question whose text goes in by data exchange and whose "他" button has a handler.
class QuestionDialog : public CDialog {
public:
    QuestionDialog() : CDialog(Question()) {
        // A mapped button only runs its handler; unlike IDOK and IDCANCEL, a click on kOther does
        // not end the dialog.
        MapButton(kOther, [this] { ++m_nOther; });
    }
    std::string m_strText = "質問\r\n二行目";
    int m_nOther = 0;
    bool m_bEndInInit = false;

protected:
    // The edit is filled from m_strText when the dialog is set up, so the front end sees the
    // member's value at show time.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kText, m_strText); }
    // The base initialisation runs first; ending here with 7 makes DoModal return 7 without
    // entering the loop or showing anything.
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        if (m_bEndInInit) {
            EndDialog(7);
            return false;
        }
        return true;
    }
};

// One row of the input table: the message injected into the modal loop and the value DoModal must
// return.
struct InputCase {
    const char* name;
    Message message;
    int expected;
};

TEST_F(DialogLayerTest, EachStandardInputEndsAModalDialogWithItsButton) {
    // The third field of a KeyDown is the focused control: 0 means none, so Enter goes to the
    // default button (IDOK); IDCANCEL there makes Enter press that button instead.
    const InputCase cases[] = {
        {"click yes", {MessageKind::Command, IDOK, 0}, IDOK},
        {"click no", {MessageKind::Command, IDCANCEL, 0}, IDCANCEL},
        {"Enter presses the default button", {MessageKind::KeyDown, VK_RETURN, 0}, IDOK},
        {"Enter presses the focused button", {MessageKind::KeyDown, VK_RETURN, IDCANCEL}, IDCANCEL},
        {"Esc is IDCANCEL", {MessageKind::KeyDown, VK_ESCAPE, 0}, IDCANCEL},
        {"the close box is IDCANCEL", {MessageKind::Close, 0, 0}, IDCANCEL},
        {"the close item of the system menu", {MessageKind::SysCommand, SC_CLOSE, 0}, IDCANCEL},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each step is queued just before a fresh dialog consumes it. The last field is the pump
        // that delivers it, as in the modeless test.
        m_front.AddStep({kQuestionId, c.message, 1});
        QuestionDialog dlg;
        EXPECT_EQ(dlg.DoModal(), c.expected);
        // Once DoModal returns, the window is gone. After all seven cases, the list of live
        // windows must also be empty.
        EXPECT_FALSE(dlg.HasWindow());
    }
    EXPECT_TRUE(m_front.Errors().empty());
    EXPECT_TRUE(CDialog::GetWindows().empty());
}

TEST_F(DialogLayerTest, MappedButtonRunsItsHandlerAndLeavesTheDialogOpen) {
    // Two clicks on "他" run the handler twice without closing the dialog, and only the third
    // click, on IDOK, ends it.
    m_front.Click(kQuestionId, kOther).Click(kQuestionId, kOther).Click(kQuestionId, IDOK);
    QuestionDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nOther, 2);
}

TEST_F(DialogLayerTest, DataExchangeFillsTheControlBeforeShowingAndReadsItBackOnOK) {
    m_front.Click(kQuestionId, IDOK);
    QuestionDialog dlg;
    // This is set after construction so that "before", and not the initial two-line text, proves
    // the control was filled from the member when the dialog was shown.
    dlg.m_strText = "before";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(m_front.ShownDialogs().size(), 1u);
    const auto& shown = m_front.ShownDialogs().front();
    EXPECT_EQ(shown.caption, "確　認");
    EXPECT_EQ(shown.texts.at(kText), "before");
    EXPECT_EQ(shown.texts.at(IDOK), "はい");
    EXPECT_EQ(shown.result, IDOK);
}

// No step is scripted and none is consumed, so an empty error list shows the loop was never
// entered.
TEST_F(DialogLayerTest, EndingInInitialisationSkipsTheLoopAndIsNeverShown) {
    QuestionDialog dlg;
    dlg.m_bEndInInit = true;
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_TRUE(m_front.ShownDialogs().empty());
    EXPECT_TRUE(m_front.Errors().empty());
}

// The only step is meant for window 501 while dialog 500 runs. The loop gives up with IDCANCEL and
// records exactly one mismatch naming dialog 500.
TEST_F(DialogLayerTest, OffScriptModalLoopEndsWithCancelAndRecordsTheMismatch) {
    m_front.Click(kWindowId, kStop);
    QuestionDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(m_front.Errors().size(), 1u);
    EXPECT_NE(m_front.Errors().front().find("dialog 500"), std::string::npos);
}

// A modeless window with a stop button, as the long operations use it.
class WorkWindow : public CDialog {
public:
    WorkWindow() : CDialog(Window()) {
        MapButton(kStop, [this] { m_bCancel = true; });
    }
    // Every KeyDown is swallowed before the standard handling: returning true marks it handled, so
    // Enter never reaches the stop button or closes the window.
    bool PreTranslateMessage(const Message& msg) override {
        if (msg.kind == MessageKind::KeyDown) {
            ++m_nSwallowed;
            return true;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    // DDX_Control binds the members to the window's controls. Before CreateModeless and after
    // DestroyWindow they are unbound, and calls on them throw std::logic_error.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kBar, m_bar);
        DDX_Control(pDX, kList, m_list);
        DDX_Control(pDX, kText, m_edit);
    }
    bool m_bCancel = false;
    int m_nSwallowed = 0;
    CProgressCtrl m_bar;
    CListCtrl m_list;
    CEdit m_edit;
};

TEST_F(DialogLayerTest, ModelessWindowSeesAClickOnlyAtTheChosenPump) {
    // Enter arrives at pump 1 and the click at pump 3; pump 2 delivers nothing.
    m_front.Key(kWindowId, VK_RETURN, 1).Click(kWindowId, kStop, 3);
    WorkWindow window;
    ASSERT_TRUE(window.CreateModeless(nullptr));
    EXPECT_FALSE(window.IsWindowVisible());   // no Visible style
    window.ShowWindow(SW_SHOW);
    EXPECT_TRUE(window.IsWindowVisible());

    PumpWaitingMessages();                     // pump 1: Enter, swallowed
    EXPECT_EQ(window.m_nSwallowed, 1);
    EXPECT_FALSE(window.m_bCancel);
    PumpWaitingMessages();                     // pump 2: nothing yet
    EXPECT_FALSE(window.m_bCancel);
    PumpWaitingMessages();                     // pump 3: the click
    EXPECT_TRUE(window.m_bCancel);
    EXPECT_EQ(m_front.PendingSteps(), 0u);

    // The first DestroyWindow destroys the window and returns true. The second finds no window and
    // returns false.
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_FALSE(window.HasWindow());
    EXPECT_FALSE(window.DestroyWindow());
    EXPECT_TRUE(CDialog::GetWindows().empty());
}

TEST_F(DialogLayerTest, ControlsChangeTheWindowStateAndTellTheFrontEnd) {
    WorkWindow window;
    ASSERT_TRUE(window.CreateModeless(nullptr));
    // SetPos returns the previous position and clamps to 0..100. 45 returns 0, 150 stores 100 and
    // returns 45, and -3 stores 0. The front end is told the clamped values 45, 100 and 0, not
    // what was asked.
    EXPECT_EQ(window.m_bar.SetPos(45), 0);
    EXPECT_EQ(window.m_bar.SetPos(150), 45);   // clamped to the range
    EXPECT_EQ(window.m_bar.GetPos(), 100);
    window.m_bar.SetPos(-3);
    EXPECT_EQ(window.m_bar.GetPos(), 0);

    EXPECT_EQ(window.m_list.InsertColumn(0, "フォント名", LVCFMT_LEFT, 600, 1), 0);
    EXPECT_EQ(window.m_list.InsertItem(0, "/a.otf"), 0);
    // Index 5 is past the end of one item, so it is appended at 1. Inserting "/c.otf" at 0 then
    // shifts "/a.otf" to 1. Index -1 is refused with -1 and adds nothing, leaving three items: c,
    // a, b. Row 3 is out of range and reads as "".
    EXPECT_EQ(window.m_list.InsertItem(5, "/b.otf"), 1);   // past the end: appended
    EXPECT_EQ(window.m_list.InsertItem(0, "/c.otf"), 0);
    EXPECT_EQ(window.m_list.InsertItem(-1, "/d.otf"), -1);
    EXPECT_EQ(window.m_list.GetItemCount(), 3);
    EXPECT_EQ(window.m_list.GetItemText(1, 0), "/a.otf");
    EXPECT_EQ(window.m_list.GetItemText(3, 0), "");
    // SetExtendedStyle returns the style it replaced, which is 0 on a fresh list.
    EXPECT_EQ(window.m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT), 0u);
    // FindControl exposes the control's own state, where the column keeps the width 600 it was
    // inserted with.
    EXPECT_EQ(window.FindControl(kList)->columns.at(0).width, 600);

    window.m_edit.SetWindowText("45%");
    EXPECT_EQ(window.GetDlgItemText(kText), "45%");

    std::vector<int> positions;
    for (const auto& event : m_front.Transcript()) {
        if (event.kind == CScriptedFrontEnd::EventKind::Position) positions.push_back(event.value);
    }
    EXPECT_EQ(positions, (std::vector<int>{45, 100, 0}));
    // TextsOf lists each text sent to that control; only the one SetWindowText call shows up.
    EXPECT_EQ(m_front.TextsOf(kWindowId, kText), (std::vector<std::string>{"45%"}));
}

TEST_F(DialogLayerTest, ControlsWithoutAWindowRefuseToWork) {
    WorkWindow window;
    EXPECT_FALSE(window.m_bar.IsBound());
    EXPECT_THROW(window.m_bar.SetPos(3), std::logic_error);
    ASSERT_TRUE(window.CreateModeless(nullptr));
    window.m_bar.SetPos(3);
    window.DestroyWindow();
    EXPECT_THROW(window.m_bar.GetPos(), std::logic_error);
    // Once the window is destroyed, data exchange has nothing to fill and reports failure.
    EXPECT_EQ(window.UpdateData(false), false);
}

TEST_F(DialogLayerTest, NoFrontEndMeansNoWindow) {
    SetFrontEnd(nullptr);
    QuestionDialog dlg;
    // Without a front end, DoModal returns -1 and CreateModeless fails, so neither kind of window
    // can exist.
    EXPECT_EQ(dlg.DoModal(), -1);
    WorkWindow window;
    EXPECT_FALSE(window.CreateModeless(nullptr));
}

// A dialog that opens a second one from a button handler, and has an item in its system menu.
class OuterDialog : public CDialog {
public:
    OuterDialog() : CDialog(Question()) {
        // The inner dialog has the same template id, so it consumes the next step (Esc) and
        // returns IDCANCEL while the outer loop waits.
        MapButton(kOther, [this] {
            QuestionDialog inner;
            m_nInner = inner.DoModal();
        });
    }
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        // Item 16 is added after the base initialisation. It only appears because the Question
        // template has the SystemMenu style.
        AppendSystemMenuItem(16, "情報(&A)...");
        return true;
    }
    void OnSysCommand(int nID, std::intptr_t lParam) override {
        if (nID == 16) {
            ++m_nAbout;
        } else {
            // Every other command goes to the base, so the close item still ends the dialog with
            // IDCANCEL.
            CDialog::OnSysCommand(nID, lParam);
        }
    }
    int m_nInner = 0;
    int m_nAbout = 0;
};

TEST_F(DialogLayerTest, NestedModalDialogAndSystemMenuItem) {
    // Order matters: "他" opens the inner question, Esc ends it, item 16 goes to the outer dialog,
    // and IDOK ends that one.
    m_front.Click(kQuestionId, kOther).Key(kQuestionId, VK_ESCAPE).SysCommand(kQuestionId, 16)
        .Click(kQuestionId, IDOK);
    OuterDialog outer;
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(outer.m_nInner, IDCANCEL);
    EXPECT_EQ(outer.m_nAbout, 1);
    EXPECT_EQ(m_front.ShownIds(), (std::vector<int>{kQuestionId, kQuestionId}));
    EXPECT_TRUE(m_front.Errors().empty());
}

TEST_F(DialogLayerTest, SystemMenuItemsNeedASystemMenu) {
    WorkWindow window;   // no SystemMenu style
    ASSERT_TRUE(window.CreateModeless(nullptr));
    // Without the SystemMenu style, the item is dropped silently instead of failing.
    window.AppendSystemMenuItem(16, "情報");
    EXPECT_TRUE(window.GetSystemMenuItems().empty());
    EXPECT_FALSE(window.HasSystemMenu());
}

}  // namespace
}  // namespace kelvaro::platform
