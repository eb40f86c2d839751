/*
 * Test helpers for the Windows front end. They find each dialog's native window through
 * CWinFrontEnd::WindowOf and drive it with posted messages or real input. They read back what the
 * system made of the template: styles, fonts, positions, texts, and list and progress state. They
 * also check for glyphs the fonts lack, text that does not fit, and what the window looks like on
 * screen. Posted input takes effect only once a loop on this thread dispatches it, whether Settle
 * or the front end's loops. The idle hook's timer callback runs from those same loops.
 */
#include "platform/windows/gui/WinTesting.h"

#include "platform/windows/gui/DialogWindow.h"
#include "platform/windows/gui/PngWriter.h"
#include "platform/windows/gui/WideText.h"
#include "platform/windows/gui/WinFrontEnd.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kelvaro::platform::wingui::testing {

namespace {

// Period of the idle hook's timer, in milliseconds.
constexpr UINT kIdleHookMs = 50;

// The hook lives in a function-local static, so it is constructed on first use. An empty function
// means no hook is set.
std::function<void()>& IdleHook() {
    static std::function<void()> hook;
    return hook;
}
// Zero while no timer runs.
UINT_PTR g_idleTimer = 0;
// True while the hook runs, so a timer message dispatched from inside the hook, for example by
// Settle, does not start it a second time.
bool g_inHook = false;

// The timer has no window, so its WM_TIMER reaches this procedure only through DispatchMessage in
// a loop on this thread.
void CALLBACK IdleTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (g_inHook || !IdleHook()) {
        return;
    }
    g_inHook = true;
    std::function<void()> call = IdleHook();   // a copy: the hook may replace itself
    call();
    g_inHook = false;
}

CDialogWindow* WindowOf(const CDialog& dialog) {
    return CWinFrontEnd::WindowOf(dialog);
}

// Null when the dialog has no window, for example after Create failed in OnCreateWindow.
HWND DialogHandle(const CDialog& dialog) {
    CDialogWindow* window = WindowOf(dialog);
    return window != nullptr ? window->Handle() : nullptr;
}

HWND ControlById(const CDialog& dialog, int controlId) {
    CDialogWindow* window = WindowOf(dialog);
    return window != nullptr ? window->ControlHandleById(controlId) : nullptr;
}

// Room for the terminator is added. The string is then cut to the count actually copied, so no
// trailing zeros remain when the reported length was larger than the text.
std::wstring TextOf(HWND hWnd) {
    const int length = GetWindowTextLengthW(hWnd);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

// Class names longer than 63 characters are cut. Callers compare the result against short names
// such as "Button".
std::string ClassOf(HWND hWnd) {
    wchar_t name[64] = {};
    GetClassNameW(hWnd, name, 64);
    return Narrow(name);
}

// Null when the window draws with the system font.
HFONT FontOf(HWND hWnd) {
    return reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0));
}

Rect ToRect(const RECT& r) {
    return Rect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                static_cast<int>(r.bottom)};
}

// 0x3042 gives "U+3042".
std::string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", value);
    return buffer;
}

// The characters of text that font has no glyph for, ignoring line breaks.
void CheckGlyphs(HFONT font, const std::wstring& text, const std::string& where,
                 std::vector<std::string>& missing) {
    // Characters below 0x20 (line breaks, tabs) and '&', the access-key marker, are left out,
    // since none of them is drawn as a glyph.
    std::wstring printable;
    for (wchar_t c : text) {
        if (c >= 0x20 && c != L'&') {
            printable += c;
        }
    }
    if (printable.empty()) {
        return;
    }
    // Measured on a screen DC. A null font falls back to the stock DEFAULT_GUI_FONT.
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    std::vector<WORD> indices(printable.size());
    const DWORD got = GetGlyphIndicesW(hdc, printable.c_str(), static_cast<int>(printable.size()),
                                       indices.data(), GGI_MARK_NONEXISTING_GLYPHS);
    // The face is read while the font is selected, so messages name the face the system actually
    // realised, which can differ from the one requested.
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(hdc, LF_FACESIZE, face);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    if (got == GDI_ERROR) {
        missing.push_back(where + ": no glyph information in " + Narrow(face));
        return;
    }
    for (std::size_t i = 0; i < printable.size(); ++i) {
        // GGI_MARK_NONEXISTING_GLYPHS puts 0xFFFF where a character has no glyph. Each such
        // character gives one entry.
        if (indices[i] == 0xFFFF) {
            missing.push_back(where + ": " + Hex(printable[i]) + " not in " + Narrow(face));
        }
    }
}

}  // namespace

