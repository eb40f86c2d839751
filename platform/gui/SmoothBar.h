// A progress bar drawn as one smooth bar with a border, its range fixed at 0 to 100.
#pragma once

#include <wx/window.h>

namespace kelvaro::platform::gui {

class CSmoothBar : public wxWindow {
public:
    CSmoothBar(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool border);

    void SetValue(int value);   // clamped to 0..100
    int GetValue() const { return m_nValue; }
    int GetRange() const { return 100; }
    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);

    int m_nValue = 0;
    bool m_bBorder;
};

}  // namespace kelvaro::platform::gui
