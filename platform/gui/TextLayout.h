// Text helpers of the desktop front end: line breaks as the resources write them, the fonts that
// the resources name, and the line wrapping of labels.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include <string>

class wxWindow;

namespace kelvaro::platform::gui {

// UTF-8 text with "\r\n" (and a lone "\r") turned into "\n", as the toolkit breaks lines.
wxString ToDisplayText(const std::string& text);

// The installed face that stands for the face a resource names: the proportional Japanese
// gothic for "ＭＳ Ｐゴシック" (and the other Japanese gothics), the desktop's UI font for
// "MS Shell Dlg" and anything unknown.
wxString MapFaceName(const std::string& resourceFace);

// The font of a dialog: the mapped face at the resource's point size.
wxFont MapDialogFont(const std::string& resourceFace, int pointSize);

// Breaks every line of text that is wider than width pixels in window's font, as a label
// control breaks its lines: after a blank where there is one in the line, else between any two
// characters (Japanese text has no blanks), never before closing punctuation.
wxString WrapLabelText(const wxWindow& window, const wxString& text, int width);

}  // namespace kelvaro::platform::gui
