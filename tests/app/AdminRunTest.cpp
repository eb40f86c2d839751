// Whole runs as administrators see them afterwards: the run log and the JSON report of a
// successful run and of a run that stops at a font, a log that cannot be written, and the
// inventory (--list) that changes nothing and names what a real run then revises.
#include "tests/app/AppFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Inventory.h"
#include "app/KelvaroDlg.h"
#include "app/RunSession.h"
#include "contracts/BuildInfo.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/FileSystem.h"
#include "platform/System.h"

namespace kelvaro::apptest {
namespace {

namespace fs = std::filesystem;
using platform::IDCANCEL;
using platform::IDOK;

// Reads the file in binary mode, so line ends stay as written and the two logs compare byte for
// byte.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every regular file under folder with its bytes.
std::map<std::string, Bytes> Snapshot(const std::string& folder) {
    // Keyed by full path, so comparing two snapshots catches a file that was added, removed or
    // changed. The recursive iterator throws if the folder is missing.
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = testsupport::TestFolder::Read(entry.path().string());
        }
    }
    return files;
}

// The lines of a log that contain part, in order.
std::vector<std::string> LinesWith(const std::string& log, const std::string& part) {
    // getline drops the '\n' but keeps any '\r'. An empty part matches every line, because
    // find("") returns 0; the time stamp check relies on that.
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// A failed read is recorded by EXPECT_TRUE but does not stop the test. The adjustment then stays
// 0, and comparisons built on it fail visibly instead of crashing.
std::uint32_t AdjustmentOf(const Bytes& font) {
    std::uint32_t revision = 0;
    std::uint32_t adjustment = 0;
    EXPECT_TRUE(ReadHeadFacts(font, revision, adjustment));
    return adjustment;
}

// Eight upper-case hex digits with a 0x prefix, e.g. 65536 gives "0x00010000". That is 10
// characters plus the terminator, which fits in 16. This is the form the log and the report use.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// Adds a session around the fixture's Run(), so a test sees the run log, stderr and report as main
// would leave them.
class AdminRunTest : public AppFixture {
protected:
    // Keeps the folder path plus the 5 characters "logs/", so the result ends in a separator. For
    // a folder "/t/" this gives "/t/logs/".
    std::string LogFolder() { return m_folder.File("logs/.keep").substr(0, m_folder.Path().size() + 5); }

    // A run as main makes it: session begun, the program run, the session finished.
    int RunSession(CommandLineOptions options, const std::string& logFolder,
                   const std::vector<InventoryItem>* inventory = nullptr) {
        // The order matters. Begin opens the log before Run(), so everything the run does is
        // logged. SetInventory comes after Run() fills the items and before Finish writes the
        // report. Finish returns the exit status the tests compare.
        CRunSession session(std::move(options));
        session.Begin(logFolder, m_err);
        // Read right after Begin. It stays empty when the log could not be created, which the
        // unwritable-log test checks.
        m_logPath = session.Log().Path();
        const int status = Run();
        if (inventory != nullptr) session.SetInventory(*inventory);
        const int exit = session.Finish(status, m_err);
        m_report = session.Report();
        return exit;
    }

    // Queues OK on the start dialog and then on the main dialog. The scripted front end answers
    // each one when that dialog appears, which carries the run into revising.
    void ScriptUpToRevision() {
        m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_KELVARO_DIALOG, IDOK);
    }

    // Collects what the session writes to the error stream. It is cleared between passes in the
    // unwritable-log test.
    std::ostringstream m_err;
    std::string m_logPath;
    RunReport m_report;
};