// An empty hook stops the timer, and a non-empty one starts it if none runs. Replacing one hook
// with another keeps the timer that is already running.
void SetIdleHook(std::function<void()> hook) {
    IdleHook() = std::move(hook);
    if (IdleHook() && g_idleTimer == 0) {
        // SetTimer returns 0 on failure, so the next call with a hook tries again.
        g_idleTimer = SetTimer(nullptr, 0, kIdleHookMs, &IdleTimerProc);
    } else if (!IdleHook() && g_idleTimer != 0) {
        KillTimer(nullptr, g_idleTimer);
        g_idleTimer = 0;
    }
}

// Zero or negative times still run one pass: every pending message is handled, then 10 ms pass
// before the time is checked. Settle(100) makes about ten passes.
void Settle(int milliseconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds > 0 ? milliseconds : 0);
    do {
        MSG msg = {};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is posted again for the outer loop, and the wait ends early.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // Messages for a dialog window go through IsDialogMessageW for Tab, arrows and access
            // keys. Unlike the front end's loops, this path does not call
            // CDialogWindow::TranslateKey first, so Enter and Esc reach the dialog manager's own
            // handling.
            HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
            if (root == nullptr || CDialogWindow::FromHandle(root) == nullptr ||
                !IsDialogMessageW(root, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(10);
    } while (GetTickCount64() < end);
}

// BM_CLICK is posted, so the click happens when a loop later dispatches it. The result only says
// that the control is a button and that the message was queued.
bool ClickButton(const CDialog& dialog, int controlId) {
    HWND button = ControlById(dialog, controlId);
    if (button == nullptr || ClassOf(button) != "Button") {
        return false;
    }
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

// Sends real mouse input to the button's centre, so the click goes through hit-testing like a
// user's click and lands on whatever window is on top at that point.
bool ClickButtonWithMouse(const CDialog& dialog, int controlId) {
    HWND button = ControlById(dialog, controlId);
    if (button == nullptr || ClassOf(button) != "Button") {
        return false;
    }
    RECT rect = {};
    GetWindowRect(button, &rect);
    SetForegroundWindow(GetAncestor(button, GA_ROOT));
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    // Width and height of the virtual screen, at least 1 each.
    const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN) > 1 ? GetSystemMetrics(SM_CXVIRTUALSCREEN) : 1;
    const int cy = GetSystemMetrics(SM_CYVIRTUALSCREEN) > 1 ? GetSystemMetrics(SM_CYVIRTUALSCREEN) : 1;
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Absolute coordinates run from 0 to 65535 across the virtual screen. On a width of 1920,
        // x = 960 gives 960 * 65535 / 1919 = 32784.
        input.mi.dx = static_cast<LONG>((x * 65535) / (cx - 1 > 0 ? cx - 1 : 1));
        input.mi.dy = static_cast<LONG>((y * 65535) / (cy - 1 > 0 ? cy - 1 : 1));
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    // True only when all three events (move, press, release) were inserted.
    return SendInput(3, inputs, sizeof(INPUT)) == 3;
}

bool PressKey(const CDialog& dialog, Key key) {
    HWND hDialog = DialogHandle(dialog);
    if (hDialog == nullptr) {
        return false;
    }
    // The key goes to the focused control when it lies inside this dialog, and otherwise to the
    // dialog window itself.
    HWND target = GetFocus();
    if (target == nullptr || GetAncestor(target, GA_ROOT) != hDialog) {
        target = hDialog;
    }
    // Any key other than Enter and Escape is sent as Tab.
    const WPARAM vk = key == Key::Enter ? VK_RETURN : key == Key::Escape ? VK_ESCAPE : VK_TAB;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    // Repeat count 1, with the scan code in bits 16 to 23. The key-up form also sets bit 30
    // (previous state) and bit 31 (transition).
    const LPARAM down = static_cast<LPARAM>(1u | (scan << 16));
    const LPARAM up = static_cast<LPARAM>(1u | (scan << 16) | (1u << 30) | (1u << 31));
    // Both messages are posted. In the front end's loops, DispatchOne hands Enter and Esc to
    // TranslateKey before the dialog manager sees them.
    return PostMessageW(target, WM_KEYDOWN, vk, down) != FALSE &&
           PostMessageW(target, WM_KEYUP, vk, up) != FALSE;
}

bool RequestClose(const CDialog& dialog) {
    HWND hDialog = DialogHandle(dialog);
    // The same command the close box sends. It is only queued here.
    return hDialog != nullptr && PostMessageW(hDialog, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
}

// Lists only the dialog layer's own items, in menu order.
std::vector<std::string> SystemMenuTexts(const CDialog& dialog) {
    std::vector<std::string> texts;
    HWND hDialog = DialogHandle(dialog);
    HMENU menu = hDialog != nullptr ? GetSystemMenu(hDialog, FALSE) : nullptr;
    if (menu == nullptr) {
        return texts;
    }
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(menu, i);
        // GetMenuItemID gives -1 for sub-menus, and ids of 0xF000 and above are the system's SC_
        // commands.
        if (id == 0 || id == static_cast<UINT>(-1) || id >= 0xF000) {
            continue;   // separators, sub-menus and the system's own commands
        }
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        texts.push_back(Narrow(text));
    }
    return texts;
}

bool ChooseSystemMenuItem(const CDialog& dialog, int commandId) {
    HWND hDialog = DialogHandle(dialog);
    HMENU menu = hDialog != nullptr ? GetSystemMenu(hDialog, FALSE) : nullptr;
    if (menu == nullptr) {
        return false;
    }
    // The text only shows that an item with this command id exists, so 8 characters are enough. An
    // item without text counts as missing.
    wchar_t text[8] = {};
    if (GetMenuStringW(menu, static_cast<UINT>(commandId), text, 8, MF_BYCOMMAND) <= 0) {
        return false;
    }
    return PostMessageW(hDialog, WM_SYSCOMMAND, static_cast<WPARAM>(commandId), 0) != FALSE;
}

void Minimise(const CDialog& dialog, bool minimise) {
    if (HWND hDialog = DialogHandle(dialog)) {
        ShowWindow(hDialog, minimise ? SW_MINIMIZE : SW_RESTORE);
    }
}

bool IsMinimised(const CDialog& dialog) {
    HWND hDialog = DialogHandle(dialog);
    return hDialog != nullptr && IsIconic(hDialog) != FALSE;
}

// Returns 0 unless the focus is on a button that is a direct child of this dialog; otherwise
// returns that button's control id.
int FocusedButton(const CDialog& dialog) {
    HWND hDialog = DialogHandle(dialog);
    HWND focus = GetFocus();
    if (hDialog == nullptr || focus == nullptr || GetParent(focus) != hDialog ||
        ClassOf(focus) != "Button") {
        return 0;
    }
    return GetDlgCtrlID(focus);
}

WindowFacts GetWindowFacts(const CDialog& dialog) {
    WindowFacts facts;
    HWND hDialog = DialogHandle(dialog);
    if (hDialog == nullptr || !IsWindow(hDialog)) {
        return facts;
    }
    facts.exists = true;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hDialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hDialog, GWL_EXSTYLE));
    facts.visible = (style & WS_VISIBLE) != 0;
    facts.enabled = (style & WS_DISABLED) == 0;
    // WS_CAPTION is two bits, border and dialog frame; only both together make a caption.
    facts.caption = (style & WS_CAPTION) == WS_CAPTION;
    facts.closeBox = (style & WS_SYSMENU) != 0;
    // The dialog manager turns DS_MODALFRAME into WS_EX_DLGMODALFRAME, so the modal frame is read
    // from the extended style.
    facts.modalFrame = (exStyle & WS_EX_DLGMODALFRAME) != 0;
    facts.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    facts.appWindow = (exStyle & WS_EX_APPWINDOW) != 0;
    facts.hasOwner = GetWindow(hDialog, GW_OWNER) != nullptr;
    facts.caption_text = Narrow(TextOf(hDialog));
    HFONT font = FontOf(hDialog);
    LOGFONTW logFont = {};
    // The face and height the font asked for. faceName below is the face the system chose; the two
    // differ when the system substitutes a face.
    if (font != nullptr && GetObjectW(font, sizeof logFont, &logFont) != 0) {
        facts.requestedFace = Narrow(logFont.lfFaceName);
        facts.fontHeight = static_cast<int>(logFont.lfHeight);
    }
    HDC hdc = GetDC(hDialog);
    HGDIOBJ old = SelectObject(hdc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(hdc, LF_FACESIZE, face);
    SelectObject(hdc, old);
    ReleaseDC(hDialog, hdc);
    facts.faceName = Narrow(face);
    // WM_GETICON gives the icon handles set on the window itself, or 0.
    facts.hasBigIcon = SendMessageW(hDialog, WM_GETICON, ICON_BIG, 0) != 0;
    facts.hasSmallIcon = SendMessageW(hDialog, WM_GETICON, ICON_SMALL, 0) != 0;
    return facts;
}

