/*
 * Draws a horizontal progress bar whose filled width follows a value clamped to 0..100. SetValue
 * stores the value and asks for a repaint only when it changes. OnPaint then redraws the whole
 * client area through a buffered DC: background first, then the fill, then an optional one-pixel
 * frame inset by two pixels.
 */
#include "platform/gui/SmoothBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

namespace kelvaro::platform::gui {

CSmoothBar::CSmoothBar(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool border)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_bBorder(border) {
    // wxAutoBufferedPaintDC needs this paint background style, and OnPaint covers every pixel
    // itself, so no separate erase step is needed.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSmoothBar::OnPaint, this);
}

void CSmoothBar::SetValue(int value) {
    value = std::clamp(value, 0, 100);
    if (value != m_nValue) {
        m_nValue = value;
        // false skips erasing the background, since the paint handler fills the whole client area
        // anyway.
        Refresh(false);
    }
}

void CSmoothBar::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const int inset = m_bBorder ? 2 : 0;
    const int inner = std::max(0, size.x - 2 * inset);
    // Integer division truncates: a 104-pixel bar with border has inset 2 and inner 100, so value
    // 37 fills 37 pixels; a borderless 50-pixel bar at 33 fills 1650 / 100 = 16.
    const int filled = inner * m_nValue / 100;
    if (filled > 0) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(inset, inset, filled, std::max(0, size.y - 2 * inset));
    }
    // The frame is drawn last so it lies on top of the fill's edge.
    if (m_bBorder) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
}

}  // namespace kelvaro::platform::gui