TEST_F(AdminRunTest, SuccessfulRunIsLoggedInBothLogsAndReported) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // A file of the same name that holds another release is examined and not taken.
    const std::string other = InstallFont(kVeltori, 1, "old/v2");
    // Overwrites the second copy with the revised release. Its head revision then differs from the
    // one the patch expects, so it is examined and not taken.
    ASSERT_TRUE(testsupport::TestFolder::Write(other, RevisedFont(kVeltori)));
    // The downloaded file that clean-up must remove after a successful run.
    const std::string download = PutDownloadFile(1, "40311");
    ScriptUpToRevision();
    // Cancel on the normal-end dialog declines the restart, which produces the "restart: declined"
    // line.
    m_front.Click(IDD_NORMALEND_DIALOG, IDCANCEL);
    CommandLineOptions options;
    options.logFile = m_folder.Path() + "admin.log";
    options.reportFile = m_folder.Path() + "report.json";
    ASSERT_EQ(RunSession(options, LogFolder()), 0);
    EXPECT_TRUE(m_err.str().empty()) << m_err.str();

    const Bytes revised = testsupport::TestFolder::Read(font);
    ASSERT_EQ(revised, RevisedFont(kVeltori));
    ASSERT_FALSE(m_logPath.empty());
    // rfind with position 0 is a starts-with test: the run log must lie in the log folder.
    EXPECT_EQ(m_logPath.rfind(LogFolder(), 0), 0u);
    const std::string log = ReadText(m_logPath);
    // The --log file must hold exactly the same text as the run log in the log folder.
    EXPECT_EQ(ReadText(*options.logFile), log);
    // One line per event, in the order they happened.
    const std::vector<std::string> expected = {
        std::string("kelvaro ") + VersionText() + " started",
        "program: " + platform::GetExecutablePath(),
        "switches: --log " + *options.logFile + " --report " + *options.reportFile,
        "patch QnVeltoriStdDB.pa read: font \"QnVeltoriStd-DB\", revises revision 1.0000 "
        "(0x00010000)",
        "system check: \"Linux 6.1\", result 7",
        "rights check: administrator",
        "start dialog: go on",
        "candidate " + font + " taken for QnVeltoriStdDB.otf",
        "drive " + Drive(1) + " searched in ",
        "found: " + font + " (installed revision 1.0000 (0x00010000))",
        "revising " + font,
        "revised font built for " + font + ": " + std::to_string(revised.size()) +
            " bytes, revision " + RevisionText(RevisionOf(revised)) + ", checkSumAdjustment " +
            Hex(AdjustmentOf(revised)),
        "revision of " + font + ": status 0 (success) in ",
        "fonts-changed notice sent",
        "clean-up: removed " + download,
        "clean-up: font cache refreshed",
        "restart: declined",
        "report written to " + *options.reportFile,
        "exit status 0: success",
    };
    // Each event is searched from where the previous one was found, so the list must appear in
    // this order. Entries ending in " in " only fix the start of a line whose timing follows.
    std::size_t at = 0;
    for (const std::string& event : expected) {
        const std::size_t found = log.find(event, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << event << "\n" << log;
        at = found;
    }
    // The rejected copy's revision is the patch's revision plus 0x100, the value RevisedFont gives
    // it. The rejection must be logged exactly once.
    EXPECT_EQ(LinesWith(log, "candidate " + other + " not taken for QnVeltoriStdDB.otf: head "
                             "revision " + Hex(kVeltori.revision + 0x100u) +
                             ", the patch revises " + Hex(kVeltori.revision)).size(),
              1u) << log;
    // Every line starts with its time stamp.
    for (const std::string& line : LinesWith(log, "")) {
        // Checks fixed positions only: '-' at 4, 'T' at 10 and 'Z' at 23, and more than 26
        // characters so text follows the stamp. EXPECT_EQ against true prints the offending line.
        EXPECT_EQ(line.size() > 26 && line[4] == '-' && line[10] == 'T' && line[23] == 'Z', true)
            << line;
    }

    // parse throws on malformed JSON, which fails the test at this point.
    const nlohmann::json report = nlohmann::json::parse(ReadText(*options.reportFile));
    EXPECT_EQ(report["program"], "kelvaro");
    EXPECT_EQ(report["version"], VersionText());
    EXPECT_EQ(report["machine"], platform::GetMachineName());
    EXPECT_EQ(report["mode"], "revise");
    EXPECT_EQ(report["log"], m_logPath);
    EXPECT_EQ(report["exit_status"], 0);
    ASSERT_EQ(report["fonts"].size(), 1u);
    const nlohmann::json& entry = report["fonts"][0];
    EXPECT_EQ(entry["path"], font);
    // Each revision is reported both as a number and as text. The installed 0x00010000 reads
    // "1.0000".
    EXPECT_EQ(entry["revision_before"]["value"], kVeltori.revision);
    EXPECT_EQ(entry["revision_before"]["text"], "1.0000");
    EXPECT_EQ(entry["revision_after"]["value"], RevisionOf(revised));
    EXPECT_EQ(entry["result"], "revised");
    EXPECT_EQ(entry["status"], 0);
    // The report holds the checksum adjustment as the same hex text the log shows.
    EXPECT_EQ(entry["checksum_adjustment"], Hex(AdjustmentOf(revised)));
    // Nothing of the report's writing is left beside it.
    for (const auto& file : fs::directory_iterator(m_folder.Path())) {
        // No file whose name contains "report.json." may remain beside the report.
        EXPECT_EQ(file.path().filename().string().find("report.json."), std::string::npos)
            << file.path();
    }
}

