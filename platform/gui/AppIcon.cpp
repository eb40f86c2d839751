#include "platform/gui/AppIcon.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/graphics.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>

namespace kelvaro::platform::gui {

namespace {

// Colours of the icon: a deep blue tile, a white glyph, an orange mark of the revision.
const wxColour kTile(31, 78, 156);
const wxColour kTileEdge(18, 48, 104);
const wxColour kGlyph(255, 255, 255);
const wxColour kMark(242, 140, 40);

}  // namespace

wxBitmap DrawAppIcon(int size) {
    if (size < 8) {
        size = 8;
    }
    wxImage image(size, size);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < size * size; ++i) {
        alpha[i] = 0;
    }
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            const double s = size;
            // The tile: a rounded square filling the icon.
            gc->SetPen(wxPen(kTileEdge, std::max(1, size / 32)));
            gc->SetBrush(wxBrush(kTile));
            gc->DrawRoundedRectangle(s * 0.03, s * 0.03, s * 0.94, s * 0.94, s * 0.16);

            // The glyph: the character for "letter", the subject of the program.
            wxFont font(wxFontInfo(1).Bold().FaceName("Noto Sans CJK JP"));
            font.SetPixelSize(wxSize(0, static_cast<int>(s * 0.62)));
            gc->SetFont(font, kGlyph);
            const wxString glyph = wxString::FromUTF8("字");
            double w = 0;
            double h = 0;
            double descent = 0;
            double leading = 0;
            gc->GetTextExtent(glyph, &w, &h, &descent, &leading);
            gc->DrawText(glyph, (s - w) / 2.0 - s * 0.05, (s - h) / 2.0 - s * 0.06);

            // The mark: an orange disc with a white check, bottom right: the font revised.
            const double r = s * 0.2;
            const double cx = s * 0.76;
            const double cy = s * 0.76;
            gc->SetPen(wxPen(kGlyph, std::max(1, size / 24)));
            gc->SetBrush(wxBrush(kMark));
            gc->DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
            wxGraphicsPath check = gc->CreatePath();
            check.MoveToPoint(cx - r * 0.5, cy + r * 0.02);
            check.AddLineToPoint(cx - r * 0.1, cy + r * 0.42);
            check.AddLineToPoint(cx + r * 0.55, cy - r * 0.4);
            gc->SetPen(wxPen(kGlyph, std::max(1, static_cast<int>(s / 18))));
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            gc->StrokePath(check);
        }
    }
    return wxBitmap(image);
}

wxIconBundle AppIconBundle() {
    wxIconBundle bundle;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        wxIcon icon;
        icon.CopyFromBitmap(DrawAppIcon(size));
        bundle.AddIcon(icon);
    }
    return bundle;
}

}  // namespace kelvaro::platform::gui
