// Test access to the Windows front end: what the tests under Wine need to drive the real dialog
// windows and to look at them. Free of Windows types, so that tests need no Windows headers.
#pragma once

#include "platform/dialog/Dialog.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvaro::platform::wingui::testing {

// Called about every 50 ms from the message loops (modal loops and pumps), never re-entered.
// An empty function removes it.
void SetIdleHook(std::function<void()> hook);

// Lets the windows run for about milliseconds (messages dispatched, windows painted).
void Settle(int milliseconds);

// Clicks the push button as the user would (BM_CLICK, posted: the click happens from the message
// loop after the call returns). False when there is no such button.
bool ClickButton(const CDialog& dialog, int controlId);
// Clicks with the mouse at the middle of the button (synthetic input). False without the button.
bool ClickButtonWithMouse(const CDialog& dialog, int controlId);
// Presses a key in the window that has the focus in the dialog (posted key-down and key-up).
enum class Key { Enter, Escape, Tab };
bool PressKey(const CDialog& dialog, Key key);
// The close box: the system command SC_CLOSE, posted.
bool RequestClose(const CDialog& dialog);
// Chooses the item of the window's system menu with that command id, posted; false when the
// menu does not hold it.
bool ChooseSystemMenuItem(const CDialog& dialog, int commandId);
// The texts of the program's own items of the system menu.
std::vector<std::string> SystemMenuTexts(const CDialog& dialog);
// Minimises or restores the window.
void Minimise(const CDialog& dialog, bool minimise);
bool IsMinimised(const CDialog& dialog);
// The id of the push button that has the focus, 0 for none.
int FocusedButton(const CDialog& dialog);

// What the native window is.
struct WindowFacts {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    bool caption = false;
    bool closeBox = false;       // WS_SYSMENU
    bool modalFrame = false;
    bool topmost = false;
    bool appWindow = false;
    bool hasOwner = false;
    std::string caption_text;
    std::string faceName;        // of the dialog's font as the system selected it
    std::string requestedFace;   // as the dialog's font asks for it
    int fontHeight = 0;          // pixels, negative: character height
    bool hasBigIcon = false;
    bool hasSmallIcon = false;
};
WindowFacts GetWindowFacts(const CDialog& dialog);

// One control's window, index in template order; rectangles in pixels of the dialog's client area.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
struct ControlFacts {
    bool exists = false;
    int id = 0;
    std::string className;
    std::uint32_t style = 0;
    Rect rect;            // where the window is
    Rect templateRect;    // where the template's dialog units put it (MapDialogRect)
    std::string text;     // the window text, line breaks as "\r\n"
};
ControlFacts GetControlFacts(const CDialog& dialog, std::size_t index);
// Client size of the dialog in pixels and its template size mapped from dialog units.
bool GetClientSizes(const CDialog& dialog, int& width, int& height, int& templateWidth,
                    int& templateHeight);

// List views and progress bars as the controls hold them.
int GetListItemCount(const CDialog& dialog, int controlId);
std::string GetListItemText(const CDialog& dialog, int controlId, int item);
bool GetListColumn(const CDialog& dialog, int controlId, int column, std::string& heading, int& width);
std::uint32_t GetListExtendedStyle(const CDialog& dialog, int controlId);
bool GetProgress(const CDialog& dialog, int controlId, int& position, int& lower, int& upper);

// Every character of every text of the window (caption, controls, list headings and rows) that
// the font it is drawn with has no glyph for, as "control: U+XXXX" lines; empty when all are
// there.
std::vector<std::string> MissingGlyphs(const CDialog& dialog);
// Every text that does not fit its control in the control's font (labels, buttons and edits:
// wrapped as the control wraps it), as descriptions; empty when nothing is clipped.
std::vector<std::string> ClippedTexts(const CDialog& dialog);

// Saves what the window shows, caption and frame included, as a PNG file. False on failure.
bool SaveScreenshot(const CDialog& dialog, const std::string& pngPath);
}  // namespace kelvaro::platform::wingui::testing