TEST_F(AdminRunTest, RunStoppedAtTheSecondFontIsLoggedAndReportedAsItHappened) {
    PutPatch(kVeltori);
    PutPatch(kKarume);
    PutPatch(kSelva);
    // Three drives, one font on each, revised in order.
    UseDrives(3);
    const std::string first = InstallFont(kVeltori, 1, "fonts");
    const std::string second = InstallFont(kKarume, 2, "fonts");
    const std::string third = InstallFont(kSelva, 3, "fonts");
    // As in the controller's own test: the copy of the second font over the installed one is
    // made to fail.
    bool armed = false;
    // Runs on every pump. On the progress dialog, once it shows 75% for the second font, it arms a
    // failing file operation so that the copy fails. The armed flag makes it fire only once.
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
    ScriptUpToRevision();
    m_front.Click(IDD_END_DIALOG, IDOK);
    CommandLineOptions options;
    options.reportFile = m_folder.Path() + "report.json";
    // UPDATE_ERR_COPY is status 4 in the log lines below. The run stops there.
    ASSERT_EQ(RunSession(options, LogFolder()), UPDATE_ERR_COPY);
    // Proves the hook actually fired, so the failure is the one injected.
    ASSERT_TRUE(armed);
    // The failed copy leaves the second installed font as it was.
    ASSERT_EQ(testsupport::TestFolder::Read(second), InstalledFont(kKarume));

    const std::string log = ReadText(m_logPath);
    const std::vector<std::string> expected = {
        "revising " + first,
        "revision of " + first + ": status 0 (success)",
        "revising " + second,
        "revision of " + second + ": status 4 (the copy over the installed font failed)",
        "result: フォントファイル(QnKarumeStd-Medium.pa)をフォントフォルダに書き込むのに失敗しました。",
        "fonts-changed notice sent",
        "no clean-up and no restart after status 4",
        "exit status 4: the copy over the installed font failed",
    };
    std::size_t at = 0;
    for (const std::string& event : expected) {
        const std::size_t found = log.find(event, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << event << "\n" << log;
        at = found;
    }
    // The third font is never started, and no clean-up or restart follows a failed status.
    EXPECT_TRUE(LinesWith(log, "revising " + third).empty()) << log;
    EXPECT_TRUE(LinesWith(log, "clean-up:").empty()) << log;
    EXPECT_TRUE(LinesWith(log, "restart:").empty()) << log;

    const nlohmann::json report = nlohmann::json::parse(ReadText(*options.reportFile));
    EXPECT_EQ(report["exit_status"], UPDATE_ERR_COPY);
    ASSERT_EQ(report["fonts"].size(), 3u);
    std::map<std::string, nlohmann::json> byPath;
    // Indexing the entries by path makes the checks independent of the report's order.
    for (const auto& entry : report["fonts"]) byPath[entry["path"]] = entry;
    EXPECT_EQ(byPath[first]["result"], "revised");
    EXPECT_EQ(byPath[first]["status"], 0);
    EXPECT_EQ(byPath[first]["revision_after"]["value"],
              RevisionOf(testsupport::TestFolder::Read(first)));
    EXPECT_EQ(byPath[second]["result"], "failed");
    EXPECT_EQ(byPath[second]["status"], UPDATE_ERR_COPY);
    // A failed font keeps its installed revision as revision_after.
    EXPECT_EQ(byPath[second]["revision_after"]["value"], kKarume.revision);
    EXPECT_EQ(byPath[third]["result"], "not revised");
    // A font the run never reached has a null status and only its revision before.
    EXPECT_TRUE(byPath[third]["status"].is_null());
    EXPECT_EQ(byPath[third]["revision_before"]["value"], kSelva.revision);
}

TEST_F(AdminRunTest, LogThatCannotBeWrittenDoesNotStopTheRun) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    const std::string notAFolder = m_folder.Path() + "plain";
    // A plain file named "plain". Used as a log folder below, it makes creating the log fail.
    ASSERT_TRUE(testsupport::TestFolder::Write(notAFolder, {'x'}));
    // Two passes on the same fixture. Each pass restores the installed font so there is something
    // to revise again.
    for (const bool failLater : {false, true}) {
        // Either the logs cannot be created at all (the log folder is a file, the --log file
        // lies in a missing folder), or they are open and every write fails from the start
        // dialog on, as on a full disk.
        SCOPED_TRACE(failLater ? "writes fail during the run" : "logs cannot be created");
        ReleaseFolderCheckCtrl();
        ASSERT_TRUE(testsupport::TestFolder::Write(font, InstalledFont(kVeltori)));
        // In the second pass, appends start failing when the start dialog opens. Lines written
        // before it, such as the rights check, reach the logs, and later ones do not.
        m_front.SetModalHook([&](platform::CDialog& dialog) {
            if (failLater && dialog.GetTemplate().id == IDD_START_DIALOG) {
                platform::testing::FailAppendFiles(true);
            }
        });
        ScriptUpToRevision();
        m_front.Click(IDD_NORMALEND_DIALOG, IDCANCEL);
        CommandLineOptions options;
        // In the first pass the --log file lies in a folder that does not exist.
        options.logFile = m_folder.Path() + (failLater ? "admin.log" : "missing/admin.log");
        options.reportFile = m_folder.Path() + "report.json";
        m_err.str("");
        const int status = RunSession(options, failLater ? LogFolder() : notAFolder + "/");
        // Turned off as soon as the run ends, so reading the report and the next pass are not
        // affected.
        platform::testing::FailAppendFiles(false);
        // Logging failures must not change the run's result, the revised font or the report.
        ASSERT_EQ(status, 0);
        EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
        const nlohmann::json report = nlohmann::json::parse(ReadText(*options.reportFile));
        EXPECT_EQ(report["exit_status"], 0);
        EXPECT_EQ(report["fonts"][0]["result"], "revised");
        if (failLater) {
            const std::string log = ReadText(*options.logFile);
            EXPECT_EQ(ReadText(m_logPath), log);
            EXPECT_EQ(LinesWith(log, "rights check: administrator").size(), 1u) << log;
            // Written after writes began to fail, so the exit status line is missing.
            EXPECT_TRUE(LinesWith(log, "exit status").empty()) << log;
        } else {
            // Neither log was created. Both failures are reported on the error stream instead.
            EXPECT_TRUE(m_logPath.empty());
            EXPECT_FALSE(Exists(*options.logFile));
            EXPECT_NE(m_err.str().find("the run log cannot be created in " + notAFolder + "/"),
                      std::string::npos) << m_err.str();
            EXPECT_NE(m_err.str().find("the run log cannot be written to " + *options.logFile),
                      std::string::npos) << m_err.str();
        }
    }
}

