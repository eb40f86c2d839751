/*
 * Turns a dialog template of the dialog layer into the 16-bit words of an extended in-memory
 * dialog template. The layer's style flags are mapped one by one to window styles, and each
 * control gets its window style and class. BuildInMemoryTemplate then writes the header, the font
 * block and one item per control through CWords, which only ever appends words. The style, class
 * and charset helpers are public as well, so other code can ask for the same values the template
 * holds.
 */
#include "platform/windows/gui/InMemoryTemplate.h"

#include "platform/windows/gui/WideText.h"

#include <windows.h>
#include <commctrl.h>

namespace kelvaro::platform::wingui {

namespace {

// The predefined control classes by their atoms in a template.
constexpr std::uint16_t kButtonAtom = 0x0080;
constexpr std::uint16_t kEditAtom = 0x0081;
constexpr std::uint16_t kStaticAtom = 0x0082;

// Collects the template as a flat run of words, with multi-word values written low word first.
// DWORD alignment is counted from the first word of the vector.
class CWords {
public:
    void Word(std::uint16_t value) { m_words.push_back(value); }
    // Low word first: 0x00010002 becomes the words 0x0002, 0x0001.
    void DWord(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFFu));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    // Negative values keep their two's-complement bits: -1 becomes 0xFFFF and -8 becomes 0xFFF8.
    // Values outside 16 bits are cut to their low word.
    void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
    // Each wchar_t becomes one word, followed by a terminating zero word. An empty text is that
    // single zero word.
    void Text(const std::wstring& text) {
        for (wchar_t c : text) {
            Word(static_cast<std::uint16_t>(c));
        }
        Word(0);
    }
    // A 0xFFFF word in a class field means that the next word is a number and not a string.
    void Ordinal(std::uint16_t value) {
        Word(0xFFFF);
        Word(value);
    }
    // Items start at a DWORD boundary of the template.
    void AlignDWord() {
        // After 37 words, one zero word is added, so the next item starts at word 38 (byte 76).
        if (m_words.size() % 2 != 0) {
            Word(0);
        }
    }
    // Moves the words out, which leaves the builder empty.
    std::vector<std::uint16_t> Take() { return std::move(m_words); }

private:
    std::vector<std::uint16_t> m_words;
};

// Tests bytes, not characters: one byte with the high bit set, as in any multi-byte UTF-8
// sequence, is enough. The cast keeps the test right where char is signed.
bool IsJapaneseFace(const std::string& fontName) {
    // Any face name outside ASCII is a Japanese face in this program's resources.
    for (char c : fontName) {
        if ((static_cast<unsigned>(c) & 0x80u) != 0) {
            return true;
        }
    }
    return false;
}

bool IsShellFont(const std::string& fontName) {
    // Exact, case-sensitive match of the two names.
    return fontName == "MS Shell Dlg" || fontName == "MS Shell Dlg 2";
}

}  // namespace

std::uint32_t DialogWindowStyle(const DialogTemplate& tmpl) {
    // DS_SETFONT is always set because BuildInMemoryTemplate always writes the point size, weight,
    // italic, charset and face fields. The dialog manager reads those fields only when the style
    // says the template has a font.
    std::uint32_t style = DS_SETFONT;
    if (IsShellFont(tmpl.fontName)) {
        style |= DS_SHELLFONT;
    }
    // Each layer flag maps to exactly one system flag. Layer flags not tested here have no effect
    // on the window.
    const std::uint32_t s = tmpl.style;
    if ((s & DialogStyle::Popup) != 0) {
        style |= WS_POPUP;
    }
    if ((s & DialogStyle::Caption) != 0) {
        style |= WS_CAPTION;
    }
    if ((s & DialogStyle::SystemMenu) != 0) {
        style |= WS_SYSMENU;
    }
    if ((s & DialogStyle::ModalFrame) != 0) {
        style |= DS_MODALFRAME;
    }
    if ((s & DialogStyle::SetForeground) != 0) {
        style |= DS_SETFOREGROUND;
    }
    if ((s & DialogStyle::Centered) != 0) {
        style |= DS_CENTER;
    }
    return style;
}

std::uint32_t DialogWindowExStyle(const DialogTemplate& tmpl) {
    std::uint32_t exStyle = 0;
    if ((tmpl.exStyle & DialogExStyle::Topmost) != 0) {
        exStyle |= WS_EX_TOPMOST;
    }
    if ((tmpl.exStyle & DialogExStyle::AppWindow) != 0) {
        exStyle |= WS_EX_APPWINDOW;
    }
    return exStyle;
}

