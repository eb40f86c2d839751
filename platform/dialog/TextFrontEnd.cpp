/*
 * Renders dialogs as plain text and turns keys or fixed answers into dialog messages.
 * CTextFrontEnd lays out each dialog's non-button controls in rows by template position and prints
 * the whole dialog when it is shown. After that it prints only the rows of a modeless window that
 * differ from what it printed last, keeping that baseline per dialog in m_printed.
 * CConsoleFrontEnd runs modal loops from a CKeySource and turns a Ctrl+C at a pump into a click on
 * a modeless window's first button. CUnattendedFrontEnd answers each modal dialog with one fixed
 * command, and CStreamKeySource reads keys byte by byte from a stream.
 */
#include "platform/dialog/TextFrontEnd.h"

#include <algorithm>
#include <sstream>

namespace kelvaro::platform {

namespace {

constexpr int kRowTolerance = 8;   // dialog units: controls this close vertically share a line
// Width of the progress bar between its two brackets, in characters.
constexpr std::size_t kBarWidth = 30;

// Each of "\n", "\r" and "\r\n" counts as one break, and a trailing break leaves an empty last
// line, so "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// The clamped position is scaled onto kBarWidth cells with integer division: 50 fills 50 * 30 /
// 100 = 15 cells with "#", 3 fills none, and the other cells stay "-" between the brackets.
std::string Bar(int position) {
    const std::size_t filled = static_cast<std::size_t>(std::clamp(position, 0, 100)) * kBarWidth / 100;
    std::string bar(kBarWidth + 2, '-');
    bar.front() = '[';
    bar.back() = ']';
    bar.replace(1, filled, filled, '#');
    return bar;
}

// Removes the access-key marker "&" ("&&" stays one "&").
std::string WithoutAccessKey(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "&" is dropped and the character after it is kept as is, so "&File" gives "File"; a
        // "&" as the very last character is kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// The lines of one control; empty when it shows nothing.
std::vector<std::string> ControlLines(const ControlState& control) {
    // Push buttons give no lines here because ButtonLine prints them. A list view gives its column
    // headings joined by " | ", then its items numbered from 1, all indented by two spaces; a list
    // with no columns and no items gives nothing.
    switch (control.pTemplate->kind) {
    case ControlKind::StaticText:
    case ControlKind::Edit:
        if (control.text.empty()) {
            return {};
        }
        return SplitLines(control.text);
    case ControlKind::ProgressBar:
        return {Bar(control.position)};
    case ControlKind::ListView: {
        std::vector<std::string> lines;
        std::string heading;
        for (const ListColumn& column : control.columns) {
            heading += (heading.empty() ? "" : " | ") + column.heading;
        }
        if (!heading.empty()) {
            lines.push_back("  " + heading);
        }
        for (std::size_t i = 0; i < control.items.size(); ++i) {
            lines.push_back("  " + std::to_string(i + 1) + ". " + control.items[i]);
        }
        return lines;
    }
    case ControlKind::Icon:
    case ControlKind::PushButton:
        return {};
    }
    return {};
}

}  // namespace

// The stable sort keeps template order among buttons that share an x, so a given key number always
// presses the same button.
std::vector<const ControlState*> CTextFrontEnd::Buttons(const CDialog& dialog) {
    std::vector<const ControlState*> buttons;
    for (const ControlState& control : dialog.GetControls()) {
        if (control.pTemplate->kind == ControlKind::PushButton) {
            buttons.push_back(&control);
        }
    }
    std::stable_sort(buttons.begin(), buttons.end(), [](const ControlState* a, const ControlState* b) {
        return a->pTemplate->x < b->pTemplate->x;
    });
    return buttons;
}

// Buttons are left out, and the other controls are sorted by y, then x. A row starts at the
// topmost remaining control and takes every control less than kRowTolerance below it: tops 10, 15
// and 18 give a row of 10 and 15, then a new row starting at 18. Each row is then re-sorted by x.
std::vector<std::string> CTextFrontEnd::RenderRows(const CDialog& dialog) const {
    std::vector<const ControlState*> controls;
    for (const ControlState& control : dialog.GetControls()) {
        if (control.pTemplate->kind != ControlKind::PushButton) {
            controls.push_back(&control);
        }
    }
    std::stable_sort(controls.begin(), controls.end(), [](const ControlState* a, const ControlState* b) {
        if (a->pTemplate->y != b->pTemplate->y) {
            return a->pTemplate->y < b->pTemplate->y;
        }
        return a->pTemplate->x < b->pTemplate->x;
    });
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < controls.size()) {
        const int rowTop = controls[i]->pTemplate->y;
        std::vector<const ControlState*> row;
        while (i < controls.size() && controls[i]->pTemplate->y < rowTop + kRowTolerance) {
            row.push_back(controls[i]);
            ++i;
        }
        std::stable_sort(row.begin(), row.end(), [](const ControlState* a, const ControlState* b) {
            return a->pTemplate->x < b->pTemplate->x;
        });
        std::string joined;
        for (const ControlState* control : row) {
            std::vector<std::string> controlLines = ControlLines(*control);
            // A one-line control joins the current line, two spaces after the one before. A
            // multi-line control first ends the current line and then puts each of its lines on a
            // line of its own, so controls after it in the row start a new line.
            if (controlLines.size() == 1) {
                joined += (joined.empty() ? "" : "  ") + controlLines.front();
            } else if (!controlLines.empty()) {
                if (!joined.empty()) {
                    lines.push_back(joined);
                    joined.clear();
                }
                lines.insert(lines.end(), controlLines.begin(), controlLines.end());
            }
        }
        if (!joined.empty()) {
            lines.push_back(joined);
        }
    }
    return lines;
}

// In a modeless window every button is shown with the key Ctrl+C. In a modal one the buttons are
// numbered from 1 in Buttons order, the same order as the console's keys 1 to 9, and the default
// button's key is prefixed with "Enter/".
std::string CTextFrontEnd::ButtonLine(const CDialog& dialog) const {
    std::string line;
    const std::vector<const ControlState*> buttons = Buttons(dialog);
    const int defaultId = dialog.GetTemplate().DefaultButtonId();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        std::string key;
        if (!dialog.IsModal()) {
            key = "Ctrl+C";
        } else {
            key = std::to_string(i + 1);
            if (buttons[i]->pTemplate->id == defaultId) {
                key = "Enter/" + key;
            }
        }
        line += (line.empty() ? "" : "   ") + ("[" + key + "] ") + buttons[i]->text;
    }
    // The system menu entries and the close box are listed only for modal dialogs. Each added item
    // is labelled [a].
    if (dialog.IsModal()) {
        for (const SystemMenuItem& item : dialog.GetSystemMenuItems()) {
            line += "   [a] " + WithoutAccessKey(item.text);
        }
        if (dialog.HasSystemMenu()) {
            line += "   [x] ×";
        }
    }
    return line;
}

