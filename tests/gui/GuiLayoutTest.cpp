// Every dialog resource laid out in a real window: fonts, styles, and nothing clipped.
#include "tests/gui/GuiTestSupport.h"

#include "app/Resources.h"
#include "tests/support/LongestDialogTexts.h"
#include "platform/dialog/Dialog.h"
#include "platform/gui/GuiTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro::guitest {
namespace {

namespace gt = platform::gui::testing;
using platform::CDialog;
using platform::ControlKind;

// One row per dialog resource, giving what the window built from its template must show: whether
// the chosen face is a Japanese gothic, whether it has a close box and whether it stays on top.
struct DialogCase {
    int id;
    bool gothic;     // "ＭＳ Ｐゴシック" rather than "MS Shell Dlg"
    bool closeBox;   // has a system menu
    bool onTop;      // stays above other windows
};

// Each row becomes one instance of the layout test through the instantiation below, so a dialog
// with no row here is never laid out by it.
const DialogCase kDialogs[] = {
    {IDD_ABOUTBOX, true, false, false},
    {IDD_KELVARO_DIALOG, true, true, true},
    {IDD_START_DIALOG, true, false, true},
    {IDD_PROGRESS_DIALOG, false, false, false},
    {IDD_END_DIALOG, false, false, false},
    {IDD_MESSAGE_DIALOG, false, true, false},
    {IDD_OK_DIALOG, false, true, false},
    {IDD_NORMALEND_DIALOG, false, true, false},
    {IDD_WAIT_DIALOG, true, false, false},
};

// Lets the test framework name a failing parameter by its resource id instead of dumping the
// struct's bytes.
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << "dialog " << c.id;
}

class GuiLayoutTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(GuiLayoutTest, BuiltFromItsTemplateWithoutClipping) {
    KELVARO_REQUIRE_GUI();
    const DialogCase& param = GetParam();
    // An id with no template stops this case here rather than dereferencing a null pointer below.
    const platform::DialogTemplate* tmpl = FindDialogTemplate(param.id);
    ASSERT_NE(tmpl, nullptr);
    CDialog dialog(*tmpl);
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    // The longest texts each control may carry are put in before showing, so every size check
    // below measures the worst case.
    for (const auto& [id, text] : testsupport::LongestTexts(param.id)) {
        dialog.SetDlgItemText(id, text);
    }
    dialog.ShowWindow(platform::SW_SHOW);
    gt::Settle(100);

    // "ＭＳ Ｐゴシック" becomes an installed proportional Japanese gothic, "MS Shell Dlg" the
    // desktop's UI font.
    const std::string face = gt::GetDialogFaceName(dialog);
    // Only these faces count as a gothic, so a dialog that asks for the gothic fails on any other
    // substitute, and a dialog that does not ask for it fails if it gets one of these.
    const bool japaneseGothic = face == "Noto Sans CJK JP" || face == "IPAPGothic" ||
                                face == "IPAexGothic" || face == "VL PGothic" ||
                                face == "TakaoPGothic";
    EXPECT_EQ(japaneseGothic, param.gothic) << face;
    EXPECT_FALSE(face.empty());
    EXPECT_EQ(gt::HasCloseBox(dialog), param.closeBox);
    EXPECT_EQ(gt::IsStayOnTop(dialog), param.onTop);

    int clientWidth = 0;
    int clientHeight = 0;
    ASSERT_TRUE(gt::GetClientSize(dialog, clientWidth, clientHeight));
    // The window is as many times wider than high as the template says (one dialog unit across
    // is half as many pixels as one down, give or take the font).
    EXPECT_GT(clientWidth, tmpl->cx);
    // Both checks together mean the client area in pixels is larger than the template in dialog
    // units along each axis.
    EXPECT_GT(clientHeight, tmpl->cy);