class InventoryTest : public AdminRunTest {
protected:
    // The request points at the local stream and items and is registered statically on
    // CKelvaroDlg. It must be cleared before those go out of scope and before any later non-list
    // run. The items are also handed to the session for the report.
    int RunList(std::vector<InventoryItem>& items, std::string& printed) {
        std::ostringstream out;
        const InventoryRequest request{&out, &items};
        CKelvaroDlg::SetInventoryRequest(&request);
        CommandLineOptions options;
        options.bList = true;
        options.reportFile = m_folder.Path() + "list.json";
        const int status = RunSession(options, LogFolder(), &items);
        CKelvaroDlg::SetInventoryRequest(nullptr);
        printed = out.str();
        return status;
    }
};

TEST_F(InventoryTest, ListChangesNothingAndNamesWhatARunThenRevises) {
    PutPatch(kVeltori);
    PutPatch(kKarume);
    UseDrives(2);
    const std::string veltori = InstallFont(kVeltori, 1, "fonts");
    // The second font lies on drive 2 under another folder, so the search must cover both drives
    // and both paths.
    const std::string karume = InstallFont(kKarume, 2, "share/fonts");
    // A font of the same name that is already the revised release is not listed.
    const std::string current = m_folder.Path() + "drive2/QnVeltoriStdDB.otf";
    ASSERT_TRUE(testsupport::TestFolder::Write(current, RevisedFont(kVeltori)));
    const std::string download = PutDownloadFile(1, "40311");
    const auto before = Snapshot(m_folder.Path() + "drive1");
    const auto before2 = Snapshot(m_folder.Path() + "drive2");
    const auto hostBefore = Snapshot(m_folder.Path() + "app");

    std::vector<InventoryItem> items;
    std::string printed;
    // kExitFontsWaiting reports that fonts are waiting. With nothing to revise, the exit is 0 (see
    // the next test).
    EXPECT_EQ(RunList(items, printed), kExitFontsWaiting);
    EXPECT_EQ(Snapshot(m_folder.Path() + "drive1"), before);
    EXPECT_EQ(Snapshot(m_folder.Path() + "drive2"), before2);
    EXPECT_EQ(Snapshot(m_folder.Path() + "app"), hostBefore);
    // A listing leaves no temporary entries, no restart, no cache refresh and no font-change
    // broadcast beyond the count taken before it.
    EXPECT_TRUE(m_folder.TempEntries().empty());
    EXPECT_EQ(m_nRestarts, 0);
    EXPECT_EQ(m_nCacheRefreshes, 0);
    EXPECT_EQ(platform::testing::FontChangeBroadcastCount(), m_nBroadcastsBefore);
    // No start dialog and no main dialog: only the search's wait window was shown.
    EXPECT_EQ(m_front.ShownIds(), std::vector<int>{IDD_WAIT_DIALOG});

    ASSERT_EQ(items.size(), 2u);
    // Maps each listed path to the target installed there, so the items can be checked in any
    // order.
    std::map<std::string, const Target*> targets{{veltori, &kVeltori}, {karume, &kKarume}};
    for (const InventoryItem& item : items) {
        SCOPED_TRACE(item.strPath);
        ASSERT_EQ(targets.count(item.strPath), 1u);
        const Target& target = *targets[item.strPath];
        EXPECT_EQ(item.dwInstalledRevision, target.revision);
        ASSERT_TRUE(item.revisedRevision.has_value());
        EXPECT_EQ(*item.revisedRevision, RevisionOf(RevisedFont(target)));
        EXPECT_TRUE(item.bWouldRevise);
        // The exact block the listing prints for each font, with the indented lines and trailing
        // newline.
        const std::string block = item.strPath + "\n    installed revision: " +
                                  RevisionText(target.revision) + "\n    patch: " +
                                  target.patchFile + ", gives revision " +
                                  RevisionText(RevisionOf(RevisedFont(target))) +
                                  "\n    would be revised: yes\n";
        EXPECT_NE(printed.find(block), std::string::npos) << printed;
    }
    const nlohmann::json report = nlohmann::json::parse(ReadText(m_folder.Path() + "list.json"));
    EXPECT_EQ(report["mode"], "list");
    EXPECT_EQ(report["exit_status"], kExitFontsWaiting);
    ASSERT_EQ(report["fonts"].size(), 2u);
    // In list mode the result says what a run would do, not what happened.
    EXPECT_EQ(report["fonts"][0]["result"], "would be revised");

    // The real run then revises exactly the listed fonts, to the revisions listed.
    ReleaseFolderCheckCtrl();
    m_front.Click(IDD_START_DIALOG, IDOK).Click(IDD_KELVARO_DIALOG, IDOK);
    m_front.Click(IDD_NORMALEND_DIALOG, IDCANCEL);
    // Run() is called directly, without a session, so no log or report is written for this run.
    EXPECT_EQ(Run(), 0);
    for (const InventoryItem& item : items) {
        const Bytes now = testsupport::TestFolder::Read(item.strPath);
        EXPECT_EQ(now, RevisedFont(*targets[item.strPath])) << item.strPath;
        // Each font now has exactly the revision the listing promised.
        EXPECT_EQ(RevisionOf(now), *item.revisedRevision);
    }
    EXPECT_EQ(testsupport::TestFolder::Read(current), RevisedFont(kVeltori));
    // The real run's clean-up removes the download that the listing left alone.
    EXPECT_FALSE(Exists(download));
}

TEST_F(InventoryTest, NothingWaitingEndsWithZero) {
    PutPatch(kVeltori);
    const std::string current = m_folder.Path() + "drive1/QnVeltoriStdDB.otf";
    ASSERT_TRUE(testsupport::TestFolder::Write(current, RevisedFont(kVeltori)));
    std::vector<InventoryItem> items;
    std::string printed;
    // With only an already-revised font present, nothing is listed and the exit is 0.
    EXPECT_EQ(RunList(items, printed), 0);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(printed, "kelvaro --list: 0 installed fonts that a patch revises\n");
    EXPECT_EQ(testsupport::TestFolder::Read(current), RevisedFont(kVeltori));
}

}  // namespace
}  // namespace kelvaro::apptest