void CTextFrontEnd::Draw(const CDialog& dialog) {
    // Bumping the count tells a console modal loop already running that another dialog drew over
    // it, so that loop redraws its own question.
    ++m_nShownCount;
    std::vector<std::string> rows = RenderRows(dialog);
    m_out << "\n==== " << dialog.GetTemplate().caption << " ====\n";
    for (const std::string& row : rows) {
        m_out << "  " << row << '\n';
    }
    const std::string buttons = ButtonLine(dialog);
    if (!buttons.empty()) {
        m_out << "  " << buttons << '\n';
    }
    m_out.flush();
    // Only the rows, without the button line, become the baseline that DrawChangedRows compares
    // against.
    m_printed[&dialog] = std::move(rows);
}

void CTextFrontEnd::DrawChangedRows(const CDialog& dialog) {
    // A hidden window prints nothing and keeps its old baseline.
    if (!dialog.IsWindowVisible()) {
        return;
    }
    std::vector<std::string> rows = RenderRows(dialog);
    // A dialog that was never drawn gets an empty baseline here, so all of its rows print.
    std::vector<std::string>& printed = m_printed[&dialog];
    bool any = false;
    // Rows are compared by index: a new or different row is printed, and rows that vanished from
    // the end print nothing. The baseline is replaced either way.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i >= printed.size() || printed[i] != rows[i]) {
            m_out << "  " << rows[i] << '\n';
            any = true;
        }
    }
    if (any) {
        m_out.flush();
    }
    printed = std::move(rows);
}

