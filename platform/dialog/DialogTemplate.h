// Dialog resources as data: a dialog template lists the dialog's caption, font, size, styles and
// controls, everything measured in dialog units. Front ends build their windows from it; the
// dialog classes never lay anything out themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::platform {

// Kind of one control of a template.
enum class ControlKind {
    PushButton,     // a button; the default push button is marked with ControlStyle::DefaultButton
    StaticText,     // a label
    Edit,           // a text box
    ListView,       // a list of rows
    ProgressBar,    // a bar with a position in the range 0 to 100
    Icon,           // an icon resource, named by the control's iconId
};

// Control styles (bit flags). Only what the program's resources use.
namespace ControlStyle {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t DefaultButton = 1u << 0;    // Enter presses this button
inline constexpr std::uint32_t ReadOnly = 1u << 1;         // edit: the user cannot change the text
inline constexpr std::uint32_t MultiLine = 1u << 2;        // edit: several lines, broken at "\r\n"
inline constexpr std::uint32_t NoBorder = 1u << 3;         // drawn without a frame
inline constexpr std::uint32_t Border = 1u << 4;           // drawn with a frame
inline constexpr std::uint32_t AutoHScroll = 1u << 5;      // edit: scrolls horizontally
inline constexpr std::uint32_t AutoVScroll = 1u << 6;      // edit: scrolls vertically
inline constexpr std::uint32_t WantReturn = 1u << 7;       // edit: accepts Return
inline constexpr std::uint32_t OemConvert = 1u << 8;       // edit: OEM conversion
inline constexpr std::uint32_t TabStop = 1u << 9;          // in the tab order
inline constexpr std::uint32_t LeftAlign = 1u << 10;       // static: left-aligned
inline constexpr std::uint32_t NoWordWrap = 1u << 11;      // static: lines are not wrapped
inline constexpr std::uint32_t NoPrefix = 1u << 12;        // static: "&" is shown as it is
inline constexpr std::uint32_t Smooth = 1u << 13;          // progress bar: one smooth bar
inline constexpr std::uint32_t ReportView = 1u << 14;      // list view: rows under column headings
inline constexpr std::uint32_t SingleLine = 1u << 15;      // edit: one line
}  // namespace ControlStyle

// Window styles of a dialog (bit flags).
namespace DialogStyle {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Popup = 1u << 0;          // a top-level window
inline constexpr std::uint32_t Visible = 1u << 1;        // visible as soon as it is created
inline constexpr std::uint32_t Caption = 1u << 2;        // has a title bar
inline constexpr std::uint32_t SystemMenu = 1u << 3;     // has a system menu and so a close box
inline constexpr std::uint32_t ModalFrame = 1u << 4;     // dialog frame, not resizable
inline constexpr std::uint32_t SetForeground = 1u << 5;  // brought to the foreground when shown
inline constexpr std::uint32_t Centered = 1u << 6;       // centred on the screen or its owner
inline constexpr std::uint32_t Owned = 1u << 7;          // owned by its parent window
}  // namespace DialogStyle

// Extended window styles of a dialog (bit flags).
namespace DialogExStyle {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Topmost = 1u << 0;      // stays above other windows
inline constexpr std::uint32_t AppWindow = 1u << 1;    // has a taskbar button
}  // namespace DialogExStyle

// Identifier of a control that the program never addresses (labels).
inline constexpr int IDC_STATIC = -1;

// One control of a dialog template. Position and size are in dialog units.
struct ControlTemplate {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::StaticText;
    std::string text;            // UTF-8; "\n" or "\r\n" break lines
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::uint32_t style = ControlStyle::None;
    int iconId = 0;              // ControlKind::Icon only
};

// One dialog resource.
struct DialogTemplate {
    int id = 0;                  // resource number
    std::string caption;         // UTF-8
    std::string fontName;        // the font the resource names, e.g. "MS Shell Dlg"
    int fontPointSize = 8;
    int cx = 0;                  // size in dialog units
    int cy = 0;
    std::uint32_t style = DialogStyle::None;
    std::uint32_t exStyle = DialogExStyle::None;
    std::vector<ControlTemplate> controls;  // in tab order
    // The answer that a front end without a user (unattended runs) gives to this dialog when it
    // is shown modally; 0 means "the default push button".
    int unattendedAnswer = 0;

    // The control with the given id, or null. Labels (IDC_STATIC) are never found.
    const ControlTemplate* FindControl(int controlId) const {
        if (controlId == IDC_STATIC) {
            return nullptr;
        }
        for (const ControlTemplate& control : controls) {
            if (control.id == controlId) {
                return &control;
            }
        }
        return nullptr;
    }
    // Id of the default push button, 0 when there is none.
    int DefaultButtonId() const {
        for (const ControlTemplate& control : controls) {
            if (control.kind == ControlKind::PushButton &&
                (control.style & ControlStyle::DefaultButton) != 0) {
                return control.id;
            }
        }
        return 0;
    }
};

}  // namespace kelvaro::platform
