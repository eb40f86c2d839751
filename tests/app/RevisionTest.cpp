// The revision end to end: the progress window and its percentages, the result messages, the
// clean-up after full success, the restart prompt both ways, stops in the progress window and a
// failing font in the middle of three.
#include "tests/app/AppFixture.h"

#include <algorithm>
#include <cmath>

#include "app/KelvaroDlg.h"
#include "app/ProgressDialog.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/FileSystem.h"
#include "platform/System.h"

namespace kelvaro::apptest {
namespace {

using platform::IDCANCEL;
using platform::IDOK;
using platform::VK_ESCAPE;
using platform::VK_RETURN;
using Ids = std::vector<int>;
using Texts = std::vector<std::string>;

class RevisionTest : public AppFixture {
protected:
    // The usual way to the revision: "次へ", then "実行".
    void ScriptUpToRevision() {
        m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_KELVARO_DIALOG, IDOK);
    }
    int Broadcasts() const { return platform::testing::FontChangeBroadcastCount() - m_nBroadcastsBefore; }
    Texts Percents(int control) const { return m_front.TextsOf(IDD_PROGRESS_DIALOG, control); }
};

TEST_F(RevisionTest, FullSuccessCleansUpAndRestartDeclinedDoesNotRestart) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "usr/share/fonts");
    const std::string download = PutDownloadFile(1, "40311");
    const std::string otherDownload = PutDownloadFile(1, "40399");   // not a product code
    // By the time the restart prompt shows, the fonts-changed notice went out and the clean-up
    // is done.
    bool prompted = false;
    m_front.SetModalHook([&](platform::CDialog& dialog) {
        if (dialog.GetTemplate().id != IDD_NORMALEND_DIALOG) return;
        prompted = true;
        EXPECT_EQ(Broadcasts(), 1);
        EXPECT_FALSE(Exists(download));
        EXPECT_EQ(m_nCacheRefreshes, 1);
        EXPECT_EQ(platform::CDialog::GetWindows().size(), 2u);   // main (hidden) and prompt
    });
    ScriptUpToRevision();
    m_front.Click(IDD_NORMALEND_DIALOG, IDCANCEL);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(prompted);

    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_KELVARO_DIALOG,
                                      IDD_PROGRESS_DIALOG, IDD_NORMALEND_DIALOG}));
    EXPECT_EQ(ShownText(4, IDC_STATIC_MESSAGE), LoadString(IDS_UPDATE_SUCCEEDED));
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
    EXPECT_FALSE(Exists(download));
    EXPECT_TRUE(Exists(otherDownload));
    EXPECT_EQ(m_nCacheRefreshes, 1);
    EXPECT_EQ(Broadcasts(), 1);
    EXPECT_EQ(m_nRestarts, 0);
    EXPECT_TRUE(m_folder.TempEntries().empty());
    // The main dialog is hidden before the progress window comes up.
    const auto& events = m_front.Transcript();
    std::size_t hide = 0;
    std::size_t progress = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == platform::CScriptedFrontEnd::EventKind::Hide &&
            events[i].dialogId == IDD_KELVARO_DIALOG && hide == 0) hide = i;
        if (events[i].kind == platform::CScriptedFrontEnd::EventKind::Show &&
            events[i].dialogId == IDD_PROGRESS_DIALOG && progress == 0) progress = i;
    }
    EXPECT_LT(hide, progress);
}

TEST_F(RevisionTest, RestartChosenRestartsOnceAfterTheCleanUp) {
    PutPatch(kVeltori);
    InstallFont(kVeltori, 1, "fonts");
    int refreshesAtRestart = -1;
    platform::testing::SetRestartHandler([&] {
        ++m_nRestarts;
        refreshesAtRestart = m_nCacheRefreshes;
    });
    m_front.Click(IDD_START_DIALOG, IDOK).Key(IDD_KELVARO_DIALOG, VK_RETURN)
        .Key(IDD_NORMALEND_DIALOG, VK_RETURN);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_nRestarts, 1);
    EXPECT_EQ(refreshesAtRestart, 1);
}

