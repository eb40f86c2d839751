// The progress window (resource 130): modeless while the fonts are revised; two bars with their
// percentages, two lines of text and a stop button that is seen at the next report.
#pragma once

#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"

#include <string>

namespace kelvaro {

class CProgressDialog : public platform::CDialog {
public:
    explicit CProgressDialog(platform::CDialog* pParent = nullptr);

    // Creates the (hidden) window with pParentWnd as its parent.
    virtual bool Create(platform::CDialog* pParentWnd);
    // One report of the engine: 1 when the user confirmed a stop, else 0.
    int ReportProgress(int total, int current, std::string text1, std::string text2);
    void OnBnClickedStop();

    bool m_bCancel = false;
    platform::CEdit m_editTitle;
    platform::CProgressCtrl m_progressTotal;
    platform::CEdit m_editStep;
    platform::CProgressCtrl m_progressCurrent;
    platform::CEdit m_editTotalPercent;
    platform::CEdit m_editCurrentPercent;

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    bool PreTranslateMessage(const platform::Message& msg) override;
    bool OnInitDialog() override;
};

}  // namespace kelvaro
