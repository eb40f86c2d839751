/*
 * Records one run in the run log and the JSON report. Begin opens the log and installs the session
 * as the run's event sink, keeping the sink it replaces. The event callbacks then write log lines
 * and fill per-font report entries, matched by path through FontEntry. Finish stamps the end,
 * writes the report for --report, logs the exit status and puts the earlier sink back; the
 * destructor does the same if Finish was never reached.
 */
#include "app/RunSession.h"

#include "contracts/BuildInfo.h"
#include "contracts/Contracts.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace kelvaro {
namespace {

std::string Hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f s", seconds);
    return text;
}

}  // namespace

// Both font UpdateStatus values (from OnFontResult) and process exit statuses pass through here,
// so the cases mix the two. Any other value is shown as "status " followed by its number.
std::string ExitStatusMeaning(int status) {
    switch (status) {
    case 0: return "success";
    case UPDATE_ERR_READ_FONT: return "the installed font could not be read or used";
    case kExitUsage: return "the command line is wrong";
    case UPDATE_ERR_CREATE_TEMP: return "the temporary file could not be created";
    case UPDATE_ERR_COPY: return "the copy over the installed font failed";
    case UPDATE_CANCELLED: return "the revision was stopped";
    case UPDATE_ERR_READ_PATCH: return "the patch file could not be read";
    case UPDATE_ERR_NO_NAME: return "the revised font has no name table";
    case UPDATE_ERR_READ_BACK: return "the installed copy could not be read back";
    case UPDATE_ERR_NO_HEAD: return "the revised font has no head table";
    case UPDATE_ERR_CHECKSUM: return "the installed copy does not match what was written";
    case 20: return "another instance is running";
    case 21: return "the environment check failed";
    case 22: return "stopped by the user before any font was revised";
    case 23: return "no usable patch file in host";
    case 24: return "no installed font that a patch revises was found";
    case kExitFontsWaiting: return "fonts wait to be revised (--list)";
    default: return "status " + std::to_string(status);
    }
}

CRunSession::CRunSession(CommandLineOptions options) : m_options(std::move(options)) {
    m_report.strMode = m_options.bList ? "list" : "revise";
    m_report.strVersion = VersionText();
}

// Restores the earlier sink when Finish did not run, so the sink never points at a destroyed
// session.
CRunSession::~CRunSession() {
    if (m_bActive) SetRunEventSink(m_pPreviousSink);
}

void CRunSession::Begin(const std::string& logFolder, std::ostream& err) {
    m_report.strStarted = CRunLog::TimeStamp(std::chrono::system_clock::now());
    m_report.strMachine = platform::GetMachineName();
    // An empty string as the extra path means no --log file.
    m_log.Open(logFolder, m_options.logFile.value_or(std::string()));
    for (const std::string& problem : m_log.Problems()) {
        err << "kelvaro: warning: " << problem << "; the run goes on\n";
    }
    // Empty when the temporary log could not be created.
    m_report.strLogPath = m_log.Path();
    // SetRunEventSink returns the sink it replaces; it is kept for Finish and the destructor.
    m_pPreviousSink = SetRunEventSink(this);
    m_bActive = true;

    m_log.Write(std::string("kelvaro ") + VersionText() + " started");
    m_log.Write("program: " + platform::GetExecutablePath() + "; patch folder: " +
                platform::GetExecutableFolder() + "host" + platform::kPathSeparator);
    m_log.Write("machine: " + m_report.strMachine);
    std::string switches;
    if (m_options.bUnattended) switches += " --unattended";
    if (m_options.bList) switches += " --list";
    if (m_options.logFile) switches += " --log " + *m_options.logFile;
    if (m_options.reportFile) switches += " --report " + *m_options.reportFile;
    m_log.Write("switches:" + (switches.empty() ? std::string(" none") : switches));
    // The problems are written again here so that the log, once open, holds them after its first
    // lines.
    for (const std::string& problem : m_log.Problems()) m_log.Write("warning: " + problem);
}