ControlFacts GetControlFacts(const CDialog& dialog, std::size_t index) {
    ControlFacts facts;
    CDialogWindow* window = WindowOf(dialog);
    HWND hControl = window != nullptr ? window->ControlHandle(index) : nullptr;
    const auto& controls = dialog.GetTemplate().controls;
    if (hControl == nullptr || index >= controls.size()) {
        return facts;
    }
    facts.exists = true;
    facts.id = GetDlgCtrlID(hControl);
    facts.className = ClassOf(hControl);
    facts.style = static_cast<std::uint32_t>(GetWindowLongPtrW(hControl, GWL_STYLE));
    RECT rect = {};
    GetWindowRect(hControl, &rect);
    // Converts screen coordinates to the dialog's client coordinates, so rect and templateRect can
    // be compared directly.
    MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    facts.rect = ToRect(rect);
    const ControlTemplate& t = controls[index];
    // The dialog manager maps the position and the size each on its own.
    RECT units = {t.x, t.y, t.cx, t.cy};
    // The position and the size are each mapped to pixels and then added to get the far edge.
    // Mapping that edge as a point instead can round to a different pixel.
    MapDialogRect(window->Handle(), &units);
    facts.templateRect = Rect{static_cast<int>(units.left), static_cast<int>(units.top),
                              static_cast<int>(units.left + units.right),
                              static_cast<int>(units.top + units.bottom)};
    facts.text = Narrow(TextOf(hControl));
    return facts;
}

