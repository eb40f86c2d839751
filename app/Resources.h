// The program's resources as data: dialog templates, the string table and the numbers that
// name them.
#pragma once

#include "platform/dialog/DialogTemplate.h"

#include <string>

namespace kelvaro {

// Dialog resources.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_KELVARO_DIALOG = 102;
inline constexpr int IDD_START_DIALOG = 129;
inline constexpr int IDD_PROGRESS_DIALOG = 130;
inline constexpr int IDD_END_DIALOG = 131;
inline constexpr int IDD_MESSAGE_DIALOG = 132;
inline constexpr int IDD_OK_DIALOG = 133;
inline constexpr int IDD_NORMALEND_DIALOG = 134;
inline constexpr int IDD_WAIT_DIALOG = 170;

// Icon of the application.
inline constexpr int IDR_MAINFRAME = 128;

// System-menu command of the about item.
inline constexpr int IDM_ABOUTBOX = 0x0010;

// Controls.
inline constexpr int IDC_LIST_FONTS = 1005;
inline constexpr int IDC_PROGRESS_STOP = 1006;
inline constexpr int IDC_PROGRESS_TOTAL = 1007;
inline constexpr int IDC_PROGRESS_CURRENT = 1008;
inline constexpr int IDC_EDIT_TOTAL_PERCENT = 1009;
inline constexpr int IDC_EDIT_CURRENT_PERCENT = 1010;
inline constexpr int IDC_EDIT_STEP = 1011;
inline constexpr int IDC_EDIT_TITLE = 1012;
inline constexpr int IDC_STATIC_MESSAGE = 1013;
inline constexpr int IDC_EDIT_MESSAGE = 1017;
inline constexpr int IDC_STATIC_TARGETS = 1023;
inline constexpr int IDC_WAIT_STOP = 1076;
inline constexpr int IDC_EDIT_STATUS = 1077;

// String table.
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_CONFIRM_STOP_UPDATE = 102;
inline constexpr int IDS_UPDATE_SUCCEEDED = 105;
inline constexpr int IDS_UPDATE_STOPPED = 106;
inline constexpr int IDS_NO_FONT_FOUND = 107;
inline constexpr int IDS_NO_FONT_TO_UPDATE = 108;
inline constexpr int IDS_SETUP_ERROR = 109;
inline constexpr int IDS_OS_NOT_SUPPORTED = 110;
inline constexpr int IDS_NOT_ADMINISTRATOR = 111;
inline constexpr int IDS_NO_SOURCE_FONT = 112;
inline constexpr int IDS_READ_PATCH_FAILED = 113;
inline constexpr int IDS_READ_FONT_FAILED = 114;
inline constexpr int IDS_CONFIRM_STOP_SEARCH = 116;
inline constexpr int IDS_CREATE_TEMP_FAILED = 119;
inline constexpr int IDS_COPY_FAILED = 120;
inline constexpr int IDS_UPDATE_FAILED = 122;
inline constexpr int IDS_READ_BACK_FAILED = 123;
inline constexpr int IDS_CHECKSUM_FAILED = 124;

// The text of string nID; empty for a number that the table does not hold.
std::string LoadString(int nID);

// Formats a string-table text with its one "%s" replaced by argument (texts without "%s" are
// returned as they are). The argument is never read as a format.
std::string FormatString(const std::string& format, const std::string& argument);

// The dialog templates.
const platform::DialogTemplate& AboutDialogTemplate();        // 100
const platform::DialogTemplate& MainDialogTemplate();         // 102
const platform::DialogTemplate& StartDialogTemplate();        // 129
const platform::DialogTemplate& ProgressDialogTemplate();     // 130
const platform::DialogTemplate& EndDialogTemplate();          // 131
const platform::DialogTemplate& MessageDialogTemplate();      // 132
const platform::DialogTemplate& OKDialogTemplate();           // 133
const platform::DialogTemplate& NormalEndDialogTemplate();    // 134
const platform::DialogTemplate& WaitDialogTemplate();         // 170
// The template with that resource number, or null.
const platform::DialogTemplate* FindDialogTemplate(int nID);

}  // namespace kelvaro
