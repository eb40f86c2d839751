/*
 * Drives the modeless progress window that the revision engine reports into. Each ReportProgress
 * call shows the window if it is hidden and lets waiting messages run, so a stop click is seen. It
 * then repaints the bars and texts and turns a pending stop into a yes/no confirmation. The stop
 * button only raises m_bCancel; the stop reaches the engine through the value ReportProgress
 * returns.
 */
#include "app/ProgressDialog.h"

#include "app/MessageDialogs.h"
#include "app/Resources.h"
#include "app/WaitDialog.h"
#include "platform/FileSystem.h"
#include "platform/dialog/FrontEnd.h"

namespace kelvaro {

namespace {
// A short pause after each report. kCompletePauseMs holds the final 100/100 state on screen for
// one second before the caller continues.
constexpr unsigned kReportPauseMs = 1;
constexpr unsigned kCompletePauseMs = 1000;
}  // namespace

CProgressDialog::CProgressDialog(platform::CDialog* pParent)
    : platform::CDialog(ProgressDialogTemplate(), pParent) {
    MapButton(IDC_PROGRESS_STOP, [this] { OnBnClickedStop(); });
}

bool CProgressDialog::Create(platform::CDialog* pParentWnd) {
    SetParent(pParentWnd);
    return CreateModeless(pParentWnd);
}

void CProgressDialog::DoDataExchange(platform::CDataExchange* pDX) {
    platform::CDialog::DoDataExchange(pDX);
    platform::DDX_Control(pDX, IDC_EDIT_TITLE, m_editTitle);
    platform::DDX_Control(pDX, IDC_PROGRESS_TOTAL, m_progressTotal);
    platform::DDX_Control(pDX, IDC_EDIT_STEP, m_editStep);
    platform::DDX_Control(pDX, IDC_PROGRESS_CURRENT, m_progressCurrent);
    platform::DDX_Control(pDX, IDC_EDIT_TOTAL_PERCENT, m_editTotalPercent);
    platform::DDX_Control(pDX, IDC_EDIT_CURRENT_PERCENT, m_editCurrentPercent);
}

bool CProgressDialog::PreTranslateMessage(const platform::Message& msg) {
    // Enter and Esc are swallowed here and never reach the dialog's default handling, so only the
    // stop button can ask for a stop.
    if (IsEnterOrEscape(msg)) {
        return true;
    }
    return platform::CDialog::PreTranslateMessage(msg);
}

bool CProgressDialog::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    return true;
}

void CProgressDialog::OnBnClickedStop() {
    m_bCancel = true;
}

int CProgressDialog::ReportProgress(int total, int current, std::string text1, std::string text2) {
    if (!IsWindowVisible()) {
        ShowWindow(platform::SW_SHOW);
    }
    // Pumping before m_bCancel is read lets a stop click made since the last report set the flag
    // in this same call.
    platform::PumpWaitingMessages();
    m_progressTotal.SetPos(total);
    m_progressCurrent.SetPos(current);
    m_editTotalPercent.SetWindowText(std::to_string(total) + "%");
    m_editTotalPercent.UpdateWindow();
    m_editCurrentPercent.SetWindowText(std::to_string(current) + "%");
    m_editCurrentPercent.UpdateWindow();
    m_editTitle.SetWindowText(text1);
    m_editStep.SetWindowText(text2);
    UpdateWindow();   // the whole report is on screen now, also during the pause that follows
    platform::SleepMilliseconds(kReportPauseMs);
    if (m_bCancel) {
        CMessageDialog dlg;
        dlg.SetMessage(LoadString(IDS_CONFIRM_STOP_UPDATE));
        // Any answer other than IDOK withdraws the stop, and the next report starts clean. This
        // covers the no button, Esc and the close box.
        if (dlg.DoModal() != platform::IDOK) {
            m_bCancel = false;
        }
    }
    if (total == 100 && current == 100) {
        platform::SleepMilliseconds(kCompletePauseMs);
    }
    return m_bCancel ? 1 : 0;
}

}  // namespace kelvaro
