// Whole runs through the text front ends: the console driven by its input stream (Enter, digit
// keys, Ctrl+C as the byte 0x03) and the unattended front end, and the choice of front end.
#include "tests/app/AppFixture.h"

#include <sstream>

#include "app/FrontEndChoice.h"
#include "app/KelvaroDlg.h"
#include "app/ProgressDialog.h"
#include "app/WaitDialog.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/TextFrontEnd.h"

namespace kelvaro::apptest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FrontEndRunTest : public AppFixture {
protected:
    int RunWith(platform::CFrontEnd& front) {
        platform::SetFrontEnd(&front);
        const int status = Run();
        platform::SetFrontEnd(&m_front);
        return status;
    }
};

TEST_F(FrontEndRunTest, ConsoleRunWithKeysRevisesAndDeclinesTheRestart) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // "次へ" by Enter, "実行" by Enter, then key 1 is "キャンセル" (the left button).
    std::istringstream in("\n\n1");
    std::ostringstream out;
    platform::CStreamKeySource keys(in);
    platform::CConsoleFrontEnd console(keys, out);
    EXPECT_EQ(RunWith(console), 0);
    EXPECT_EQ(m_nRestarts, 0);
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "==== QUENTLARフォント 改訂プログラム ===="));
    EXPECT_TRUE(Contains(text, "==== 検索中 ===="));
    EXPECT_TRUE(Contains(text, "    1. " + font + "\n"));
    EXPECT_TRUE(Contains(text, "==== フォントを改訂中 ===="));
    EXPECT_TRUE(Contains(text, "全体の進捗  [##############################]  100%"));
    EXPECT_TRUE(Contains(text, "改訂が正常に終了しました。"));
}

// Keys from a terminal: what the user types while no question waits stays queued until it is
// read or dropped; the keys listed for the prompts are typed only once a prompt waits.
class TypeAheadKeys : public platform::CKeySource {
public:
    explicit TypeAheadKeys(std::string atPrompts) : m_atPrompts(std::move(atPrompts)) {}
    int ReadKey() override {
        if (!m_queued.empty()) {
            const int key = static_cast<unsigned char>(m_queued.front());
            m_queued.erase(0, 1);
            return key;
        }
        if (m_atPrompts.empty()) return kEndOfInput;
        const int key = static_cast<unsigned char>(m_atPrompts.front());
        m_atPrompts.erase(0, 1);
        return key;
    }
    // Called at every report of a working window: the user presses Enter there.
    bool TakeInterrupt() override {
        m_queued += "\n";
        return false;
    }
    void DiscardPending() override { m_queued.clear(); }
    std::string m_queued;
    std::string m_atPrompts;
};

TEST_F(FrontEndRunTest, ConsoleEnterTypedDuringTheWorkIsNotAnAnswer) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // Enter is pressed at every report of the search and of the revision. Those keys answer
    // neither the main dialog nor the restart prompt, whose default button is "再起動": at the
    // prompts the user presses Enter ("次へ"), Enter ("実行") and 1 ("キャンセル").
    TypeAheadKeys keys("\n\n1");
    std::ostringstream out;
    platform::CConsoleFrontEnd console(keys, out);
    EXPECT_EQ(RunWith(console), 0);
    EXPECT_EQ(m_nRestarts, 0);
    EXPECT_TRUE(keys.m_atPrompts.empty());
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
}

TEST_F(FrontEndRunTest, ConsoleCtrlCStopsTheRevisionAfterConfirmation) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // Enter, Enter, then Ctrl+C is waiting at the first report of the revision; key 2 is "はい"
    // in the question, Enter closes the message.
    std::istringstream in("\n\n\x03" "2\n");
    std::ostringstream out;
    platform::CStreamKeySource keys(in);
    platform::CConsoleFrontEnd console(keys, out);
    EXPECT_EQ(RunWith(console), UPDATE_ERR_READ_FONT);
    EXPECT_EQ(testsupport::TestFolder::Read(font), InstalledFont(kVeltori));
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "フォントの改訂を中止します。"));
    EXPECT_TRUE(Contains(text, "改訂元ファイル(" + font + ")の読み込みに失敗しました。"));
}

TEST_F(FrontEndRunTest, ConsoleInputEndingStopsWithoutRevising) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    std::istringstream in("\n");   // "次へ", then nothing more
    std::ostringstream out;
    platform::CStreamKeySource keys(in);
    platform::CConsoleFrontEnd console(keys, out);
    EXPECT_EQ(RunWith(console), kExitStoppedByUser);
    EXPECT_EQ(testsupport::TestFolder::Read(font), InstalledFont(kVeltori));
}

