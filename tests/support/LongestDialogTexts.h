// The longest texts that the program puts into each dialog's text controls: what the layout
// tests of every front end fill the dialogs with before they look for clipped text.
#pragma once

#include "app/Resources.h"

#include <map>
#include <string>

namespace kelvaro::testsupport {

// The longest texts that each text control of the program receives.
inline std::map<int, std::string> LongestTexts(int dialogId) {
    switch (dialogId) {
    case IDD_MESSAGE_DIALOG:
        return {{IDC_EDIT_MESSAGE, LoadString(IDS_CONFIRM_STOP_SEARCH)}};
    case IDD_OK_DIALOG:
        return {{IDC_EDIT_MESSAGE, LoadString(IDS_SETUP_ERROR)}};
    case IDD_END_DIALOG:
        return {{IDC_STATIC_MESSAGE,
                 FormatString(LoadString(IDS_CREATE_TEMP_FAILED), "QnDoravinKnStd-E2.pa")}};
    case IDD_NORMALEND_DIALOG:
        return {{IDC_STATIC_MESSAGE, LoadString(IDS_UPDATE_SUCCEEDED)}};
    case IDD_PROGRESS_DIALOG:
        return {{IDC_EDIT_TOTAL_PERCENT, "100%"},
                {IDC_EDIT_CURRENT_PERCENT, "100%"},
                {IDC_EDIT_TITLE, FormatString("%sの改訂をしています。",
                                              "C:\\Windows\\Fonts\\QnDoravinKnStd-E2.otf")},
                {IDC_EDIT_STEP, "改訂したフォントファイルを確認しています。"}};
    case IDD_WAIT_DIALOG:
        return {{IDC_EDIT_STATUS, "C:\\Program Files\\Common Files\\Quentlar\\Fonts\\Download\\add"
                                  "を検索しています。"}};
    default:
        return {};
    }
}

}  // namespace kelvaro::testsupport
