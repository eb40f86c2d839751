// One dialog window of the desktop front end: a wxDialog built from the dialog's template, its
// controls placed in dialog units converted with the dialog font's own metrics. It turns clicks,
// keys, the close box and the context menu into the dialog layer's messages.
#pragma once

#include "platform/dialog/Dialog.h"

#include <wx/dialog.h>

#include <vector>

class wxWindow;

namespace kelvaro::platform::gui {

class CGuiDialogWindow : public wxDialog {
public:
    CGuiDialogWindow(CDialog& dialog, wxWindow* owner);

    // The dialog object is going away: later events are ignored.
    void Detach() { m_pDialog = nullptr; }
    CDialog* GetDialog() const { return m_pDialog; }

    // Brings one control up to date with the dialog's ControlState.
    void UpdateControl(int controlId);
    // The icon and the items that the program added to the system menu.
    void UpdateDecoration();
    // Gives the focus to the first control of the tab order that takes it.
    void FocusFirstControl();

    // The toolkit window of the control at index (template order), or null.
    wxWindow* GetControlWindow(std::size_t index) const;
    std::size_t GetControlCount() const { return m_controls.size(); }
    // The toolkit window of the control with that id, or null.
    wxWindow* FindControlWindow(int controlId) const;

private:
    struct Control {
        const ControlTemplate* pTemplate = nullptr;
        wxWindow* window = nullptr;
        std::size_t listColumns = 0;   // list views: columns shown
        std::size_t listItems = 0;     // list views: rows shown
    };

    void CreateControls();
    wxWindow* CreateControl(const ControlTemplate& control);
    void ApplyState(Control& control, const ControlState& state);
    void SetLabelText(Control& control, const std::string& text);
    int FocusedButtonId() const;
    void Deliver(const Message& msg);

    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    CDialog* m_pDialog;
    std::vector<Control> m_controls;
};

}  // namespace kelvaro::platform::gui