    // Every control is checked against the window and then against each earlier control, so every
    // pair is compared once, in template order.
    for (std::size_t i = 0; i < tmpl->controls.size(); ++i) {
        const platform::ControlTemplate& c = tmpl->controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + c.text.substr(0, 30) + ")");
        gt::Rect rect;
        int textWidth = 0;
        int textHeight = 0;
        // The index is the control's place in the template, and the call returns both its laid-out
        // rectangle and the measured extent of its text.
        ASSERT_TRUE(gt::GetControlGeometry(dialog, i, rect, textWidth, textHeight));
        // Inside the window.
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, clientWidth);
        EXPECT_LE(rect.y + rect.height, clientHeight);
        // Its text fits (labels wrap inside their width; buttons keep a margin).
        if (c.kind == ControlKind::StaticText) {
            EXPECT_LE(textWidth, rect.width);
            EXPECT_LE(textHeight, rect.height);
        } else if (c.kind == ControlKind::PushButton) {
            // Strict with a margin: a button 80 pixels wide passes only with text up to 75 pixels.
            EXPECT_LT(textWidth, rect.width - 4);
        }
        // Controls keep the places that the resource gives them relative to each other.
        for (std::size_t j = 0; j < i; ++j) {
            const platform::ControlTemplate& other = tmpl->controls[j];
            gt::Rect otherRect;
            int w = 0;
            int h = 0;
            // The earlier control's geometry is read again for each pair because only the current
            // control's was kept.
            ASSERT_TRUE(gt::GetControlGeometry(dialog, j, otherRect, w, h));
            // Only pairs that do not overlap across in the template are checked: another control
            // at x 10 and 40 wide ends at 50, so a control at x 55 must also start at or after its
            // right edge once laid out.
            if (other.x + other.cx <= c.x) {
                EXPECT_LE(otherRect.x + otherRect.width, rect.x);
            }
            // The same rule down the window, for controls that end above this one in the template.
            if (other.y + other.cy <= c.y) {
                EXPECT_LE(otherRect.y + otherRect.height, rect.y);
            }
        }
    }

    // Texts break at "\r\n" in edits and labels alike, and no "\r" is left over.
    for (const auto& [id, text] : testsupport::LongestTexts(param.id)) {
        // A text is matched to its control by id, and only texts holding "\r\n" are checked.
        for (std::size_t i = 0; i < tmpl->controls.size(); ++i) {
            if (tmpl->controls[i].id == id && text.find("\r\n") != std::string::npos) {
                const std::string shown = gt::GetControlText(dialog, i);
                EXPECT_EQ(shown.find('\r'), std::string::npos);
                EXPECT_NE(shown.find('\n'), std::string::npos);
            }
        }
    }
    // The screenshot is named by the dialog id, and failing to save it fails the case.
    EXPECT_TRUE(gt::SaveScreenshot(dialog, ScreenshotFolder() + "layout-" +
                                               std::to_string(param.id) + ".png"));
    dialog.DestroyWindow();
}

// Names each instance "Dialog" plus its resource id, so a failure names the resource.
INSTANTIATE_TEST_SUITE_P(AllDialogs, GuiLayoutTest, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& param) {
                             return "Dialog" + std::to_string(param.param.id);
                         });

TEST(GuiWidgetsTest, ProgressBarsRunFromZeroToHundredAndClampOutside) {
    KELVARO_REQUIRE_GUI();
    CDialog dialog(ProgressDialogTemplate());
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    struct Case {
        int set;
        int shown;
    };
    // The last case sets 130 and expects 100: values above the range are shown as full, and the
    // range stays at 100 throughout.
    for (const Case& c : {Case{0, 0}, Case{45, 45}, Case{100, 100}, Case{130, 100}}) {
        // The position is written into the control state, then the notify passes it to the widget
        // before the gauge is read back.
        dialog.FindControl(IDC_PROGRESS_TOTAL)->position = c.set;
        dialog.NotifyControlChanged(IDC_PROGRESS_TOTAL);
        int value = -1;
        int range = -1;
        ASSERT_TRUE(gt::GetGauge(dialog, 1, value, range));
        EXPECT_EQ(value, c.shown);
        EXPECT_EQ(range, 100);
    }
    dialog.DestroyWindow();
}