bool GetClientSizes(const CDialog& dialog, int& width, int& height, int& templateWidth,
                    int& templateHeight) {
    HWND hDialog = DialogHandle(dialog);
    if (hDialog == nullptr) {
        return false;
    }
    RECT client = {};
    GetClientRect(hDialog, &client);
    width = static_cast<int>(client.right);
    height = static_cast<int>(client.bottom);
    // The template's size in dialog units, mapped to pixels to compare with the real client area.
    RECT units = {0, 0, dialog.GetTemplate().cx, dialog.GetTemplate().cy};
    MapDialogRect(hDialog, &units);
    templateWidth = static_cast<int>(units.right);
    templateHeight = static_cast<int>(units.bottom);
    return true;
}

int GetListItemCount(const CDialog& dialog, int controlId) {
    HWND list = ControlById(dialog, controlId);
    // Returns -1 when the control has no window, so it cannot be confused with an empty list (0).
    return list != nullptr ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

std::string GetListItemText(const CDialog& dialog, int controlId, int item) {
    HWND list = ControlById(dialog, controlId);
    if (list == nullptr) {
        return std::string();
    }
    wchar_t text[2048] = {};
    LVITEMW lvi = {};
    lvi.iSubItem = 0;
    lvi.pszText = text;
    // Reads the first column only, up to 2047 characters.
    lvi.cchTextMax = 2048;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi));
    return Narrow(text);
}

bool GetListColumn(const CDialog& dialog, int controlId, int column, std::string& heading, int& width) {
    HWND list = ControlById(dialog, controlId);
    if (list == nullptr) {
        return false;
    }
    wchar_t text[256] = {};
    LVCOLUMNW lvc = {};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH;
    lvc.pszText = text;
    lvc.cchTextMax = 256;
    // LVM_GETCOLUMNW fails past the last column, which ends the heading loop in MissingGlyphs.
    if (SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc)) == 0) {
        return false;
    }
    heading = Narrow(text);
    width = lvc.cx;
    return true;
}

