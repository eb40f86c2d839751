// The start dialog (resource 129): what the program does, the five fonts it revises, "次へ" or
// "中　止".
#pragma once

#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"

namespace kelvaro {

class CStartDialog : public platform::CDialog {
public:
    explicit CStartDialog(platform::CDialog* pParent = nullptr);

    platform::CStatic m_staticTargets;

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // "中　止" and Esc: ends with IDCANCEL only when the user confirms the stop.
    void OnCancel() override;
};

}  // namespace kelvaro
