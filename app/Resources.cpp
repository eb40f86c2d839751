/*
 * Holds the program's dialog resources and string table as data built in code. Each template
 * function fills one DialogTemplate once, in a function-local static, and returns a reference to
 * it. FindDialogTemplate looks a template up by resource number among them. LoadString reads the
 * string table by id, and FormatString substitutes one argument into a text taken from it.
 */
#include "app/Resources.h"

#include "platform/dialog/Dialog.h"

#include <map>

namespace kelvaro {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::IDC_STATIC;
namespace CS = platform::ControlStyle;
namespace DS = platform::DialogStyle;
namespace DX = platform::DialogExStyle;

namespace {

// Face names for the two template families. kGothic at 9 points is used by the about, main, start
// and wait dialogs. kShellDlg at 8 points is used by the progress dialog and the four message
// dialogs.
constexpr const char* kGothic = "ＭＳ Ｐゴシック";
constexpr const char* kShellDlg = "MS Shell Dlg";
// Caption shared by the four message dialogs: end, message, OK and normal end.
constexpr const char* kConfirmCaption = "確　認";

// Built on the first call and kept for the run. Seven texts carry one %s for FormatString: ids
// 113, 114, 119, 120, 122, 123 and 124. The texts break lines with \r\n, while the labels in the
// templates use \n alone.
const std::map<int, std::string>& StringTable() {
    static const std::map<int, std::string> table = {
        {IDS_ABOUTBOX, "QUENTLAR Lomerant のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
        {IDS_CONFIRM_STOP_UPDATE,
         "フォントの改訂を中止します。\r\n\r\n中止する場合は、”はい”ボタン、\r\n中止しない場合は、”いいえ”ボタンを押してください。"},
        {IDS_UPDATE_SUCCEEDED,
         "改訂が正常に終了しました。\r\n\r\n改訂したフォントを有効にする為に、システムを再起動します。\r\n再起動する場合は、”再起動”を押してください。"},
        {IDS_UPDATE_STOPPED, "フォントの改訂を中止しました。"},
        {IDS_NO_FONT_FOUND, "該当するフォントがありませんでした。\r\n\r\n改訂プログラムを終了します。"},
        {IDS_NO_FONT_TO_UPDATE, "改訂対象となるフォントが存在しません。\r\n改訂を開始できません。"},
        {IDS_SETUP_ERROR,
         "セットアップの初期化でエラーが発生しました。\r\nマシンを再起動後、今一度、改訂プログラムを実行して下さい。\r\n改善されない場合は、弊社サポートまで、ご連絡ください。"},
        {IDS_OS_NOT_SUPPORTED, "このOSはサポートしていません。\r\n動作環境をご確認下さい。"},
        {IDS_NOT_ADMINISTRATOR,
         "現在、ログオンしているユーザの権限では、改訂できません。\r\nAdministrator権限のあるユーザで、ログオンしなおしてください。"},
        {IDS_NO_SOURCE_FONT, "改訂元のフォントが存在しません。\r\n改訂を中止します。"},
        {IDS_READ_PATCH_FAILED, "改訂ファイル(%s)の読み込みに失敗しました。"},
        {IDS_READ_FONT_FAILED, "改訂元ファイル(%s)の読み込みに失敗しました。"},
        {IDS_CONFIRM_STOP_SEARCH,
         "改訂対象フォントの検索を中止します。\r\n\r\n中止する場合は、”はい”ボタン、\r\n中止しない場合は、”いいえ”ボタンを押してください。"},
        {IDS_CREATE_TEMP_FAILED, "フォントファイル(%s)をワークフォルダに作成するのに失敗しました。"},
        {IDS_COPY_FAILED, "フォントファイル(%s)をフォントフォルダに書き込むのに失敗しました。"},
        {IDS_UPDATE_FAILED, "フォントファイル(%s)の更新に失敗しました。"},
        {IDS_READ_BACK_FAILED, "改訂したフォントファイル(%s)の読み込みに失敗しました。"},
        {IDS_CHECKSUM_FAILED, "改訂したフォントファイル(%s)のチェックサム値が正しくありません。"},
    };
    return table;
}

// Every button is a tab stop. isDefault adds the default-button style, and each template gives it
// to at most one button. The progress and wait dialogs have no default button at all.
ControlTemplate Button(int id, const char* text, int x, int y, int cx, int cy, bool isDefault) {
    return ControlTemplate{id, ControlKind::PushButton, text, x, y, cx, cy,
                           CS::TabStop | (isDefault ? CS::DefaultButton : CS::None), 0};
}

// All labels share IDC_STATIC. The style defaults to left alignment, and the about box adds
// NoPrefix to one label.
ControlTemplate Label(const char* text, int x, int y, int cx, int cy,
                      std::uint32_t style = CS::LeftAlign) {
    return ControlTemplate{IDC_STATIC, ControlKind::StaticText, text, x, y, cx, cy, style, 0};
}

// Used for the controls that carry their own id, a kind other than a label or button, or a special
// style. The last field stays 0 for each of them.
ControlTemplate Control(int id, ControlKind kind, const char* text, int x, int y, int cx, int cy,
                        std::uint32_t style) {
    return ControlTemplate{id, kind, text, x, y, cx, cy, style, 0};
}

}  // namespace

// An id the table does not hold gives an empty string rather than an error.
std::string LoadString(int nID) {
    const auto& table = StringTable();
    auto it = table.find(nID);
    return it == table.end() ? std::string() : it->second;
}

// Only the first %s is replaced, and the argument is pasted in as it is, so a path holding % or %s
// is kept intact. Example: for format "a(%s)b" and argument "x.otf", at is 2, substr(0, 2) is "a("
// and substr(4) is ")b", giving "a(x.otf)b".
std::string FormatString(const std::string& format, const std::string& argument) {
    const std::size_t at = format.find("%s");
    if (at == std::string::npos) {
        return format;
    }
    return format.substr(0, at) + argument + format.substr(at + 2);
}

const DialogTemplate& AboutDialogTemplate() {
    // An immediately invoked lambda initializes the function-local static once, with thread-safe
    // initialization by the language rules. Every reference returned therefore points to the same
    // object for the whole run.
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_ABOUTBOX;
        t.caption = "QUENTLARフォント Updaterのﾊﾞｰｼﾞｮﾝ情報";
        t.fontName = kGothic;
        t.fontPointSize = 9;
        t.cx = 235;
        t.cy = 55;
        t.style = DS::Popup | DS::Caption | DS::ModalFrame;
        // The only control in these templates whose last field is not 0: it carries IDR_MAINFRAME,
        // and its text is empty.
        ControlTemplate icon{IDC_STATIC, ControlKind::Icon, "", 11, 17, 20, 20, CS::None, IDR_MAINFRAME};
        t.controls = {
            icon,
            Label("Tavomel  Version 1.0.0", 40, 10, 145, 8, CS::LeftAlign | CS::NoPrefix),
            Label("Copyright (C) クエントラ", 40, 25, 119, 8),
            Button(platform::IDOK, "OK", 175, 35, 50, 14, true),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_KELVARO_DIALOG;
        t.caption = "QUENTLARフォント 改訂プログラム";
        t.fontName = kGothic;
        t.fontPointSize = 9;
        t.cx = 443;
        t.cy = 301;
        // The main template alone has Visible and AppWindow. It and the start template are the
        // only two with Topmost and SetForeground.
        t.style = DS::Popup | DS::Visible | DS::Caption | DS::SystemMenu | DS::ModalFrame |
                  DS::SetForeground;
        t.exStyle = DX::Topmost | DX::AppWindow;
        // The IDCANCEL button sits left of IDOK here, as in every two-button template. The list
        // view with IDC_LIST_FONTS is the only control here with an id of its own besides the
        // buttons.
        t.controls = {
            Button(platform::IDOK, "実行", 210, 265, 115, 20, true),
            Button(platform::IDCANCEL, "中止", 130, 265, 65, 20, false),
            Label("検索した結果、下記のフォントが改訂の対象となります。\n\n\n改訂を実行する場合は、”実行”を押してください。",
                  20, 10, 405, 45),
            Control(IDC_LIST_FONTS, ControlKind::ListView, "", 21, 70, 415, 190,
                    CS::ReportView | CS::Border | CS::TabStop),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& StartDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_START_DIALOG;
        t.caption = "QUENTLARフォント 改訂プログラム";
        t.fontName = kGothic;
        t.fontPointSize = 9;
        t.cx = 323;
        t.cy = 187;
        // Unlike the main template there is no Visible, AppWindow or SystemMenu, so this dialog
        // has no system menu.
        t.style = DS::Popup | DS::Caption | DS::ModalFrame | DS::SetForeground;
        t.exStyle = DX::Topmost;
        t.controls = {
            Button(platform::IDOK, "次へ", 180, 160, 60, 20, true),
            Button(platform::IDCANCEL, "中　止", 70, 160, 65, 20, false),
            Label("フォントの改訂を実行する前に、改訂に該当するフォントを検索します。\n\nご利用のコンピュータ内のフォントを検索する場合は”次へ”を押してください。\n\n※この検索では、まだ改訂の実行ではありません。",
                  10, 105, 280, 45),
            Label("クエントラの既存OpenTypeフォントに対する改訂プログラムです。", 10, 5, 290, 10),
            Control(IDC_STATIC_TARGETS, ControlKind::StaticText,
                    "クエントラフォント製品をご利用のお客様は、下記５フォントが改訂対象です。\n\n　　・QnDoravinStd-E2\n　　・QnDoravinKnStd-E2\n　　・QnSelvaStd-U\n　　・QnVeltoriStd-DB\n　　・QnKarume Std M\n",
                    10, 25, 300, 65, CS::LeftAlign | CS::NoWordWrap),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& ProgressDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_PROGRESS_DIALOG;
        t.caption = "フォントを改訂中";
        t.fontName = kShellDlg;
        t.fontPointSize = 8;
        t.cx = 427;
        t.cy = 166;
        // Only the progress template carries Owned, and it shares Centered with the wait template.
        // It has no SystemMenu, so the stop button, handled by OnBnClickedStop, is its only
        // control that acts.
        t.style = DS::Popup | DS::Owned | DS::Caption | DS::ModalFrame | DS::Centered;
        // percent serves the two fields that ReportProgress fills with text such as "42%". lines
        // serves the multi-line title and step fields, which hold text1 and text2.
        const std::uint32_t percent =
            CS::ReadOnly | CS::SingleLine | CS::AutoHScroll | CS::NoBorder;
        const std::uint32_t lines = CS::ReadOnly | CS::MultiLine | CS::NoBorder;
        t.controls = {
            Button(IDC_PROGRESS_STOP, "中　止", 173, 131, 76, 14, false),
            Control(IDC_PROGRESS_TOTAL, ControlKind::ProgressBar, "", 67, 57, 301, 14,
                    CS::Smooth | CS::Border),
            Control(IDC_PROGRESS_CURRENT, ControlKind::ProgressBar, "", 67, 112, 300, 14,
                    CS::Smooth | CS::Border),
            Control(IDC_EDIT_TOTAL_PERCENT, ControlKind::Edit, "", 373, 56, 35, 14, percent),
            Control(IDC_EDIT_CURRENT_PERCENT, ControlKind::Edit, "", 373, 112, 40, 14, percent),
            Control(IDC_EDIT_STEP, ControlKind::Edit, "", 67, 81, 300, 25, lines),
            Control(IDC_EDIT_TITLE, ControlKind::Edit, "", 63, 26, 305, 21, lines),
            Label("全体の進捗", 17, 61, 40, 8),
            Label("現在の進捗", 17, 117, 40, 8),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& EndDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_END_DIALOG;
        t.caption = kConfirmCaption;
        t.fontName = kShellDlg;
        t.fontPointSize = 8;
        t.cx = 287;
        t.cy = 90;
        t.style = DS::Popup | DS::Caption | DS::ModalFrame;
        // One button and no SystemMenu: among the message templates, this is the only one without
        // a system menu.
        t.controls = {
            Button(platform::IDOK, "はい", 225, 68, 55, 14, true),
            Control(IDC_STATIC_MESSAGE, ControlKind::StaticText, "スタティック", 15, 15, 250, 40,
                    CS::LeftAlign),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& MessageDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_MESSAGE_DIALOG;
        t.caption = kConfirmCaption;
        t.fontName = kShellDlg;
        t.fontPointSize = 8;
        t.cx = 266;
        t.cy = 90;
        // The only message template with two buttons and an edit control. CMessageDialog uses it
        // for the stop confirmations, and ReportProgress treats anything but IDOK as "no".
        t.style = DS::Popup | DS::Caption | DS::SystemMenu | DS::ModalFrame;
        t.controls = {
            Button(platform::IDOK, "はい", 142, 69, 50, 14, true),
            Button(platform::IDCANCEL, "いいえ", 65, 69, 50, 14, false),
            Control(IDC_EDIT_MESSAGE, ControlKind::Edit, "", 7, 7, 252, 48,
                    CS::MultiLine | CS::ReadOnly | CS::WantReturn | CS::OemConvert |
                        CS::NoBorder | CS::TabStop),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& OKDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_OK_DIALOG;
        t.caption = kConfirmCaption;
        t.fontName = kShellDlg;
        t.fontPointSize = 8;
        t.cx = 258;
        t.cy = 90;
        // Differs from the message template in having one button and AutoHScroll with AutoVScroll
        // on its edit control.
        t.style = DS::Popup | DS::Caption | DS::SystemMenu | DS::ModalFrame;
        t.controls = {
            Button(platform::IDOK, "はい", 201, 69, 50, 14, true),
            Control(IDC_EDIT_MESSAGE, ControlKind::Edit, "", 7, 7, 244, 51,
                    CS::MultiLine | CS::ReadOnly | CS::WantReturn | CS::AutoHScroll |
                        CS::AutoVScroll | CS::NoBorder | CS::TabStop),
        };
        return t;
    }();
    return tmpl;
}

const DialogTemplate& NormalEndDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_NORMALEND_DIALOG;
        t.caption = kConfirmCaption;
        t.fontName = kShellDlg;
        t.fontPointSize = 8;
        t.cx = 282;
        t.cy = 90;
        t.style = DS::Popup | DS::Caption | DS::SystemMenu | DS::ModalFrame;
        // The IDCANCEL button is left of IDOK, as in the other two-button templates.
        t.controls = {
            Button(platform::IDOK, "再起動", 150, 65, 60, 14, true),
            Button(platform::IDCANCEL, "キャンセル", 75, 65, 50, 14, false),
            Control(IDC_STATIC_MESSAGE, ControlKind::StaticText, "スタティック", 10, 10, 263, 45,
                    CS::LeftAlign),
        };
        // Without a user the restart is never chosen.
        t.unattendedAnswer = platform::IDCANCEL;
        return t;
    }();
    return tmpl;
}

const DialogTemplate& WaitDialogTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.id = IDD_WAIT_DIALOG;
        t.caption = "検索中";
        t.fontName = kGothic;
        t.fontPointSize = 9;
        t.cx = 275;
        t.cy = 126;
        // No SystemMenu, so the wait window has no system menu. IDC_WAIT_STOP is a plain button id
        // rather than IDCANCEL, so it is handled apart from the dialog's cancel.
        t.style = DS::Popup | DS::Caption | DS::ModalFrame | DS::Centered;
        t.controls = {
            Label("しばらくお待ちください。\n\n対象となるフォントを検索中です。", 14, 6, 190, 27),
            Button(IDC_WAIT_STOP, "中　止", 108, 104, 50, 14, false),
            Control(IDC_EDIT_STATUS, ControlKind::Edit, "", 14, 45, 200, 30,
                    CS::ReadOnly | CS::MultiLine | CS::NoBorder),
        };
        return t;
    }();
    return tmpl;
}

// Linear search over the nine templates in resource-number order. The first call builds every
// template in the list. Since each function returns its static object, the pointer stays valid. An
// id with no template, such as 101, gives null.
const DialogTemplate* FindDialogTemplate(int nID) {
    for (const DialogTemplate* t :
         {&AboutDialogTemplate(), &MainDialogTemplate(), &StartDialogTemplate(),
          &ProgressDialogTemplate(), &EndDialogTemplate(), &MessageDialogTemplate(),
          &OKDialogTemplate(), &NormalEndDialogTemplate(), &WaitDialogTemplate()}) {
        if (t->id == nID) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace kelvaro
