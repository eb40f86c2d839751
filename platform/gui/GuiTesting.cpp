/*
 * Test helpers that find a dialog's toolkit window through CGuiFrontEnd::WindowOf and then either
 * read its state (sizes, texts, fonts, list columns, progress bars) or queue input for it. Input
 * is posted with CallAfter, a pending event or a timer, so it takes effect only when an event loop
 * runs after the call returns; Settle is one way to run it. Weak references let deferred input do
 * nothing if the window is destroyed first. The functions that take a dialog return false, an
 * empty string or -1 when the dialog has no window.
 */
#include "platform/gui/GuiTesting.h"

#include "platform/gui/AppIcon.h"
#include "platform/gui/GuiDialogWindow.h"
#include "platform/gui/GuiFrontEnd.h"
#include "platform/gui/SmoothBar.h"
#include "platform/gui/TextLayout.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace kelvaro::platform::gui::testing {

namespace {

CGuiDialogWindow* Window(const CDialog& dialog) {
    return CGuiFrontEnd::WindowOf(dialog);
}

}  // namespace

// Each round drains pending native events, then queued toolkit events, then waits up to 10 ms, so
// it sleeps rather than spins. The deadline is only checked between rounds, so it may overrun by
// one drain plus one wait. Settle(100) with nothing happening runs about ten rounds; with no
// active loop it returns at once.
void Settle(int milliseconds) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr) {
        return;
    }
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        while (loop->Pending()) {
            loop->Dispatch();
        }
        if (wxTheApp != nullptr) {
            wxTheApp->ProcessPendingEvents();
        }
        loop->DispatchTimeout(10);
    }
}

bool SaveScreenshot(const CDialog& dialog, const std::string& pngPath) {
    CGuiDialogWindow* window = Window(dialog);
    if (window == nullptr || !window->IsShown()) {
        return false;
    }
    // Forces pending paints first so the blit copies current pixels rather than stale ones.
    window->Update();
    const wxSize client = window->GetClientSize();
    wxBitmap content(client.x, client.y, 24);
    {
        wxClientDC source(window);
        wxMemoryDC memory(content);
        memory.Blit(0, 0, client.x, client.y, &source, 0, 0);
    }

    // A title strip with the icon and the caption, as a window manager would draw it.
    const int strip = window->GetCharHeight() + 12;
    wxBitmap shot(client.x, client.y + strip, 24);
    {
        wxMemoryDC dc(shot);
        dc.SetBackground(wxBrush(wxColour(52, 70, 110)));
        dc.Clear();
        int x = 6;
        const int iconSize = strip - 8;
        // The icon is drawn only when either the small or the large icon is the application's; the
        // caption then moves right by the icon's width plus a 6 px gap.
        if (dialog.GetIcon(false) == kAppIconId || dialog.GetIcon(true) == kAppIconId) {
            dc.DrawBitmap(DrawAppIcon(iconSize), x, 4, true);
            x += iconSize + 6;
        }
        dc.SetFont(window->GetFont());
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(window->GetTitle(), x, 6);
        // The close glyph sits 8 px in from the right edge and appears only when the dialog has a
        // system menu.
        if (dialog.HasSystemMenu()) {
            dc.DrawText(wxS("×"), client.x - dc.GetTextExtent(wxS("×")).x - 8, 6);
        }
        dc.DrawBitmap(content, 0, strip);
    }
    // False when the image cannot be written as PNG.
    return shot.ConvertToImage().SaveFile(wxString::FromUTF8(pngPath.c_str()),
                                          wxBITMAP_TYPE_PNG);
}

bool ClickButton(const CDialog& dialog, int controlId) {
    CGuiDialogWindow* window = Window(dialog);
    if (window == nullptr) {
        return false;
    }
    // Only push buttons qualify: any other control with that id, or a disabled button, gives false
    // at once.
    auto* button = dynamic_cast<wxButton*>(window->FindControlWindow(controlId));
    if (button == nullptr || !button->IsEnabled()) {
        return false;
    }
    // Later, from the event loop: the click may open a modal dialog, which must not run inside
    // the caller (an idle hook).
    wxWeakRef<wxButton> target(button);
    wxTheApp->CallAfter([target] {
        if (!target || !target->IsShownOnScreen()) {
            return;
        }
        wxUIActionSimulator pointer;
        const wxSize size = target->GetSize();
        const wxPoint centre = target->ClientToScreen(wxPoint(size.x / 2, size.y / 2));
        // Where the display refuses synthetic pointer input, a button event with the button's id
        // is posted instead, so the click handler still runs from the loop.
        if (!pointer.MouseMove(centre) || !pointer.MouseClick()) {
            wxCommandEvent click(wxEVT_BUTTON, target->GetId());
            click.SetEventObject(target.get());
            target->GetEventHandler()->AddPendingEvent(click);
        }
    });
    return true;
}