TEST_F(FrontEndRunTest, UnattendedRunRevisesEverythingAndNeverRestarts) {
    PutPatch(kVeltori);
    PutPatch(kKarume);
    UseDrives(2);
    const std::string first = InstallFont(kVeltori, 1, "fonts");
    const std::string second = InstallFont(kKarume, 2, "fonts");
    std::ostringstream out;
    platform::CUnattendedFrontEnd unattended(out);
    EXPECT_EQ(RunWith(unattended), 0);
    EXPECT_EQ(m_nRestarts, 0);
    EXPECT_EQ(m_nCacheRefreshes, 1);
    EXPECT_EQ(testsupport::TestFolder::Read(first), RevisedFont(kVeltori));
    EXPECT_EQ(testsupport::TestFolder::Read(second), RevisedFont(kKarume));
    const std::string text = out.str();
    EXPECT_TRUE(Contains(text, "  -> 次へ\n"));
    EXPECT_TRUE(Contains(text, "  -> 実行\n"));
    EXPECT_TRUE(Contains(text, "  -> キャンセル\n"));
}

TEST_F(FrontEndRunTest, UnattendedRunEndsAtTheFirstMessage) {
    std::ostringstream out;
    platform::CUnattendedFrontEnd unattended(out);
    EXPECT_EQ(RunWith(unattended), kExitEmptyCatalog);
    EXPECT_TRUE(Contains(out.str(), "改訂元のフォントが存在しません。\n  改訂を中止します。\n"));
}

TEST(TextReports, EachReportIsOnScreenWhenTheReportReturns) {
    // The finished bars stay in view for a second after the last report: they must show 100 %
    // then, and a search report must not wait for the next one to be seen.
    std::istringstream in;
    std::ostringstream out;
    platform::CStreamKeySource keys(in);
    platform::CConsoleFrontEnd console(keys, out);
    platform::SetFrontEnd(&console);
    {
        CProgressDialog progress;
        ASSERT_TRUE(progress.Create(nullptr));
        EXPECT_EQ(progress.ReportProgress(99, 80, "QnVeltoriStdDB.otf", "書き込み"), 0);
        EXPECT_EQ(progress.ReportProgress(100, 100, "QnVeltoriStdDB.otf", "完了"), 0);
        const std::string text = out.str();
        EXPECT_TRUE(Contains(text, "全体の進捗  [##############################]  100%\n"));
        EXPECT_TRUE(Contains(text, "現在の進捗  [##############################]  100%\n"));
        EXPECT_TRUE(Contains(text, "  完了\n"));
        progress.DestroyWindow();
    }
    {
        CWaitDialog wait;
        ASSERT_TRUE(wait.Create(nullptr));
        EXPECT_EQ(wait.ReportSearch("/srv/fontsを検索しています。"), 0);
        EXPECT_TRUE(Contains(out.str(), "  /srv/fontsを検索しています。\n"));
        wait.DestroyWindow();
    }
    platform::SetFrontEnd(nullptr);
}

struct ChoiceCase {
    const char* name;
    std::optional<std::string> requested;
    bool guiBuilt;
    bool display;
    bool terminal;
    FrontEndKind expected;
    bool warns;
};

TEST(FrontEndChoice, FollowsTheVariableThenTheDisplayThenTheTerminal) {
    const ChoiceCase cases[] = {
        {"gui asked, built", std::string("gui"), true, false, false, FrontEndKind::Gui, false},
        {"gui asked, not built", std::string("gui"), false, true, true, FrontEndKind::Console, true},
        {"gui asked, not built, no terminal", std::string("gui"), false, true, false, FrontEndKind::None, true},
        {"console asked", std::string("console"), true, true, false, FrontEndKind::Console, false},
        {"unattended asked", std::string("unattended"), true, true, true, FrontEndKind::Unattended, false},
        {"unattended asked, nothing else", std::string("unattended"), false, false, false, FrontEndKind::Unattended, false},
        {"unknown value", std::string("tui"), false, false, true, FrontEndKind::Console, true},
        {"unknown value, no terminal", std::string("tui"), true, false, false, FrontEndKind::None, true},
        {"empty value", std::string(""), true, true, true, FrontEndKind::Gui, false},
        {"display and gui", std::nullopt, true, true, true, FrontEndKind::Gui, false},
        {"display without gui", std::nullopt, false, true, true, FrontEndKind::Console, false},
        {"no display, terminal", std::nullopt, true, false, true, FrontEndKind::Console, false},
        // Nobody to ask: never the unattended front end unless it is asked for.
        {"nothing", std::nullopt, true, false, false, FrontEndKind::None, false},
        {"display without gui, no terminal", std::nullopt, false, true, false, FrontEndKind::None, false},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string warning;
        EXPECT_EQ(ChooseFrontEnd(c.requested, c.guiBuilt, c.display, c.terminal, warning), c.expected);
        EXPECT_EQ(!warning.empty(), c.warns);
    }
}

}  // namespace
}  // namespace kelvaro::apptest