TEST_F(RevisionTest, RestartPromptClosedOrEscapedMeansNoRestart) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        PutPatch(kVeltori);
        InstallFont(kVeltori, 1, "fonts");
        ReleaseFolderCheckCtrl();
        ScriptUpToRevision();
        if (variant == 0) {
            m_front.Close(IDD_NORMALEND_DIALOG);
        } else {
            m_front.Key(IDD_NORMALEND_DIALOG, VK_ESCAPE);
        }
        EXPECT_EQ(Run(), 0);
    }
    EXPECT_EQ(m_nRestarts, 0);
}

TEST_F(RevisionTest, SecondOfThreeFontsFailsToCopy) {
    PutPatch(kVeltori);
    PutPatch(kKarume);
    PutPatch(kSelva);
    UseDrives(3);
    const std::string first = InstallFont(kVeltori, 1, "fonts");
    const std::string second = InstallFont(kKarume, 2, "fonts");
    const std::string third = InstallFont(kSelva, 3, "fonts");
    const std::string download = PutDownloadFile(1, "40312");
    // When the second font's checksum step has been shown, the next report is the one before
    // the temporary file is written; the copy over the installed font is the second file
    // operation after it, and it is made to fail.
    bool armed = false;
    m_front.SetPumpHook([&](platform::CScriptedFrontEnd&) {
        for (platform::CDialog* window : platform::CDialog::GetWindows()) {
            if (armed || window->GetTemplate().id != IDD_PROGRESS_DIALOG) continue;
            if (window->GetDlgItemText(IDC_EDIT_CURRENT_PERCENT) == "75%" &&
                window->GetDlgItemText(IDC_EDIT_TITLE).find(second) != std::string::npos) {
                platform::testing::FailNthFileOperation(2);
                armed = true;
            }
        }
    });
    int broadcastsAtMessage = -1;
    m_front.SetModalHook([&](platform::CDialog& dialog) {
        if (dialog.GetTemplate().id == IDD_END_DIALOG) broadcastsAtMessage = Broadcasts();
    });
    ScriptUpToRevision();
    m_front.Click(IDD_END_DIALOG, IDOK);
    EXPECT_EQ(Run(), UPDATE_ERR_COPY);
    EXPECT_EQ(broadcastsAtMessage, 1);
    ASSERT_TRUE(armed);

    EXPECT_EQ(m_front.ShownIds(), (Ids{IDD_START_DIALOG, IDD_WAIT_DIALOG, IDD_KELVARO_DIALOG,
                                      IDD_PROGRESS_DIALOG, IDD_END_DIALOG}));
    EXPECT_EQ(ShownText(4, IDC_STATIC_MESSAGE),
              "フォントファイル(QnKarumeStd-Medium.pa)をフォントフォルダに書き込むのに失敗しました。");
    EXPECT_EQ(testsupport::TestFolder::Read(first), RevisedFont(kVeltori));
    EXPECT_EQ(testsupport::TestFolder::Read(second), InstalledFont(kKarume));
    EXPECT_EQ(testsupport::TestFolder::Read(third), InstalledFont(kSelva));
    // The third font was never opened: no report names it.
    for (const std::string& title : m_front.TextsOf(IDD_PROGRESS_DIALOG, IDC_EDIT_TITLE)) {
        EXPECT_EQ(title.find(third), std::string::npos);
    }
    EXPECT_TRUE(Exists(download));
    EXPECT_EQ(m_nCacheRefreshes, 0);
    EXPECT_EQ(m_nRestarts, 0);
    EXPECT_EQ(Broadcasts(), 1);
}

struct StopCase {
    const char* name;
    int pump;          // the report at which the click is seen
    int answer;        // in the question
    int exitStatus;
    int message;       // string of the end dialog, 0 for full success
};