void CTextFrontEnd::OnCreateWindow(CDialog& /*dialog*/) {}

void CTextFrontEnd::OnDestroyWindow(CDialog& dialog) {
    if (!dialog.IsModal()) {
        DrawChangedRows(dialog);   // the last report's texts
    }
    // Dropping the baseline means a later dialog at the same address is compared against nothing.
    m_printed.erase(&dialog);
}

void CTextFrontEnd::OnShowWindow(CDialog& dialog, bool visible) {
    if (!visible) {
        return;
    }
    if (dialog.IsModal()) {
        // What a working window shows now comes before the question drawn over it.
        for (CDialog* window : CDialog::GetWindows()) {
            if (!window->IsModal()) {
                DrawChangedRows(*window);
            }
        }
    }
    Draw(dialog);
}

void CTextFrontEnd::OnControlChanged(CDialog& /*dialog*/, int /*controlId*/) {}

void CTextFrontEnd::OnUpdateWindow(CDialog& dialog) {
    // A report ends by painting the whole window: its lines appear now, not at the next report.
    if (!dialog.IsModal()) {
        DrawChangedRows(dialog);
    }
}

void CTextFrontEnd::OnUpdateControl(CDialog& /*dialog*/, int /*controlId*/) {
    // One control of a report in the making: its line is printed with the rest of the report.
}

// Each pump prints the pending changes of every modeless window.
void CTextFrontEnd::PumpPendingMessages() {
    for (CDialog* window : CDialog::GetWindows()) {
        if (!window->IsModal()) {
            DrawChangedRows(*window);
        }
    }
}

// ---- keys from a stream ----

int CStreamKeySource::ReadKey() {
    // End of stream becomes kEndOfInput and the byte 0x03 becomes kInterrupt. Every other byte is
    // returned as is, so Enter from a stream can arrive as '\r' or '\n'.
    const int c = m_in.get();
    if (c == std::char_traits<char>::eof()) {
        return kEndOfInput;
    }
    return c == 0x03 ? kInterrupt : c;
}

bool CStreamKeySource::TakeInterrupt() {
    // The in_avail check keeps peek from waiting for input. Only a leading 0x03 is consumed, and
    // any other byte stays for ReadKey.
    if (m_in.rdbuf()->in_avail() > 0 && m_in.peek() == 0x03) {
        m_in.get();
        return true;
    }
    return false;
}

// ---- console ----