std::uint32_t ControlWindowStyle(const ControlTemplate& control) {
    const std::uint32_t s = control.style;
    // Every control is a visible child window.
    std::uint32_t style = WS_CHILD | WS_VISIBLE;
    if ((s & ControlStyle::TabStop) != 0) {
        style |= WS_TABSTOP;
    }
    if ((s & ControlStyle::Border) != 0) {
        style |= WS_BORDER;
    }
    switch (control.kind) {
    case ControlKind::PushButton:
        // DefaultButton picks the default push-button style instead of the plain one.
        style |= (s & ControlStyle::DefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case ControlKind::StaticText:
        // Static texts start a new group for the dialog manager's arrow-key navigation.
        style |= WS_GROUP;
        // SS_LEFT wraps words at the control's width; NoWordWrap keeps each line whole.
        style |= (s & ControlStyle::NoWordWrap) != 0 ? SS_LEFTNOWORDWRAP : SS_LEFT;
        if ((s & ControlStyle::NoPrefix) != 0) {
            style |= SS_NOPREFIX;
        }
        break;
    case ControlKind::Edit:
        if ((s & ControlStyle::MultiLine) != 0) {
            style |= ES_MULTILINE;
        }
        if ((s & ControlStyle::ReadOnly) != 0) {
            style |= ES_READONLY;
        }
        if ((s & ControlStyle::AutoHScroll) != 0) {
            style |= ES_AUTOHSCROLL;
        }
        if ((s & ControlStyle::AutoVScroll) != 0) {
            style |= ES_AUTOVSCROLL;
        }
        if ((s & ControlStyle::WantReturn) != 0) {
            style |= ES_WANTRETURN;
        }
        if ((s & ControlStyle::OemConvert) != 0) {
            style |= ES_OEMCONVERT;
        }
        break;
    case ControlKind::ListView:
        style |= LVS_ALIGNLEFT;
        if ((s & ControlStyle::ReportView) != 0) {
            style |= LVS_REPORT;
        }
        break;
    case ControlKind::ProgressBar:
        if ((s & ControlStyle::Smooth) != 0) {
            style |= PBS_SMOOTH;
        }
        break;
    case ControlKind::Icon:
        style |= SS_ICON;
        break;
    }
    return style;
}

// List views and progress bars are common-control classes, named by their class strings. Statics,
// icons and any kind not listed fall back to the Static class.
const wchar_t* ControlWindowClass(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
        return L"Button";
    case ControlKind::Edit:
        return L"Edit";
    case ControlKind::ListView:
        return WC_LISTVIEWW;
    case ControlKind::ProgressBar:
        return PROGRESS_CLASSW;
    case ControlKind::StaticText:
    case ControlKind::Icon:
        break;
    }
    return L"Static";
}

std::uint8_t FontCharSet(const std::string& fontName) {
    // Any non-ASCII face name asks for SHIFTJIS_CHARSET. Other names leave the choice to the
    // system through DEFAULT_CHARSET.
    return IsJapaneseFace(fontName) ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
}

// Words follow the field order of DLGTEMPLATEEX and then of one DLGITEMTEMPLATEEX per entry of
// tmpl.controls, in that order.
std::vector<std::uint16_t> BuildInMemoryTemplate(const DialogTemplate& tmpl) {
    CWords w;
    w.Word(1);        // dlgVer
    w.Word(0xFFFF);   // signature of the extended template
    w.DWord(0);       // helpID
    w.DWord(DialogWindowExStyle(tmpl));
    w.DWord(DialogWindowStyle(tmpl));
    // This count must equal the number of items the loop below writes.
    w.Word(static_cast<std::uint16_t>(tmpl.controls.size()));
    w.Short(0);
    w.Short(0);
    w.Short(tmpl.cx);
    w.Short(tmpl.cy);
    w.Word(0);   // no menu
    w.Word(0);   // the dialog class
    w.Text(Widen(tmpl.caption));
    w.Word(static_cast<std::uint16_t>(tmpl.fontPointSize));
    w.Word(FW_NORMAL);
    // Italic is the low byte and charset the high one, so italic comes first in little-endian
    // memory.
    w.Word(static_cast<std::uint16_t>(FontCharSet(tmpl.fontName)) << 8);   // italic 0, charset
    w.Text(Widen(tmpl.fontName));

    for (const ControlTemplate& control : tmpl.controls) {
        // The header ends with variable-length strings, as does each item. The next item may
        // therefore need a padding word.
        w.AlignDWord();
        w.DWord(0);   // helpID
        w.DWord(0);   // exStyle
        w.DWord(ControlWindowStyle(control));
        w.Short(control.x);
        w.Short(control.y);
        w.Short(control.cx);
        w.Short(control.cy);
        // The cast keeps the bits: -1 becomes 0xFFFFFFFF.
        w.DWord(static_cast<std::uint32_t>(control.id));   // labels: -1, as resources hold them
        // Button, Edit and Static are written as ordinal class atoms. List view and progress bar
        // have no atom and are written by class name.
        switch (control.kind) {
        case ControlKind::PushButton:
            w.Ordinal(kButtonAtom);
            break;
        case ControlKind::Edit:
            w.Ordinal(kEditAtom);
            break;
        case ControlKind::StaticText:
        case ControlKind::Icon:
            w.Ordinal(kStaticAtom);
            break;
        case ControlKind::ListView:
        case ControlKind::ProgressBar:
            w.Text(ControlWindowClass(control.kind));
            break;
        }
        // The icon is set once the window exists, from the program's resources or the system's
        // application icon, so that a missing resource cannot fail the dialog.
        w.Text(control.kind == ControlKind::Icon ? std::wstring() : WindowText(control.text));
        // A zero count of extra bytes, so nothing follows the item's texts.
        w.Word(0);   // no creation data
    }
    return w.Take();
}

}  // namespace kelvaro::platform::wingui
