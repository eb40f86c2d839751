/*
 * Prepares resource text for display: line breaks become "\n", resource face names map to
 * installed fonts, and label text is wrapped to a pixel width. WrapLabelText splits the text at
 * its existing breaks and hands each line to WrapLine. WrapLine greedily finds the longest head
 * that fits, measured with the window's GetTextExtent. It moves the cut back to a blank only
 * inside ASCII words and forward past closing punctuation. The installed face list is enumerated
 * once and cached for the process's lifetime.
 */
#include "platform/gui/TextLayout.h"

#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace kelvaro::platform::gui {

namespace {

// Installed proportional Japanese gothics, in the order of preference.
const char* const kJapaneseGothics[] = {"Noto Sans CJK JP", "IPAPGothic", "IPAexGothic",
                                        "VL PGothic", "TakaoPGothic"};

bool IsInstalledFace(const wxString& face) {
    // Static, so faces installed after the first call are not seen.
    static const wxArrayString faces = wxFontEnumerator::GetFacenames();
    for (const wxString& installed : faces) {
        if (installed.CmpNoCase(face) == 0) {
            return true;
        }
    }
    return false;
}

// Characters that never begin a line.
bool IsNoBreakBefore(wxUniChar c) {
    static const wxString closing = wxString::FromUTF8("、。，．・：；？！ー」』）］｝〕〉》】ぁぃぅぇぉっゃゅょァィゥェォッャュョ”’,.:;?!)]}");
    return closing.Find(c) != wxNOT_FOUND;
}

int TextWidth(const wxWindow& window, const wxString& text) {
    int w = 0;
    int h = 0;
    window.GetTextExtent(text, &w, &h);
    return w;
}

wxString WrapLine(const wxWindow& window, const wxString& line, int width) {
    wxString out;
    wxString rest = line;
    while (!rest.empty() && TextWidth(window, rest) > width) {
        // The longest head that fits (at least one character).
        size_t fit = 1;
        // Measures growing prefixes one character at a time. fit starts at 1, so a single
        // character wider than width still makes progress.
        while (fit < rest.length() && TextWidth(window, rest.Left(fit + 1)) <= width) {
            ++fit;
        }
        size_t cut = fit;
        // Prefer the last blank inside the head when the text at the cut is a word.
        const size_t blank = rest.Left(fit + 1).find_last_of(wxS(' '));
        if (blank != wxString::npos && blank > 0 && rest[fit] != wxS(' ') &&
            rest[fit].GetValue() < 0x80 && rest[fit - 1].GetValue() < 0x80) {
            cut = blank + 1;
        }
        // Closing punctuation stays with the line before it.
        while (cut < rest.length() && IsNoBreakBefore(rest[cut])) {
            ++cut;
        }
        wxString head = rest.Left(cut);
        head.Trim(true);
        out += head;
        out += wxS('\n');
        rest = rest.Mid(cut);
        rest.Trim(false);
    }
    out += rest;
    return out;
}

}  // namespace

wxString ToDisplayText(const std::string& text) {
    wxString result = wxString::FromUTF8(text.data(), text.size());
    // "\r\n" is replaced first; otherwise each pair would become two breaks.
    result.Replace(wxS("\r\n"), wxS("\n"));
    result.Replace(wxS("\r"), wxS("\n"));
    return result;
}

wxString MapFaceName(const std::string& resourceFace) {
    const wxString face = wxString::FromUTF8(resourceFace.c_str());
    // Contains is case-sensitive, so only these exact spellings match.
    const bool japaneseGothic = face.Contains(wxString::FromUTF8("ゴシック")) ||
                                face.Contains(wxS("Gothic"));
    if (japaneseGothic) {
        for (const char* candidate : kJapaneseGothics) {
            // The first installed face in list order wins.
            if (IsInstalledFace(candidate)) {
                return candidate;
            }
        }
    }
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
}

wxFont MapDialogFont(const std::string& resourceFace, int pointSize) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFaceName(MapFaceName(resourceFace));
    // A non-positive size falls back to 9 points.
    font.SetPointSize(pointSize > 0 ? pointSize : 9);
    return font;
}

wxString WrapLabelText(const wxWindow& window, const wxString& text, int width) {
    // A non-positive width disables wrapping entirely.
    if (width <= 0) {
        return text;
    }
    wxString out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(wxS('\n'), start);
        const wxString line = end == wxString::npos ? text.Mid(start) : text.Mid(start, end - start);
        out += WrapLine(window, line, width);
        if (end == wxString::npos) {
            break;
        }
        // Each original break is kept between the wrapped lines.
        out += wxS('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace kelvaro::platform::gui
