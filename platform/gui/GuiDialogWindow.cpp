/*
 * Shows a CDialog as a toolkit dialog window. The constructor builds the frame from the dialog's
 * template and creates one toolkit control per template control. It fills each control from the
 * dialog's control state at the same index, so m_controls, the template's controls and
 * GetControls() line up by position. UpdateControl later re-applies one control's state. Clicks,
 * keys, the close box and the context menu are never acted on here: each becomes a Message passed
 * through Deliver to CDialog::HandleMessage, which decides whether the dialog ends.
 */
#include "platform/gui/GuiDialogWindow.h"

#include "platform/gui/AppIcon.h"
#include "platform/gui/SmoothBar.h"
#include "platform/gui/TextLayout.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace kelvaro::platform::gui {

namespace {

namespace CS = ControlStyle;
namespace DS = DialogStyle;
namespace DX = DialogExStyle;

// Only the caption, system menu and topmost bits reach the frame style. A template with none of
// them gets a frame with no title bar and no close box.
long WindowStyleOf(const DialogTemplate& t) {
    long style = 0;
    if ((t.style & DS::Caption) != 0) {
        style |= wxCAPTION;
    }
    // The close box comes with the system menu; without one the window cannot be closed by the
    // window manager either.
    if ((t.style & DS::SystemMenu) != 0) {
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    }
    if ((t.exStyle & DX::Topmost) != 0) {
        style |= wxSTAY_ON_TOP;
    }
    return style;
}

bool Has(std::uint32_t style, std::uint32_t bit) {
    return (style & bit) != 0;
}

// First id of the context menu's items.
constexpr int kFirstMenuId = wxID_HIGHEST + 100;

}  // namespace

CGuiDialogWindow::CGuiDialogWindow(CDialog& dialog, wxWindow* owner) : m_pDialog(&dialog) {
    const DialogTemplate& t = dialog.GetTemplate();
    long style = WindowStyleOf(t);
    // Without an owner, wxDIALOG_NO_PARENT keeps the toolkit from giving the window a default
    // parent.
    if (owner == nullptr) {
        style |= wxDIALOG_NO_PARENT;
    }
    Create(owner, wxID_ANY, wxString::FromUTF8(t.caption.c_str()), wxDefaultPosition,
           wxDefaultSize, style);
    // Dialog units are measured with the dialog's own font: set it before converting anything.
    SetFont(MapDialogFont(t.fontName, t.fontPointSize));
    SetClientSize(ConvertDialogToPixels(wxSize(t.cx, t.cy)));
    CreateControls();
    // The window is centred only after its client size and controls exist, so the final size is
    // the one centred.
    Centre(wxBOTH);

    Bind(wxEVT_CHAR_HOOK, &CGuiDialogWindow::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CGuiDialogWindow::OnCloseWindow, this);
    Bind(wxEVT_CONTEXT_MENU, &CGuiDialogWindow::OnContextMenu, this);
}

// All controls are created first and their states applied afterwards. An entry is kept even when
// CreateControl returns null, so indexes stay aligned; ApplyState skips such entries. A template
// control with no matching state stays empty.
void CGuiDialogWindow::CreateControls() {
    const DialogTemplate& t = m_pDialog->GetTemplate();
    m_controls.reserve(t.controls.size());
    for (const ControlTemplate& control : t.controls) {
        Control entry;
        entry.pTemplate = &control;
        entry.window = CreateControl(control);
        m_controls.push_back(entry);
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const std::vector<ControlState>& states = m_pDialog->GetControls();
        if (i < states.size()) {
            ApplyState(m_controls[i], states[i]);
        }
    }
}