std::uint32_t GetListExtendedStyle(const CDialog& dialog, int controlId) {
    HWND list = ControlById(dialog, controlId);
    // 0 when the control has no window.
    return list != nullptr
               ? static_cast<std::uint32_t>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0))
               : 0;
}

bool GetProgress(const CDialog& dialog, int controlId, int& position, int& lower, int& upper) {
    HWND bar = ControlById(dialog, controlId);
    if (bar == nullptr) {
        return false;
    }
    PBRANGE range = {};
    // With wParam FALSE the return value is the low limit, which is ignored here; both limits come
    // from range.
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    lower = range.iLow;
    upper = range.iHigh;
    return true;
}

// Gives one entry per character without a glyph and per control without a window, or a single "no
// window" for the whole dialog. An empty result means every checked text can be drawn.
std::vector<std::string> MissingGlyphs(const CDialog& dialog) {
    std::vector<std::string> missing;
    CDialogWindow* window = WindowOf(dialog);
    if (window == nullptr) {
        missing.push_back("no window");
        return missing;
    }
    HWND hDialog = window->Handle();
    // The caption is drawn in the system's caption font.
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The caption font is built from the system metrics and deleted right after the check.
    HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    CheckGlyphs(captionFont, TextOf(hDialog), "caption", missing);
    DeleteObject(captionFont);
    const auto& controls = dialog.GetTemplate().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        HWND hControl = window->ControlHandle(i);
        if (hControl == nullptr) {
            missing.push_back("control " + std::to_string(i) + ": no window");
            continue;
        }
        const std::string where = "control " + std::to_string(controls[i].id) + " (#" + std::to_string(i) + ")";
        CheckGlyphs(FontOf(hControl), TextOf(hControl), where, missing);
        if (controls[i].kind == ControlKind::ListView) {
            const int count = static_cast<int>(SendMessageW(hControl, LVM_GETITEMCOUNT, 0, 0));
            for (int item = 0; item < count; ++item) {
                // Rows are read back through GetListItemText, so only their first-column text is
                // checked.
                CheckGlyphs(FontOf(hControl), Widen(GetListItemText(dialog, controls[i].id, item)),
                            where + " row " + std::to_string(item), missing);
            }
            std::string heading;
            int width = 0;
            for (int column = 0; GetListColumn(dialog, controls[i].id, column, heading, width); ++column) {
                // Headings are drawn by the list's header control, so the header's font is
                // checked, not the list's.
                CheckGlyphs(FontOf(ListView_GetHeader(hControl)), Widen(heading),
                            where + " heading " + std::to_string(column), missing);
            }
        }
    }
    return missing;
}

// Measures each static, button and edit text with DrawTextW in the control's font, under wrapping
// and prefix rules that follow the control's style. Reports each text that needs more width or
// height than the control offers.
std::vector<std::string> ClippedTexts(const CDialog& dialog) {
    std::vector<std::string> clipped;
    CDialogWindow* window = WindowOf(dialog);
    if (window == nullptr) {
        clipped.push_back("no window");
        return clipped;
    }
    const auto& controls = dialog.GetTemplate().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        HWND hControl = window->ControlHandle(i);
        const ControlKind kind = controls[i].kind;
        if (hControl == nullptr ||
            (kind != ControlKind::StaticText && kind != ControlKind::PushButton && kind != ControlKind::Edit)) {
            continue;
        }
        const std::wstring text = TextOf(hControl);
        if (text.empty()) {
            continue;
        }
        RECT client = {};
        GetClientRect(hControl, &client);
        LONG room = client.right;
        LONG height = client.bottom;
        UINT format = DT_CALCRECT | DT_EXPANDTABS;
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(hControl, GWL_STYLE));
        if (kind == ControlKind::PushButton) {
            // A push button's text stays on one line and loses one edge width on each side.
            room -= 2 * GetSystemMetrics(SM_CXEDGE);
            format |= DT_SINGLELINE;
        } else if (kind == ControlKind::Edit) {
            RECT edit = {};
            // An edit draws inside its formatting rectangle, so that rectangle's size is the room.
            // A multi-line edit without horizontal scrolling wraps words; a single-line edit does
            // not.
            SendMessageW(hControl, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&edit));
            room = edit.right - edit.left;
            height = edit.bottom - edit.top;
            if ((style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0) {
                format |= DT_WORDBREAK | DT_EDITCONTROL;
            } else if ((style & ES_MULTILINE) == 0) {
                format |= DT_SINGLELINE;
            }
        } else if ((style & SS_TYPEMASK) == SS_LEFT) {
            // Only SS_LEFT wraps. SS_LEFTNOWORDWRAP texts are measured as unbroken lines.
            format |= DT_WORDBREAK;
        }
        if ((style & SS_NOPREFIX) != 0 || kind == ControlKind::Edit) {
            format |= DT_NOPREFIX;
        }
        HDC hdc = GetDC(hControl);
        HGDIOBJ old = SelectObject(hdc, FontOf(hControl));
        // DT_CALCRECT moves need.right out for text that cannot break, and moves need.bottom down
        // for the lines wrapped within room.
        RECT need = {0, 0, room, 0};
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &need, format);
        SelectObject(hdc, old);
        ReleaseDC(hControl, hdc);
        // Entries read like "control 12 (#3): needs 120x16, has 100x16: " followed by the text.
        if (need.right > room || need.bottom > height) {
            clipped.push_back("control " + std::to_string(controls[i].id) + " (#" + std::to_string(i) +
                              "): needs " + std::to_string(need.right) + "x" + std::to_string(need.bottom) +
                              ", has " + std::to_string(room) + "x" + std::to_string(height) + ": " +
                              Narrow(text));
        }
    }
    return clipped;
}