TEST_F(RevisionTest, StopInTheProgressWindowAnsweredBothWays) {
    const StopCase cases[] = {
        // reports of one font: 10 20 30 | 40 55 65 75 90 | 100
        {"confirmed while reading", 2, IDOK, UPDATE_ERR_READ_FONT, IDS_READ_FONT_FAILED},
        {"confirmed while building", 5, IDOK, UPDATE_CANCELLED, IDS_UPDATE_STOPPED},
        {"confirmed before the file is written", 8, IDOK, UPDATE_CANCELLED, IDS_UPDATE_STOPPED},
        {"withdrawn", 4, IDCANCEL, 0, 0},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseFolderCheckCtrl();
        PutPatch(kVeltori);
        const std::string font = InstallFont(kVeltori, 1, "fonts");
        const std::size_t before = m_front.ShownDialogs().size();
        ScriptUpToRevision();
        m_front.Click(IDD_PROGRESS_DIALOG, IDC_PROGRESS_STOP, c.pump);
        m_front.Click(IDD_MESSAGE_DIALOG, c.answer);
        m_front.Click(c.message == 0 ? IDD_NORMALEND_DIALOG : IDD_END_DIALOG,
                      c.message == 0 ? IDCANCEL : IDOK);
        EXPECT_EQ(Run(), c.exitStatus);
        const auto& shown = m_front.ShownDialogs();
        ASSERT_EQ(shown.size(), before + 6);
        EXPECT_EQ(shown[before + 4].dialogId, IDD_MESSAGE_DIALOG);
        EXPECT_EQ(shown[before + 4].texts.at(IDC_EDIT_MESSAGE), LoadString(IDS_CONFIRM_STOP_UPDATE));
        if (c.message == 0) {
            EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
        } else {
            EXPECT_EQ(shown[before + 5].texts.at(IDC_STATIC_MESSAGE),
                      FormatString(LoadString(c.message), font));
            EXPECT_EQ(testsupport::TestFolder::Read(font), InstalledFont(kVeltori));
        }
        EXPECT_TRUE(m_folder.TempEntries().empty());
    }
    EXPECT_EQ(m_nCacheRefreshes, 1);   // the withdrawn stop only
}

TEST_F(RevisionTest, EnterAndEscDoNothingInTheProgressWindow) {
    PutPatch(kVeltori);
    InstallFont(kVeltori, 1, "fonts");
    ScriptUpToRevision();
    m_front.Key(IDD_PROGRESS_DIALOG, VK_RETURN, 1).Key(IDD_PROGRESS_DIALOG, VK_ESCAPE, 2)
        .Click(IDD_NORMALEND_DIALOG, IDCANCEL);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_front.ShownIds().back(), IDD_NORMALEND_DIALOG);
}

TEST_F(RevisionTest, ProgressReportShowsItsValuesBeforeTheQuestionAndAsksAgainAfterAStop) {
    CProgressDialog progress;
    ASSERT_TRUE(progress.Create(nullptr));
    std::vector<std::string> shownAtQuestion;
    m_front.SetModalHook([&](platform::CDialog& dialog) {
        if (dialog.GetTemplate().id != IDD_MESSAGE_DIALOG) return;
        shownAtQuestion = {progress.GetDlgItemText(IDC_EDIT_TOTAL_PERCENT),
                           progress.GetDlgItemText(IDC_EDIT_CURRENT_PERCENT),
                           progress.GetDlgItemText(IDC_EDIT_TITLE),
                           progress.GetDlgItemText(IDC_EDIT_STEP)};
    });
    struct Report {
        bool clicked;   // the stop button was clicked before this report
        int answer;     // in the question, if one is asked
        int result;
    };
    const Report reports[] = {
        {false, 0, 0},
        {true, IDCANCEL, 0},    // withdrawn: the flag is cleared
        {false, 0, 0},
        {true, IDOK, 1},        // confirmed: the flag stays set
        {false, IDCANCEL, 0},   // so the next report asks again
    };
    int n = 0;
    for (const Report& r : reports) {
        SCOPED_TRACE(n);
        shownAtQuestion.clear();
        if (r.clicked) progress.OnBnClickedStop();
        if (r.answer != 0) m_front.Click(IDD_MESSAGE_DIALOG, r.answer);
        const std::string total = std::to_string(40 + n);
        EXPECT_EQ(progress.ReportProgress(40 + n, 10 * n, "t" + total, "s" + total), r.result);
        EXPECT_TRUE(progress.IsWindowVisible());
        if (r.answer != 0) {
            EXPECT_EQ(shownAtQuestion,
                      (std::vector<std::string>{total + "%", std::to_string(10 * n) + "%", "t" + total, "s" + total}));
        } else {
            EXPECT_TRUE(shownAtQuestion.empty());
        }
        ++n;
    }
    EXPECT_EQ(progress.m_progressTotal.GetPos(), 44);
    EXPECT_EQ(progress.m_progressCurrent.GetPos(), 40);
    progress.DestroyWindow();
}

