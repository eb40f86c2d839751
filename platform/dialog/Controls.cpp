/*
 * Binds control objects to a dialog's controls and sends each of their calls to the dialog's
 * ControlState for that id. DDX_Control stores only the dialog and the id, after checking that the
 * control exists. State() then looks the state up again on every call, so a control keeps working
 * after its dialog's window is destroyed and created again. Text, position and item-text changes
 * reach the front end through NotifyControlChanged only when a value actually differs, while
 * column inserts, item inserts and extended-style changes always report.
 */
#include "platform/dialog/Controls.h"

#include "platform/dialog/FrontEnd.h"

#include <algorithm>
#include <stdexcept>

namespace kelvaro::platform {

void DDX_Control(CDataExchange* pDX, int nIDC, CWndControl& control) {
    // FindControl searches m_controls, which holds entries only while the dialog's window exists,
    // so binding needs a created window; a wrong id throws instead of binding to nothing.
    if (pDX->m_pDlgWnd->FindControl(nIDC) == nullptr) {
        throw std::logic_error("DDX_Control: no such control");
    }
    control.m_pDialog = pDX->m_pDlgWnd;
    control.m_nID = nIDC;
}

ControlState& CWndControl::State() const {
    // The lookup runs on every call instead of keeping a pointer, because m_controls is cleared
    // when the window is destroyed and rebuilt when it is created, which would leave a kept
    // pointer dangling.
    ControlState* state = m_pDialog == nullptr ? nullptr : m_pDialog->FindControl(m_nID);
    if (state == nullptr) {
        throw std::logic_error("control used without a window");
    }
    return *state;
}

void CWndControl::Changed() {
    // Every caller has already called State(), which throws when m_pDialog is null, so the dialog
    // pointer is set here.
    m_pDialog->NotifyControlChanged(m_nID);
}

void CWndControl::SetWindowText(const std::string& text) {
    ControlState& state = State();
    if (state.text != text) {
        state.text = text;
        Changed();
    }
}

std::string CWndControl::GetWindowText() const {
    return State().text;
}

void CWndControl::UpdateWindow() {
    // Called only so that an unbound control throws; the front end is asked to paint only while
    // the window exists.
    State();
    if (m_pDialog->HasWindow()) {
        GetFrontEnd()->OnUpdateControl(*m_pDialog, m_nID);
    }
}

int CProgressCtrl::SetPos(int nPos) {
    ControlState& state = State();
    const int previous = state.position;
    // Example: SetPos(150) stores 100 and SetPos(-5) stores 0; the value returned is the stored
    // position from before the call.
    const int clamped = std::clamp(nPos, 0, 100);
    if (clamped != previous) {
        state.position = clamped;
        Changed();
    }
    return previous;
}

int CProgressCtrl::GetPos() const {
    return State().position;
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    // The range is fixed; State() is called only to throw for an unbound control.
    State();
    nLower = 0;
    nUpper = 100;
}

int CListCtrl::InsertColumn(int nCol, const std::string& heading, int nFormat, int nWidth,
                            int nSubItem) {
    ControlState& state = State();
    const auto count = static_cast<int>(state.columns.size());
    // Example: with 3 columns, nCol 10 inserts at 3 and nCol -2 at 0; the returned index is where
    // the column actually went.
    const int at = std::clamp(nCol, 0, count);
    state.columns.insert(state.columns.begin() + at, ListColumn{heading, nFormat, nWidth, nSubItem});
    Changed();
    return at;
}

int CListCtrl::InsertItem(int nItem, const std::string& text) {
    ControlState& state = State();
    // A negative index fails with -1, but a too large one appends: with 2 items, InsertItem(7,
    // "x") returns 2.
    if (nItem < 0) {
        return -1;
    }
    const auto count = static_cast<int>(state.items.size());
    const int at = std::min(nItem, count);
    state.items.insert(state.items.begin() + at, text);
    Changed();
    return at;
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(State().items.size());
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
    const ControlState& state = State();
    // Only the first column's text is stored per row, so any other sub-item, or a row out of
    // range, gives an empty string.
    if (nItem < 0 || nSubItem != 0 || nItem >= static_cast<int>(state.items.size())) {
        return std::string();
    }
    return state.items[static_cast<std::size_t>(nItem)];
}

std::uint32_t CListCtrl::SetExtendedStyle(std::uint32_t dwNewStyle) {
    ControlState& state = State();
    const std::uint32_t previous = state.extendedStyle;
    state.extendedStyle = dwNewStyle;
    // The front end is told even when the new style equals the old one.
    Changed();
    return previous;
}

std::uint32_t CListCtrl::GetExtendedStyle() const {
    return State().extendedStyle;
}

}  // namespace kelvaro::platform