wxWindow* CGuiDialogWindow::CreateControl(const ControlTemplate& c) {
    const wxPoint pos = ConvertDialogToPixels(wxPoint(c.x, c.y));
    const wxSize size = ConvertDialogToPixels(wxSize(c.cx, c.cy));
    const std::uint32_t s = c.style;
    wxWindow* window = nullptr;
    switch (c.kind) {
    case ControlKind::PushButton: {
        // The button starts with an empty label that ApplyState fills in. The lambda captures the
        // template id, so a click is delivered as a Command carrying the resource id, not the
        // toolkit's id.
        auto* button = new wxButton(this, wxID_ANY, wxString(), pos, size);
        if (Has(s, CS::DefaultButton)) {
            button->SetDefault();
        }
        const int id = c.id;
        button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
            Deliver(Message{MessageKind::Command, id, 0});
        });
        window = button;
        break;
    }
    case ControlKind::StaticText: {
        window = new wxStaticText(this, wxID_ANY, wxString(), pos, size,
                                  wxST_NO_AUTORESIZE | wxALIGN_LEFT);
        break;
    }
    case ControlKind::Edit: {
        long style = Has(s, CS::ReadOnly) ? wxTE_READONLY : 0;
        if (Has(s, CS::MultiLine)) {
            style |= wxTE_MULTILINE | wxTE_NO_VSCROLL;
            // A multi-line edit that scrolls sideways does not break its lines.
            style |= Has(s, CS::AutoHScroll) ? wxTE_DONTWRAP : wxTE_BESTWRAP;
        }
        // The border is sunken only when Border is set and NoBorder is not.
        style |= Has(s, CS::NoBorder) || !Has(s, CS::Border) ? wxBORDER_NONE : wxBORDER_SUNKEN;
        auto* edit = new wxTextCtrl(this, wxID_ANY, wxString(), pos, size, style);
        if (Has(s, CS::ReadOnly)) {
            // A read-only edit shows the dialog's face, as a label would.
            edit->SetBackgroundColour(GetBackgroundColour());
        }
        window = edit;
        break;
    }
    case ControlKind::ListView: {
        long style = wxLC_REPORT;
        style |= Has(s, CS::Border) ? wxBORDER_SUNKEN : wxBORDER_NONE;
        window = new wxListCtrl(this, wxID_ANY, pos, size, style);
        break;
    }
    case ControlKind::ProgressBar: {
        // Always one smooth bar; the resources ask for nothing else.
        window = new CSmoothBar(this, pos, size, Has(s, CS::Border));
        break;
    }
    case ControlKind::Icon: {
        // The icon is a square whose side is the smaller of the control's width and height, at
        // least 8. Only the application icon is drawn; any other id gets an unpainted bitmap of
        // that side.
        const int side = std::max(8, std::min(size.x, size.y));
        wxBitmap bitmap = c.iconId == kAppIconId ? DrawAppIcon(side) : wxBitmap(side, side);
        window = new wxStaticBitmap(this, wxID_ANY, bitmap, pos, wxSize(side, side));
        break;
    }
    }
    if (window != nullptr) {
        // Each control takes the dialog's font, the same font the dialog units were measured with.
        window->SetFont(GetFont());
        // Labels, bars and icons are not in the tab order.
        if (c.kind == ControlKind::StaticText || c.kind == ControlKind::Icon ||
            c.kind == ControlKind::ProgressBar ||
            (c.kind == ControlKind::Edit && !Has(s, CS::TabStop))) {
            window->SetCanFocus(false);
        }
    }
    return window;
}

void CGuiDialogWindow::SetLabelText(Control& control, const std::string& text) {
    auto* label = static_cast<wxStaticText*>(control.window);
    wxString display = ToDisplayText(text);
    // Mnemonics are removed before wrapping, so the width is measured on the text as it will be
    // shown.
    if (!Has(control.pTemplate->style, CS::NoPrefix)) {
        // "&" marks an access key; the label shows the text without it.
        display = wxControl::RemoveMnemonics(display);
    }
    if (!Has(control.pTemplate->style, CS::NoWordWrap)) {
        // The text is wrapped to the label's current pixel width, which was set from the template
        // when the label was created.
        display = WrapLabelText(*label, display, label->GetSize().x);
    }
    label->SetLabelText(display);
}