namespace {

// What is on the screen where the window is (the tests keep it on top while they look at it),
// as RGB rows; empty on failure.
std::vector<std::uint8_t> CaptureWindow(HWND hWnd, int& width, int& height) {
    RECT rect = {};
    GetWindowRect(hWnd, &rect);
    width = static_cast<int>(rect.right - rect.left);
    height = static_cast<int>(rect.bottom - rect.top);
    if (width <= 0 || height <= 0) {
        return {};
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so row 0 is the top of the window, as EncodePng
    // expects.
    info.bmiHeader.biHeight = -height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint8_t> rgb;
    // If the section cannot be made, rgb stays empty while width and height keep the window's
    // size. EncodePng then rejects the mismatch.
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        // Finishes the copy into the section before its bits are read.
        GdiFlush();
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        rgb = std::vector<std::uint8_t>(count * 3u);
        const auto* pixels = static_cast<const std::uint8_t*>(bits);
        for (std::size_t p = 0; p < count; ++p) {
            // 32-bit pixels lie in memory as blue, green, red and an unused byte; they are
            // reordered to red, green, blue.
            rgb[p * 3] = pixels[p * 4 + 2];
            rgb[p * 3 + 1] = pixels[p * 4 + 1];
            rgb[p * 3 + 2] = pixels[p * 4];
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
}

}  // namespace

bool SaveScreenshot(const CDialog& dialog, const std::string& pngPath) {
    HWND hDialog = DialogHandle(dialog);
    if (hDialog == nullptr) {
        return false;
    }
    // Invalidates the frame and all children and paints them at once, before the first capture.
    RedrawWindow(hDialog, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The display shows what the window painted a moment later: the picture is taken once two
    // captures in a row agree.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb = CaptureWindow(hDialog, width, height);
    // At most 30 more captures, 100 ms apart, so about three seconds. A failed first capture skips
    // the loop.
    for (int attempt = 0; attempt < 30 && !rgb.empty(); ++attempt) {
        Settle(100);
        int nextWidth = 0;
        int nextHeight = 0;
        std::vector<std::uint8_t> next = CaptureWindow(hDialog, nextWidth, nextHeight);
        // A change in window size also makes the captures differ, which leads to another round.
        const bool same = next == rgb;
        rgb = std::move(next);
        width = nextWidth;
        height = nextHeight;
        if (same) {
            break;
        }
    }
    // Empty when the last capture failed, in which case the function returns false.
    const std::vector<std::uint8_t> png = EncodePng(width, height, rgb);
    if (png.empty()) {
        return false;
    }
    // The UTF-8 path is widened and opened as a native wide path. An empty path fails to open.
    std::ofstream out(std::filesystem::path(Widen(pngPath)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // True only when both the open and the write succeeded.
    return static_cast<bool>(out);
}


}  // namespace kelvaro::platform::wingui::testing
