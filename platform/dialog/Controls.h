// Control objects bound to the controls of a created dialog (DDX_Control). They hold no state of
// their own: every call reads or changes the dialog's ControlState and tells the front end.
#pragma once

#include "platform/dialog/Dialog.h"

#include <cstdint>
#include <string>

namespace kelvaro::platform {

class CWndControl {
public:
    virtual ~CWndControl() = default;
    bool IsBound() const { return m_pDialog != nullptr; }
    int GetDlgCtrlID() const { return m_nID; }
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void UpdateWindow();

protected:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWndControl& control);
    ControlState& State() const;   // throws std::logic_error when the control is not bound
    void Changed();
    CDialog* m_pDialog = nullptr;
    int m_nID = 0;
};

// Binds control nIDC of the dialog to a control object (both directions of exchange).
void DDX_Control(CDataExchange* pDX, int nIDC, CWndControl& control);

class CStatic : public CWndControl {};

class CEdit : public CWndControl {};

class CProgressCtrl : public CWndControl {
public:
    // The range is always 0 to 100; positions outside it are clamped.
    int SetPos(int nPos);   // returns the previous position
    int GetPos() const;
    void GetRange(int& nLower, int& nUpper) const;
};

class CListCtrl : public CWndControl {
public:
    int InsertColumn(int nCol, const std::string& heading, int nFormat, int nWidth, int nSubItem);
    int InsertItem(int nItem, const std::string& text);   // returns the index, -1 on failure
    int GetItemCount() const;
    std::string GetItemText(int nItem, int nSubItem) const;
    std::uint32_t SetExtendedStyle(std::uint32_t dwNewStyle);   // returns the previous style
    std::uint32_t GetExtendedStyle() const;
};

}  // namespace kelvaro::platform