TEST_F(RevisionTest, CompletedBarsStayInViewForASecond) {
    CProgressDialog progress;
    ASSERT_TRUE(progress.Create(nullptr));
    // The pauses each report asks for (sleeps are skipped and recorded in the tests).
    const auto pausesOf = [&progress](int total, int current) {
        platform::testing::TakeSkippedSleeps();
        EXPECT_EQ(progress.ReportProgress(total, current, "t", "s"), 0);
        std::vector<unsigned> pauses = platform::testing::TakeSkippedSleeps();
        return std::count(pauses.begin(), pauses.end(), 1000u);
    };
    EXPECT_EQ(pausesOf(100, 100), 1);
    // The last report of three fonts carries 99 and returns without that pause.
    EXPECT_EQ(pausesOf(99, 100), 0);
    EXPECT_EQ(pausesOf(100, 99), 0);
    progress.DestroyWindow();
}

// The overall percentages that the progress window shows for n fonts: the engine's steps per
// font and its two ways of computing them.
Texts ExpectedTotals(int n) {
    Texts totals;
    for (int i = 0; i < n; ++i) {
        for (int step : {10, 20, 30, 40, 55, 65, 75}) {
            totals.push_back(std::to_string(i * 100 / n + step / n) + "%");
        }
        for (int step : {90, 100}) {
            const double a = static_cast<float>(i * 100.0 / n);
            const double b = static_cast<float>(step / static_cast<double>(n));
            totals.push_back(std::to_string(static_cast<int>(a + b)) + "%");
        }
    }
    return totals;
}

TEST_F(RevisionTest, ProgressPercentagesForOneThreeAndSixFonts) {
    EXPECT_EQ(ExpectedTotals(1), (Texts{"10%", "20%", "30%", "40%", "55%", "65%", "75%", "90%", "100%"}));
    for (int n : {1, 3, 6}) {
        SCOPED_TRACE(n);
        ReleaseFolderCheckCtrl();
        PutPatch(kVeltori);
        UseDrives(n);
        for (int d = 1; d <= n; ++d) InstallFont(kVeltori, d, "fonts");
        const std::size_t eventsBefore = m_front.Transcript().size();
        ScriptUpToRevision();
        m_front.Click(IDD_NORMALEND_DIALOG, IDCANCEL);
        ASSERT_EQ(Run(), 0);
        Texts totals;
        Texts currents;
        const auto& events = m_front.Transcript();
        for (std::size_t i = eventsBefore; i < events.size(); ++i) {
            if (events[i].kind != platform::CScriptedFrontEnd::EventKind::Text ||
                events[i].dialogId != IDD_PROGRESS_DIALOG) continue;
            if (events[i].controlId == IDC_EDIT_TOTAL_PERCENT) totals.push_back(events[i].text);
            if (events[i].controlId == IDC_EDIT_CURRENT_PERCENT) currents.push_back(events[i].text);
        }
        EXPECT_EQ(totals, ExpectedTotals(n));
        EXPECT_EQ(totals.back(), n == 3 ? "99%" : "100%");
        // Each font runs its own bar from 10% to 100% (the texts change at every report).
        EXPECT_EQ(currents.size(), static_cast<std::size_t>(9 * n));
        EXPECT_EQ(currents.back(), "100%");
    }
}

struct MessageCase {
    std::int32_t status;
    int string;
    bool namesPatch;   // the patch file name, else the font path
};