void CGuiDialogWindow::ApplyState(Control& control, const ControlState& state) {
    if (control.window == nullptr) {
        return;
    }
    switch (control.pTemplate->kind) {
    case ControlKind::PushButton:
        control.window->SetLabel(ToDisplayText(state.text));
        break;
    case ControlKind::StaticText:
        SetLabelText(control, state.text);
        break;
    case ControlKind::Edit: {
        auto* edit = static_cast<wxTextCtrl*>(control.window);
        const wxString text = ToDisplayText(state.text);
        // Unchanged text is left alone, which keeps the caret and scroll position. Changed text is
        // set with ChangeValue, which sends no text event, and the view then scrolls back to the
        // start.
        if (edit->GetValue() != text) {
            edit->ChangeValue(text);
            edit->SetInsertionPoint(0);
            edit->ShowPosition(0);
        }
        break;
    }
    case ControlKind::ProgressBar:
        static_cast<CSmoothBar*>(control.window)->SetValue(state.position);
        break;
    case ControlKind::ListView: {
        auto* list = static_cast<wxListCtrl*>(control.window);
        // listColumns and listItems count what has been inserted, and only entries beyond them are
        // added. If the state has fewer of either, the list is rebuilt: with 2 columns and 5 rows
        // shown and a state of 2 columns and 3 rows, ClearAll runs and 2 columns and 3 rows are
        // inserted again. Rows already inserted keep their text.
        if (state.columns.size() < control.listColumns || state.items.size() < control.listItems) {
            list->ClearAll();
            control.listColumns = 0;
            control.listItems = 0;
        }
        for (std::size_t i = control.listColumns; i < state.columns.size(); ++i) {
            const ListColumn& column = state.columns[i];
            // LVCFMT_LEFT maps to left, the value 1 to right, and anything else to centre.
            const wxListColumnFormat format = column.format == LVCFMT_LEFT ? wxLIST_FORMAT_LEFT
                                              : column.format == 1         ? wxLIST_FORMAT_RIGHT
                                                                           : wxLIST_FORMAT_CENTRE;
            list->InsertColumn(static_cast<long>(i), ToDisplayText(column.heading), format,
                               column.width);
        }
        control.listColumns = state.columns.size();
        // Rows wait for a column. listItems keeps its count, so the rows are inserted at the first
        // update that brings a column.
        if (control.listColumns == 0) {
            break;
        }
        for (std::size_t i = control.listItems; i < state.items.size(); ++i) {
            list->InsertItem(static_cast<long>(i), ToDisplayText(state.items[i]));
        }
        control.listItems = state.items.size();
        // The toolkit's report list always selects whole rows, which is what
        // LVS_EX_FULLROWSELECT asks for; nothing else of the extended style is used.
        break;
    }
    case ControlKind::Icon:
        break;
    }
}

// Every control with that id is updated, paired with its state by index. Nothing happens when no
// dialog is attached.
void CGuiDialogWindow::UpdateControl(int controlId) {
    if (m_pDialog == nullptr) {
        return;
    }
    const std::vector<ControlState>& states = m_pDialog->GetControls();
    for (std::size_t i = 0; i < m_controls.size() && i < states.size(); ++i) {
        if (m_controls[i].pTemplate->id == controlId) {
            ApplyState(m_controls[i], states[i]);
        }
    }
}

void CGuiDialogWindow::UpdateDecoration() {
    if (m_pDialog == nullptr) {
        return;
    }
    // Icons are set only when the dialog's big or small icon is the application icon. Otherwise
    // the window keeps whatever icons it had.
    if (m_pDialog->GetIcon(true) == kAppIconId || m_pDialog->GetIcon(false) == kAppIconId) {
        SetIcons(AppIconBundle());
    }
}

// Focus goes to the first control, in template order, that can take focus and has TabStop. If
// there is none, focus is left where it is.
void CGuiDialogWindow::FocusFirstControl() {
    for (const Control& control : m_controls) {
        if (control.window != nullptr && control.window->CanAcceptFocus() &&
            Has(control.pTemplate->style, CS::TabStop)) {
            control.window->SetFocus();
            return;
        }
    }
}