bool RequestClose(const CDialog& dialog) {
    CGuiDialogWindow* window = Window(dialog);
    if (window == nullptr) {
        return false;
    }
    wxWeakRef<CGuiDialogWindow> target(window);
    wxTheApp->CallAfter([target] {
        if (target) {
            // Close(false) lets the window's close handler refuse, as with the close box.
            target->Close(false);
        }
    });
    return true;
}

bool ChooseContextMenuItem(const CDialog& dialog, int index) {
    CGuiDialogWindow* window = Window(dialog);
    // Only negative indexes are rejected here; an index past the last item still opens the menu.
    if (window == nullptr || index < 0) {
        return false;
    }
    wxWeakRef<CGuiDialogWindow> target(window);
    wxTheApp->CallAfter([target, index] {
        if (!target || !target->IsShownOnScreen()) {
            return;
        }
        wxUIActionSimulator pointer;
        // A point of the window's own face, away from its controls: the top left corner.
        pointer.MouseMove(target->ClientToScreen(wxPoint(4, 4)));
        pointer.MouseClick(wxMOUSE_BTN_RIGHT);
        // The menu runs a loop of its own; the keys follow once it is up.
        auto* timer = new wxTimer;
        // After 400 ms the timer presses Down index + 1 times and then Return: index 0 sends one
        // Down, index 2 sends three. Deleting the timer is deferred, because this code runs inside
        // the timer's own handler.
        timer->Bind(wxEVT_TIMER, [timer, index](wxTimerEvent&) {
            wxUIActionSimulator keys;
            for (int i = 0; i <= index; ++i) {
                keys.Char(WXK_DOWN);
            }
            keys.Char(WXK_RETURN);
            wxTheApp->CallAfter([timer] { delete timer; });
        });
        timer->StartOnce(400);
    });
    return true;
}

bool PressKey(const CDialog& dialog, Key key) {
    CGuiDialogWindow* window = Window(dialog);
    if (window == nullptr) {
        return false;
    }
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    // Any key other than Enter or Escape becomes F1. The event is queued, so the window's key
    // handler runs from the loop.
    press.m_keyCode = key == Key::Enter ? WXK_RETURN : key == Key::Escape ? WXK_ESCAPE : WXK_F1;
    press.SetEventObject(window);
    window->GetEventHandler()->AddPendingEvent(press);
    return true;
}

bool GetClientSize(const CDialog& dialog, int& width, int& height) {
    CGuiDialogWindow* window = Window(dialog);
    if (window == nullptr) {
        return false;
    }
    window->GetClientSize(&width, &height);
    return true;
}

bool GetControlGeometry(const CDialog& dialog, std::size_t index, Rect& rect, int& textWidth,
                        int& textHeight) {
    CGuiDialogWindow* window = Window(dialog);
    // An index past the last control yields null, so that case returns false.
    if (window == nullptr || window->GetControlWindow(index) == nullptr) {
        return false;
    }
    wxWindow* control = window->GetControlWindow(index);
    const wxRect r = control->GetRect();
    rect = Rect{r.x, r.y, r.width, r.height};
    textWidth = 0;
    textHeight = 0;
    wxString text;
    if (auto* label = dynamic_cast<wxStaticText*>(control)) {
        text = label->GetLabelText();
    } else if (auto* button = dynamic_cast<wxButton*>(control)) {
        text = button->GetLabelText();
    }
    if (!text.empty()) {
        control->GetTextExtent(wxS("M"), nullptr, nullptr);
        int lineHeight = control->GetCharHeight();
        int lines = 1;
        int widest = 0;
        size_t start = 0;
        // Splits at each newline: the width is the widest line, the height is lines times the
        // character height. "Ab\nLonger" gives 2 lines and the width of "Longer"; a trailing
        // newline counts one more empty line.
        while (true) {
            const size_t end = text.find(wxS('\n'), start);
            const wxString line = end == wxString::npos ? text.Mid(start) : text.Mid(start, end - start);
            widest = std::max(widest, control->GetTextExtent(line).x);
            if (end == wxString::npos) {
                break;
            }
            ++lines;
            start = end + 1;
        }
        textWidth = widest;
        textHeight = lines * lineHeight;
    }
    return true;
}