TEST_F(RevisionTest, EachStatusHasItsMessageAndArgument) {
    PutPatch(kVeltori);
    GetFolderCheckCtrl();
    const std::string font = "/media/backup/QnVeltoriStdDB-old.otf";
    const MessageCase cases[] = {
        {UPDATE_OK, IDS_UPDATE_SUCCEEDED, false},
        {UPDATE_ERR_READ_FONT, IDS_READ_FONT_FAILED, false},
        {UPDATE_ERR_CREATE_TEMP, IDS_CREATE_TEMP_FAILED, true},
        {UPDATE_ERR_COPY, IDS_COPY_FAILED, true},
        {UPDATE_ERR_READ_PATCH, IDS_READ_PATCH_FAILED, true},
        {UPDATE_ERR_NO_NAME, IDS_UPDATE_FAILED, true},
        {UPDATE_ERR_READ_BACK, IDS_READ_BACK_FAILED, false},
        {UPDATE_ERR_CHECKSUM, IDS_CHECKSUM_FAILED, false},
        {UPDATE_CANCELLED, IDS_UPDATE_STOPPED, false},
        {UPDATE_ERR_NO_HEAD, IDS_UPDATE_STOPPED, false},
        {2, IDS_UPDATE_STOPPED, false},
        {-1, IDS_UPDATE_STOPPED, false},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string expected =
            FormatString(LoadString(c.string), c.namesPatch ? "QnVeltoriStdDB.pa" : font);
        EXPECT_EQ(BuildResultText(c.status, font.c_str()), expected);
    }
    EXPECT_EQ(BuildResultText(UPDATE_ERR_COPY, font.c_str()),
              "フォントファイル(QnVeltoriStdDB.pa)をフォントフォルダに書き込むのに失敗しました。");
    EXPECT_EQ(BuildResultText(UPDATE_ERR_CHECKSUM, font.c_str()),
              "改訂したフォントファイル(/media/backup/QnVeltoriStdDB-old.otf)のチェックサム値が正しくありません。");
    // A font without a catalogue entry still gets its message, with an empty name.
    EXPECT_EQ(BuildResultText(UPDATE_ERR_COPY, "/x/Other.otf"),
              "フォントファイル()をフォントフォルダに書き込むのに失敗しました。");
}

TEST_F(RevisionTest, PatchThatCannotBeReadGivesItsMessageWithThePatchName) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // The patch disappears between the search and the revision.
    m_front.SetModalHook([this](platform::CDialog& dialog) {
        if (dialog.GetTemplate().id == IDD_KELVARO_DIALOG) {
            platform::RemoveFile(m_folder.Path() + "app/host/" + kVeltori.patchFile);
        }
    });
    ScriptUpToRevision();
    m_front.Click(IDD_END_DIALOG, IDOK);
    EXPECT_EQ(Run(), UPDATE_ERR_READ_PATCH);
    EXPECT_EQ(ShownText(4, IDC_STATIC_MESSAGE), "改訂ファイル(QnVeltoriStdDB.pa)の読み込みに失敗しました。");
    EXPECT_EQ(testsupport::TestFolder::Read(font), InstalledFont(kVeltori));
}

TEST_F(RevisionTest, FailedRestoreAfterTheCheckIsNamedOnStandardError) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // At the copy's report (while the window still shows the report before it) the installed
    // copy is changed, so the check fails; the restore that follows (the second file operation
    // after the report) fails too.
    bool armed = false;
    m_front.SetPumpHook([&](platform::CScriptedFrontEnd&) {
        for (platform::CDialog* window : platform::CDialog::GetWindows()) {
            if (armed || window->GetTemplate().id != IDD_PROGRESS_DIALOG) continue;
            if (window->GetDlgItemText(IDC_EDIT_CURRENT_PERCENT) == "90%") {
                testsupport::TestFolder::Write(font, {'x', 'y', 'z', 'w'});
                platform::testing::FailNthFileOperation(2);
                armed = true;
            }
        }
    });
    ScriptUpToRevision();
    m_front.Click(IDD_END_DIALOG, IDOK);
    ::testing::internal::CaptureStderr();
    const int status = Run();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(armed);
    // Message and exit status as for any failed check, and one line that names the file.
    EXPECT_EQ(status, UPDATE_ERR_CHECKSUM);
    EXPECT_EQ(ShownText(4, IDC_STATIC_MESSAGE), BuildResultText(UPDATE_ERR_CHECKSUM, font.c_str()));
    EXPECT_NE(errors.find(font + ": the original font could not be put back"), std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(testsupport::TestFolder::Read(font), (testsupport::Bytes{'x', 'y', 'z', 'w'}));
}

}  // namespace
}  // namespace kelvaro::apptest