void CConsoleFrontEnd::RunModalLoop(CDialog& dialog) {
    // Keys typed while a working window was up (or before this dialog was shown) were meant for
    // what was on screen then, not for this question.
    m_keys.DiscardPending();
    // drawnAt starts at the current count, so the loop redraws only after some other dialog has
    // been drawn, such as a nested modal dialog opened from a handler.
    int drawnAt = m_nShownCount;
    while (!dialog.IsEnded()) {
        // The flag is never cleared, so after input ends this loop and every later modal loop end
        // with IDCANCEL at their first turn.
        if (m_bInputEnded) {
            m_out << "  (入力終了)\n";
            m_out.flush();
            dialog.EndDialog(IDCANCEL);
            break;
        }
        if (drawnAt != m_nShownCount) {
            Draw(dialog);
            drawnAt = m_nShownCount;
        }
        const int key = m_keys.ReadKey();
        if (key == CKeySource::kEndOfInput) {
            m_bInputEnded = true;
            continue;
        }
        // The buttons are looked up again for each key, so the numbers follow the dialog's
        // controls as they are now.
        const std::vector<const ControlState*> buttons = Buttons(dialog);
        if (key == '\r' || key == '\n') {
            dialog.HandleMessage(Message{MessageKind::KeyDown, VK_RETURN, 0});
        } else if (key == 0x1b || key == CKeySource::kInterrupt) {
            dialog.HandleMessage(Message{MessageKind::KeyDown, VK_ESCAPE, 0});
        } else if (key >= '1' && key <= '9' &&
                   static_cast<std::size_t>(key - '1') < buttons.size()) {
            const int id = buttons[static_cast<std::size_t>(key - '1')]->pTemplate->id;
            dialog.HandleMessage(Message{MessageKind::Command, id, 0});
        } else if ((key == 'x' || key == 'X') && dialog.HasSystemMenu()) {
            dialog.HandleMessage(Message{MessageKind::Close, 0, 0});
        } else if ((key == 'a' || key == 'A') && !dialog.GetSystemMenuItems().empty()) {
            // The 'a' key sends only the command of the first system menu item.
            const int command = dialog.GetSystemMenuItems().front().commandId;
            dialog.HandleMessage(Message{MessageKind::SysCommand, command, 0});
        }
    }
}

void CConsoleFrontEnd::OnDestroyWindow(CDialog& dialog) {
    // Only visible modeless windows do this. One pending Ctrl+C is taken and the rest is
    // discarded; a key source that keeps DiscardPending's default, such as a stream, keeps its
    // bytes.
    if (!dialog.IsModal() && dialog.IsWindowVisible()) {
        // A Ctrl+C or keys that came after the window's last report were meant for it: they
        // neither answer the next question nor stop the next working window.
        m_keys.TakeInterrupt();
        m_keys.DiscardPending();
    }
    CTextFrontEnd::OnDestroyWindow(dialog);
}

void CConsoleFrontEnd::PumpPendingMessages() {
    // Ctrl+C: the click on the stop button of the newest visible modeless window. It waits
    // while no such window is there.
    const std::vector<CDialog*>& windows = CDialog::GetWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        CDialog* window = *it;
        if (window->IsModal() || !window->IsWindowVisible()) {
            continue;
        }
        const std::vector<const ControlState*> buttons = Buttons(*window);
        if (!buttons.empty() && m_keys.TakeInterrupt()) {
            window->HandleMessage(Message{MessageKind::Command, buttons.front()->pTemplate->id, 0});
        }
        // The loop stops at the first visible modeless window whether or not a Ctrl+C was pending,
        // so older windows never receive it. A window without buttons leaves the Ctrl+C pending.
        break;
    }
    CTextFrontEnd::PumpPendingMessages();
}

// ---- unattended ----

void CUnattendedFrontEnd::RunModalLoop(CDialog& dialog) {
    const DialogTemplate& tmpl = dialog.GetTemplate();
    // The answer is unattendedAnswer when nonzero, else the default button's id, else IDCANCEL. A
    // template with neither is sent IDCANCEL as a command.
    int answer = tmpl.unattendedAnswer != 0 ? tmpl.unattendedAnswer : tmpl.DefaultButtonId();
    if (answer == 0) {
        answer = IDCANCEL;
    }
    // The command is sent at most three times. Each send prints the button's text, or the bare
    // number when no control has that id. If the dialog is still open afterwards, it is ended with
    // IDCANCEL.
    for (int attempt = 0; attempt < 3 && !dialog.IsEnded(); ++attempt) {
        const ControlState* button = dialog.FindControl(answer);
        m_out << "  -> " << (button != nullptr ? button->text : std::to_string(answer)) << '\n';
        m_out.flush();
        dialog.HandleMessage(Message{MessageKind::Command, answer, 0});
    }
    if (!dialog.IsEnded()) {
        dialog.EndDialog(IDCANCEL);
    }
}

}  // namespace kelvaro::platform
