// Every dialog resource as a native dialog: the template's font, styles, caption and controls in
// the places that its dialog units give, Japanese drawn with glyphs, nothing clipped.
#include "tests/wingui/WinGuiSupport.h"

#include "app/Resources.h"
#include "tests/support/LongestDialogTexts.h"
#include "platform/dialog/Dialog.h"
#include "platform/windows/gui/WinTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro::wingui_test {
namespace {

namespace gt = platform::wingui::testing;
using platform::CDialog;
using platform::ControlKind;

struct DialogCase {
    int id;
    bool closeBox;
    bool topmost;
    bool appWindow;
};

const DialogCase kDialogs[] = {
    {IDD_ABOUTBOX, false, false, false},     {IDD_KELVARO_DIALOG, true, true, true},
    {IDD_START_DIALOG, false, true, false},  {IDD_PROGRESS_DIALOG, false, false, false},
    {IDD_END_DIALOG, false, false, false},   {IDD_MESSAGE_DIALOG, true, false, false},
    {IDD_OK_DIALOG, true, false, false},     {IDD_NORMALEND_DIALOG, true, false, false},
    {IDD_WAIT_DIALOG, false, false, false},
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << "dialog " << c.id;
}

const char* ClassFor(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
        return "Button";
    case ControlKind::Edit:
        return "Edit";
    case ControlKind::ListView:
        return "SysListView32";
    case ControlKind::ProgressBar:
        return "msctls_progress32";
    case ControlKind::StaticText:
    case ControlKind::Icon:
        break;
    }
    return "Static";
}

class WinLayoutTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(WinLayoutTest, NativeDialogOfItsTemplate) {
    KELVARO_REQUIRE_WINGUI();
    const DialogCase& param = GetParam();
    const platform::DialogTemplate* tmpl = FindDialogTemplate(param.id);
    ASSERT_NE(tmpl, nullptr);
    CDialog dialog(*tmpl);
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    // Shown by the dialog layer after its initialisation, and only when the template says so.
    EXPECT_EQ(gt::GetWindowFacts(dialog).visible,
              (tmpl->style & platform::DialogStyle::Visible) != 0);
    for (const auto& [id, text] : testsupport::LongestTexts(param.id)) {
        dialog.SetDlgItemText(id, text);
    }
    dialog.ShowWindow(platform::SW_SHOW);

    std::vector<std::string> errors;
    ShootAndCheck(dialog, "layout-" + std::to_string(param.id) + ".png", errors);
    for (const std::string& error : errors) {
        ADD_FAILURE() << error;
    }

    const gt::WindowFacts facts = gt::GetWindowFacts(dialog);
    ASSERT_TRUE(facts.exists);
    EXPECT_TRUE(facts.visible);
    EXPECT_EQ(facts.caption_text, tmpl->caption);
    EXPECT_TRUE(facts.caption);
    EXPECT_TRUE(facts.modalFrame);
    EXPECT_EQ(facts.closeBox, param.closeBox);
    EXPECT_EQ(facts.topmost, param.topmost);
    EXPECT_EQ(facts.appWindow, param.appWindow);
    EXPECT_EQ(facts.requestedFace, tmpl->fontName);
    // Points at 96 dots per inch, as the dialog manager asks for the font.
    EXPECT_EQ(facts.fontHeight, -(tmpl->fontPointSize * 96 + 36) / 72);

    int width = 0;
    int height = 0;
    int templateWidth = 0;
    int templateHeight = 0;
    ASSERT_TRUE(gt::GetClientSizes(dialog, width, height, templateWidth, templateHeight));
    EXPECT_EQ(width, templateWidth);
    EXPECT_EQ(height, templateHeight);
    EXPECT_GT(templateWidth, tmpl->cx);   // a dialog unit of these fonts is more than a pixel

    for (std::size_t i = 0; i < tmpl->controls.size(); ++i) {
        const platform::ControlTemplate& control = tmpl->controls[i];
        const gt::ControlFacts c = gt::GetControlFacts(dialog, i);
        ASSERT_TRUE(c.exists) << i;
        EXPECT_EQ(c.className, ClassFor(control.kind)) << i;
        EXPECT_EQ(c.id, control.id) << i;
        EXPECT_EQ(c.rect.left, c.templateRect.left) << i;
        EXPECT_EQ(c.rect.top, c.templateRect.top) << i;
        if (control.kind != ControlKind::Icon) {   // an icon control takes the icon's size
            EXPECT_EQ(c.rect.right, c.templateRect.right) << i;
            EXPECT_EQ(c.rect.bottom, c.templateRect.bottom) << i;
        }
        if (control.kind == ControlKind::PushButton) {
            const bool isDefault = (control.style & platform::ControlStyle::DefaultButton) != 0;
            EXPECT_EQ((c.style & 0x0Fu) == 0x01u, isDefault) << i;   // BS_DEFPUSHBUTTON
            EXPECT_EQ(c.text, control.text) << i;
        }
    }
    dialog.DestroyWindow();
    EXPECT_FALSE(gt::GetWindowFacts(dialog).exists);
}

INSTANTIATE_TEST_SUITE_P(AllDialogs, WinLayoutTest, ::testing::ValuesIn(kDialogs));

// The checks that every screenshot passes do see a text that has no glyphs and a text that
// does not fit.
TEST(WinLayoutChecksTest, SeeMissingGlyphsAndClippedTexts) {
    KELVARO_REQUIRE_WINGUI();
    CDialog dialog(EndDialogTemplate());
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    dialog.ShowWindow(platform::SW_SHOW);
    gt::Settle(100);
    EXPECT_TRUE(gt::MissingGlyphs(dialog).empty());
    EXPECT_TRUE(gt::ClippedTexts(dialog).empty());

    dialog.SetDlgItemText(IDC_STATIC_MESSAGE, "\xee\x80\x80\xee\x80\x81");   // private use
    const std::vector<std::string> missing = gt::MissingGlyphs(dialog);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_NE(missing[0].find("U+E000"), std::string::npos) << missing[0];

    std::string lines;
    for (int i = 0; i < 8; ++i) {
        lines += "改訂したフォントファイルの読み込みに失敗しました。\r\n";
    }
    dialog.SetDlgItemText(IDC_STATIC_MESSAGE, lines);
    EXPECT_EQ(gt::ClippedTexts(dialog).size(), 1u);
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace kelvaro::wingui_test