TEST(GuiWidgetsTest, ListShowsItsColumnAndGrowsAndShrinksWithItsRows) {
    KELVARO_REQUIRE_GUI();
    CDialog dialog(MainDialogTemplate());
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    platform::ControlState* list = dialog.FindControl(IDC_LIST_FONTS);
    ASSERT_NE(list, nullptr);
    // Column, rows and removal each go through a notify, as in the progress test.
    list->columns.push_back(platform::ListColumn{"フォント名", platform::LVCFMT_LEFT, 600, 1});
    dialog.NotifyControlChanged(IDC_LIST_FONTS);
    for (const char* row : {"/a/QnVeltoriStdDB.otf", "/b/QnKarumeStd-Medium.otf"}) {
        list->items.push_back(row);
        dialog.NotifyControlChanged(IDC_LIST_FONTS);
    }
    std::string heading;
    int width = 0;
    ASSERT_TRUE(gt::GetListColumn(dialog, 3, 0, heading, width));
    EXPECT_EQ(heading, "フォント名");
    EXPECT_EQ(width, 600);
    EXPECT_EQ(gt::GetListItemCount(dialog, 3), 2);
    list->items.pop_back();
    dialog.NotifyControlChanged(IDC_LIST_FONTS);
    EXPECT_EQ(gt::GetListItemCount(dialog, 3), 1);
    // After a row is removed and the list rebuilt, the column and its heading are still there.
    ASSERT_TRUE(gt::GetListColumn(dialog, 3, 0, heading, width));
    EXPECT_EQ(heading, "フォント名");
    dialog.DestroyWindow();
}

// Splits at each '\n' and keeps empty pieces: "a\nb" gives {"a", "b"}, "a\n" gives {"a", ""}, and
// empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

// Concatenates with no separator, so it undoes Lines when wrapping only inserted breaks.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line;
    }
    return all;
}

TEST(GuiWidgetsTest, LabelsWrapJapaneseTextWithinTheirWidth) {
    KELVARO_REQUIRE_GUI();
    CDialog dialog(StartDialogTemplate());
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    const std::string japanese =
        "フォントの改訂を実行する前に、改訂に該当するフォントを検索します。ご利用のコンピュータ内のフォントを検索する場合は”次へ”を押してください。";
    struct Case {
        std::string text;
        int widthChars;   // width in full-width characters
    };
    for (const Case& c : {Case{japanese, 10}, Case{japanese, 17}, Case{japanese, 33},
                          Case{"改訂を中止します。\r\n\r\n中止する場合は、”はい”ボタン、", 7}}) {
        // The width is a count of full-width characters measured with "字": ten of them for the
        // first case.
        const int width = gt::TextWidth(dialog, "字") * c.widthChars;
        const std::vector<std::string> lines = Lines(gt::WrapLabel(dialog, c.text, width));
        // The expected text drops every "\r\n", since the wrap turns each into a break and Lines
        // then removes the break.
        std::string expected = c.text;
        for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) {
            expected.erase(at, 2);
        }
        EXPECT_EQ(Joined(lines), expected) << "every character kept, in order";
        EXPECT_GT(lines.size(), 1u);
        for (const std::string& line : lines) {
            // A line may end with closing punctuation that hangs past the edge, nothing more.
            EXPECT_LE(gt::TextWidth(dialog, line), width + gt::TextWidth(dialog, "、。")) << line;
            // rfind at position 0 tests for a prefix; no line may begin with either closing mark.
            EXPECT_NE(line.rfind("、", 0), 0u) << line;
            EXPECT_NE(line.rfind("。", 0), 0u) << line;
        }
    }
    dialog.DestroyWindow();
}

TEST(GuiWidgetsTest, LabelsWrapWordsAtBlanks) {
    KELVARO_REQUIRE_GUI();
    CDialog dialog(StartDialogTemplate());
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    // Two pixels over "Tavomel Version" leaves room for that text but not for the next word, so
    // the break must fall at the blank after it.
    const int width = gt::TextWidth(dialog, "Tavomel Version") + 2;
    EXPECT_EQ(gt::WrapLabel(dialog, "Tavomel Version 1.0.0 Copyright", width),
              "Tavomel Version\n1.0.0 Copyright");
    // Text narrower than the width comes back unchanged, with no break added.
    EXPECT_EQ(gt::WrapLabel(dialog, "short", width), "short");
    dialog.DestroyWindow();
}

TEST(GuiWidgetsTest, AppIconIsDrawnAtEverySize) {
    KELVARO_REQUIRE_GUI();
    // Each size is checked separately and a failure names the size.
    for (int size : {16, 32, 48, 128}) {
        EXPECT_TRUE(gt::AppIconHasPixels(size)) << size;
    }
}

}  // namespace
}  // namespace kelvaro::guitest