wxWindow* CGuiDialogWindow::GetControlWindow(std::size_t index) const {
    // Returns null for an index past the end, and for a control whose window was not created.
    return index < m_controls.size() ? m_controls[index].window : nullptr;
}

wxWindow* CGuiDialogWindow::FindControlWindow(int controlId) const {
    for (const Control& control : m_controls) {
        // IDC_STATIC is never looked up, so controls carrying it are not found. Among the others,
        // the first control with the id wins.
        if (control.pTemplate->id == controlId && controlId != IDC_STATIC) {
            return control.window;
        }
    }
    return nullptr;
}

int CGuiDialogWindow::FocusedButtonId() const {
    const wxWindow* focus = wxWindow::FindFocus();
    for (const Control& control : m_controls) {
        if (control.window == focus && control.pTemplate->kind == ControlKind::PushButton) {
            return control.pTemplate->id;
        }
    }
    // Returns 0 when the focus is not on one of this window's push buttons.
    return 0;
}

void CGuiDialogWindow::Deliver(const Message& msg) {
    if (m_pDialog != nullptr) {
        m_pDialog->HandleMessage(msg);
    }
}

void CGuiDialogWindow::OnCharHook(wxKeyEvent& event) {
    if (m_pDialog == nullptr) {
        return;
    }
    const int key = event.GetKeyCode();
    // Only keys pressed without a modifier are taken. Enter carries the focused push button's id,
    // or 0, as its third field.
    const bool plain = event.GetModifiers() == wxMOD_NONE;
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && plain) {
        Deliver(Message{MessageKind::KeyDown, VK_RETURN, FocusedButtonId()});
    } else if (key == WXK_ESCAPE && plain) {
        Deliver(Message{MessageKind::KeyDown, VK_ESCAPE, 0});
    } else if (key == WXK_F1 && plain && !m_pDialog->GetSystemMenuItems().empty()) {
        // The desktop offers no system menu to add to: F1 opens its first item, the about box.
        Deliver(Message{MessageKind::SysCommand, m_pDialog->GetSystemMenuItems().front().commandId, 0});
    } else {
        // Other keys go on to the controls, so Tab moves the focus and edits receive typing.
        event.Skip();
    }
}

void CGuiDialogWindow::OnCloseWindow(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        // The toolkit is shutting down; the dialog layer destroys its windows itself.
        event.Skip();
        return;
    }
    // The window never closes on its own: the dialog decides, and only a window with a system
    // menu has a close box.
    event.Veto();
    if (m_pDialog != nullptr && m_pDialog->HasSystemMenu()) {
        Deliver(Message{MessageKind::Close, 0, 0});
    }
}

void CGuiDialogWindow::OnContextMenu(wxContextMenuEvent& event) {
    // A dialog without added items lets the event go on to the toolkit.
    if (m_pDialog == nullptr || m_pDialog->GetSystemMenuItems().empty()) {
        event.Skip();
        return;
    }
    // The items that the program added to the system menu.
    wxMenu menu;
    const std::vector<SystemMenuItem> items = m_pDialog->GetSystemMenuItems();
    // Item i gets the menu id kFirstMenuId + i. The first item shows F1, the key OnCharHook maps
    // to it.
    for (std::size_t i = 0; i < items.size(); ++i) {
        wxString text = wxString::FromUTF8(items[i].text.c_str());
        if (i == 0) {
            text += wxS("\tF1");
        }
        menu.Append(kFirstMenuId + static_cast<int>(i), text);
    }
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // A selection outside the range, such as a dismissed menu, delivers nothing.
    if (chosen >= kFirstMenuId && chosen < kFirstMenuId + static_cast<int>(items.size())) {
        Deliver(Message{MessageKind::SysCommand,
                        items[static_cast<std::size_t>(chosen - kFirstMenuId)].commandId, 0});
    }
}

}  // namespace kelvaro::platform::gui
