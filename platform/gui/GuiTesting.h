// Test access to the desktop front end: what the GUI tests need to drive the real windows and to
// look at them. Free of toolkit types, so that tests need no toolkit headers.
#pragma once

#include "platform/dialog/Dialog.h"

#include <functional>
#include <string>

namespace kelvaro::platform::gui::testing {

// Called whenever the front end is idle inside a modal loop and at every pump, never re-entered.
// An empty function removes it.
void SetIdleHook(std::function<void()> hook);

// Lets the toolkit run for about milliseconds (events dispatched, windows painted).
void Settle(int milliseconds);

// Saves what the dialog's window shows as a PNG file, with its caption drawn in a title strip
// above the client area (the test display has no window manager to draw one). False on failure.
bool SaveScreenshot(const CDialog& dialog, const std::string& pngPath);

// Clicks the push button with that id as the user would, with the pointer at the middle of the
// button (the toolkit's click event where the display takes no synthetic input). The click
// happens from the event loop after the call returns. False when there is no such button.
bool ClickButton(const CDialog& dialog, int controlId);

// Presses a key in the dialog's window (kinds the dialogs know: Enter, Esc, F1), delivered as
// the toolkit's key event to the window, from the event loop after the call returns.
enum class Key { Enter, Escape, F1 };
bool PressKey(const CDialog& dialog, Key key);

// Asks the window to close, as the window manager does for the close box; from the event loop.
bool RequestClose(const CDialog& dialog);

// Opens the context menu of the dialog's window with the pointer's right button and, once it is
// up, chooses its item at index with the keyboard; from the event loop after the call returns.
bool ChooseContextMenuItem(const CDialog& dialog, int index);

// Geometry of the dialog's window and of its controls, in pixels of the client area.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool GetClientSize(const CDialog& dialog, int& width, int& height);
// The control at index (template order): its rectangle, and the size its text needs (labels and
// buttons; 0 x 0 for other kinds).
bool GetControlGeometry(const CDialog& dialog, std::size_t index, Rect& rect, int& textWidth,
                        int& textHeight);
// The face name of the dialog's font.
std::string GetDialogFaceName(const CDialog& dialog);
// What the control at index shows (labels: with the line breaks it was laid out with).
std::string GetControlText(const CDialog& dialog, std::size_t index);
// Whether the window stays on top and whether it has a close box.
bool IsStayOnTop(const CDialog& dialog);
bool HasCloseBox(const CDialog& dialog);
// The list view at index: its column headings and widths, and whether it is a report view.
bool GetListColumn(const CDialog& dialog, std::size_t index, int column, std::string& heading,
                   int& width);
int GetListItemCount(const CDialog& dialog, std::size_t index);
// The position of the progress bar at index and its range.
bool GetGauge(const CDialog& dialog, std::size_t index, int& value, int& range);
// A label's line breaking in the dialog's font: text wrapped to width pixels, and the width of
// one line of text.
std::string WrapLabel(const CDialog& dialog, const std::string& text, int width);
int TextWidth(const CDialog& dialog, const std::string& text);

// Whether the icon drawn for resource 128 has visible pixels at size x size.
bool AppIconHasPixels(int size);

}  // namespace kelvaro::platform::gui::testing
