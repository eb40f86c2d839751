// The resources as data: the string table and the dialog templates hold what the dialogs need,
// and the formatting of a message never reads its argument as a format.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/Resources.h"
#include "platform/dialog/Dialog.h"

namespace kelvaro {
namespace {

TEST(StringTable, HoldsEveryMessageWithAtMostOneArgument) {
    // These ids must each load a non-empty string from the table; SCOPED_TRACE names the failing
    // id in the report.
    const int used[] = {101, 102, 105, 106, 107, 108, 109, 110, 111, 112,
                        113, 114, 116, 119, 120, 122, 123, 124};
    for (int id : used) {
        SCOPED_TRACE(id);
        const std::string text = LoadString(id);
        ASSERT_FALSE(text.empty());
        // A string may hold at most one placeholder, and only "%s": "A(%s)B" passes, a "%d" fails
        // the compare, and "%s(%s)" fails the second find.
        const std::size_t first = text.find('%');
        if (first != std::string::npos) {
            EXPECT_EQ(text.compare(first, 2, "%s"), 0);
            EXPECT_EQ(text.find('%', first + 1), std::string::npos);
        }
    }
    // Ids 103 and 125 have no entry, and loading them gives an empty string instead of failing.
    EXPECT_EQ(LoadString(103), "");
    EXPECT_EQ(LoadString(125), "");
}

TEST(StringTable, FormattingTakesTheArgumentLiterally) {
    // The argument "%s%n%x" appears unchanged where the placeholder was, so nothing in it is read
    // as a conversion.
    EXPECT_EQ(FormatString("改訂ファイル(%s)の読み込みに失敗しました。", "%s%n%x"),
              "改訂ファイル(%s%n%x)の読み込みに失敗しました。");
    // A message without a placeholder comes back as it is, and its argument is dropped.
    EXPECT_EQ(FormatString("フォントの改訂を中止しました。", "ignored"), "フォントの改訂を中止しました。");
}

TEST(DialogTemplates, ControlsFitTheirDialogAndIdsAreUnique) {
    const int ids[] = {IDD_ABOUTBOX, IDD_KELVARO_DIALOG, IDD_START_DIALOG, IDD_PROGRESS_DIALOG,
                       IDD_END_DIALOG, IDD_MESSAGE_DIALOG, IDD_OK_DIALOG, IDD_NORMALEND_DIALOG,
                       IDD_WAIT_DIALOG};
    for (int id : ids) {
        SCOPED_TRACE(id);
        const platform::DialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->id, id);
        EXPECT_FALSE(t->caption.empty());
        std::set<int> seen;
        for (const auto& control : t->controls) {
            // A control's right and bottom edges must stay inside the dialog: for a control at x
            // 10 with cx 50, the dialog's cx must be at least 60.
            EXPECT_LE(control.x + control.cx, t->cx) << control.text;
            EXPECT_LE(control.y + control.cy, t->cy) << control.text;
            // Any number of controls may carry IDC_STATIC, but any other id seen twice in one
            // dialog makes the insert return false.
            if (control.id != platform::IDC_STATIC) {
                EXPECT_TRUE(seen.insert(control.id).second) << control.id;
            }
        }
    }
    // Id 101 names a string, not a dialog, so the lookup returns null.
    EXPECT_EQ(FindDialogTemplate(101), nullptr);
}

// One dialog's expected buttons, default and close box.
struct ButtonsCase {
    int dialog;
    // This is 0 where the template defines no default button.
    int defaultButton;
    bool systemMenu;
    std::vector<std::string> labels;   // push buttons, in template order
};

TEST(DialogTemplates, ButtonsDefaultsAndCloseBoxes) {
    const ButtonsCase cases[] = {
        {IDD_MESSAGE_DIALOG, platform::IDOK, true, {"はい", "いいえ"}},
        {IDD_OK_DIALOG, platform::IDOK, true, {"はい"}},
        {IDD_END_DIALOG, platform::IDOK, false, {"はい"}},
        {IDD_NORMALEND_DIALOG, platform::IDOK, true, {"再起動", "キャンセル"}},
        {IDD_START_DIALOG, platform::IDOK, false, {"次へ", "中　止"}},
        {IDD_KELVARO_DIALOG, platform::IDOK, true, {"実行", "中止"}},
        {IDD_WAIT_DIALOG, 0, false, {"中　止"}},
        {IDD_PROGRESS_DIALOG, 0, false, {"中　止"}},
        {IDD_ABOUTBOX, platform::IDOK, false, {"OK"}},
    };
    for (const ButtonsCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        const platform::DialogTemplate& t = *FindDialogTemplate(c.dialog);
        EXPECT_EQ(t.DefaultButtonId(), c.defaultButton);
        // The close box follows from the SystemMenu bit in the template's style.
        EXPECT_EQ((t.style & platform::DialogStyle::SystemMenu) != 0, c.systemMenu);
        std::vector<std::string> labels;
        for (const auto& control : t.controls) {
            if (control.kind == platform::ControlKind::PushButton) labels.push_back(control.text);
        }
        EXPECT_EQ(labels, c.labels);
        // Button 1 comes first in the tab order, so it has the focus when the dialog opens.
        if (c.defaultButton != 0) {
            // This runs only for dialogs with a default button, and find_if stops at the first
            // push button in template order.
            const auto& firstButton = *std::find_if(t.controls.begin(), t.controls.end(), [](const auto& control) {
                return control.kind == platform::ControlKind::PushButton;
            });
            EXPECT_EQ(firstButton.id, platform::IDOK);
        }
    }
    // Without a user, the restart prompt is answered "キャンセル" and every other question by
    // its default button.
    EXPECT_EQ(NormalEndDialogTemplate().unattendedAnswer, platform::IDCANCEL);
    // A 0 here means no fixed answer, so these prompts fall back to their default button, IDOK.
    EXPECT_EQ(MessageDialogTemplate().unattendedAnswer, 0);
    EXPECT_EQ(StartDialogTemplate().unattendedAnswer, 0);
}

}  // namespace
}  // namespace kelvaro