std::string GetDialogFaceName(const CDialog& dialog) {
    CGuiDialogWindow* window = Window(dialog);
    return window == nullptr ? std::string() : window->GetFont().GetFaceName().utf8_string();
}

std::string GetControlText(const CDialog& dialog, std::size_t index) {
    CGuiDialogWindow* window = Window(dialog);
    wxWindow* control = window == nullptr ? nullptr : window->GetControlWindow(index);
    if (control == nullptr) {
        return std::string();
    }
    // Edits report their value; static labels use GetLabelText, which drops mnemonic markers; any
    // other control reports its raw label.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
        return edit->GetValue().utf8_string();
    }
    if (auto* label = dynamic_cast<wxStaticText*>(control)) {
        return label->GetLabelText().utf8_string();
    }
    return control->GetLabel().utf8_string();
}

bool IsStayOnTop(const CDialog& dialog) {
    CGuiDialogWindow* window = Window(dialog);
    return window != nullptr && window->HasFlag(wxSTAY_ON_TOP);
}

bool HasCloseBox(const CDialog& dialog) {
    CGuiDialogWindow* window = Window(dialog);
    return window != nullptr && window->HasFlag(wxCLOSE_BOX);
}

bool GetListColumn(const CDialog& dialog, std::size_t index, int column, std::string& heading,
                   int& width) {
    CGuiDialogWindow* window = Window(dialog);
    auto* list = window == nullptr ? nullptr
                                   : dynamic_cast<wxListCtrl*>(window->GetControlWindow(index));
    // Only report-view lists answer, and only for a column from 0 to one less than the column
    // count.
    if (list == nullptr || !list->InReportView() || column < 0 || column >= list->GetColumnCount()) {
        return false;
    }
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list->GetColumn(column, item);
    heading = item.GetText().utf8_string();
    width = list->GetColumnWidth(column);
    return true;
}

int GetListItemCount(const CDialog& dialog, std::size_t index) {
    CGuiDialogWindow* window = Window(dialog);
    auto* list = window == nullptr ? nullptr
                                   : dynamic_cast<wxListCtrl*>(window->GetControlWindow(index));
    // -1 tells a missing list apart from an empty one, which gives 0.
    return list == nullptr ? -1 : list->GetItemCount();
}

bool GetGauge(const CDialog& dialog, std::size_t index, int& value, int& range) {
    CGuiDialogWindow* window = Window(dialog);
    // Only CSmoothBar controls count as progress bars; any other control gives false.
    auto* gauge = window == nullptr ? nullptr
                                    : dynamic_cast<CSmoothBar*>(window->GetControlWindow(index));
    if (gauge == nullptr) {
        return false;
    }
    value = gauge->GetValue();
    range = gauge->GetRange();
    return true;
}

std::string WrapLabel(const CDialog& dialog, const std::string& text, int width) {
    CGuiDialogWindow* window = Window(dialog);
    if (window == nullptr) {
        return std::string();
    }
    // The text goes through ToDisplayText, then is wrapped by WrapLabelText in the window's own
    // font, the same way a label is.
    return WrapLabelText(*window, ToDisplayText(text), width).utf8_string();
}

int TextWidth(const CDialog& dialog, const std::string& text) {
    CGuiDialogWindow* window = Window(dialog);
    // Measured in the window's font; -1 when there is no window.
    return window == nullptr ? -1 : window->GetTextExtent(wxString::FromUTF8(text.c_str())).x;
}

bool AppIconHasPixels(int size) {
    const wxImage image = DrawAppIcon(size).ConvertToImage();
    // Fails at once when the drawing lacks an alpha channel or has the wrong width.
    if (!image.HasAlpha() || image.GetWidth() != size) {
        return false;
    }
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Counts the pixels whose alpha is above 128 (more than half opaque).
            opaque += image.GetAlpha(x, y) > 128 ? 1 : 0;
        }
    }
    // The tile covers most of the square, with transparent rounded corners.
    return opaque > size * size / 2 && image.GetAlpha(0, 0) < 128;
}

}  // namespace kelvaro::platform::gui::testing