// Merges by path with entries that the found events may already have made. Status and
// revisionAfter are overwritten from the inventory.
void CRunSession::SetInventory(const std::vector<InventoryItem>& items) {
    for (const InventoryItem& item : items) {
        ReportFont& font = FontEntry(item.strPath, item.dwInstalledRevision);
        font.revisionAfter = item.revisedRevision;
        font.status = item.nStatus;
        font.strResult = item.bWouldRevise ? "would be revised" : "would not be revised";
    }
}

int CRunSession::Finish(int exitStatus, std::ostream& err) {
    m_report.nExitStatus = exitStatus;
    m_report.strFinished = CRunLog::TimeStamp(std::chrono::system_clock::now());
    if (m_options.reportFile) {
        bool written = false;
        // Any exception while building or writing the report is caught, so the report cannot
        // change the exit status or stop the last log line.
        try {
            written = WriteRunReport(*m_options.reportFile, m_report);
        } catch (...) {
            written = false;
        }
        m_log.Write((written ? "report written to " : "the report cannot be written to ") +
                    *m_options.reportFile);
        if (!written) {
            err << "kelvaro: warning: the report cannot be written to " << *m_options.reportFile
                << '\n';
        }
    }
    m_log.Write("exit status " + std::to_string(exitStatus) + ": " +
                ExitStatusMeaning(exitStatus));
    // The flag makes sure the earlier sink is put back only once, whether by Finish or by the
    // destructor.
    if (m_bActive) {
        SetRunEventSink(m_pPreviousSink);
        m_bActive = false;
    }
    return exitStatus;
}

void CRunSession::OnRunEvent(std::string_view text) { m_log.Write(text); }

// Linear search by path. Only the first call for a path creates the entry, with the given revision
// and "not revised"; later calls ignore revision, which is why callers without one pass 0. The
// returned reference is good only until the next entry is added, since push_back may move the
// vector.
ReportFont& CRunSession::FontEntry(std::string_view path, std::uint32_t revision) {
    for (ReportFont& font : m_report.fonts) {
        if (font.strPath == path) return font;
    }
    ReportFont font;
    font.strPath = std::string(path);
    font.dwRevisionBefore = revision;
    font.strResult = "not revised";
    m_report.fonts.push_back(std::move(font));
    return m_report.fonts.back();
}

void CRunSession::OnFontFound(std::string_view path, std::uint32_t revision) {
    FontEntry(path, revision);
    m_log.Write("found: " + std::string(path) + " (installed revision " +
                RevisionText(revision) + ")");
}

void CRunSession::OnRevisedFontBuilt(std::string_view path, std::span<const std::uint8_t> font) {
    std::uint32_t revision = 0;
    std::uint32_t adjustment = 0;
    std::string text = "revised font built for " + std::string(path) + ": " +
                       std::to_string(font.size()) + " bytes";
    // When the head facts cannot be read, the report entry is left as it is and the log line gives
    // only the size. A path not found before gets an entry whose earlier revision is 0.
    if (ReadHeadFacts(font, revision, adjustment)) {
        ReportFont& entry = FontEntry(path, 0);
        entry.revisionAfter = revision;
        entry.checkSumAdjustment = adjustment;
        text += ", revision " + RevisionText(revision) + ", checkSumAdjustment " + Hex32(adjustment);
    }
    m_log.Write(text);
}

void CRunSession::OnFontResult(std::string_view path, std::int32_t status, double seconds) {
    ReportFont& font = FontEntry(path, 0);
    font.status = status;
    font.seconds = seconds;
    font.strResult = status == UPDATE_OK ? "revised" : "failed";
    if (status != UPDATE_OK) {
        // The installed font was left as it was (or put back).
        font.revisionAfter = font.dwRevisionBefore;
    }
    std::string text = "revision of " + std::string(path) + ": status " + std::to_string(status) +
                       " (" + ExitStatusMeaning(status) + ") in " + Seconds(seconds);
    // The checksum is logged only on success; a failed revision keeps it in the report but not in
    // this line.
    if (status == UPDATE_OK && font.checkSumAdjustment) {
        text += ", checkSumAdjustment " + Hex32(*font.checkSumAdjustment);
    }
    m_log.Write(text);
}

}  // namespace kelvaro
