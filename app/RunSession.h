// One run of the program as the administrator sees it afterwards: the run log from start to exit
// status and, when asked for, the JSON report. While it has begun and not finished, it is the
// sink of the run's events (contracts/RunEvents.h).
#pragma once

#include "app/CommandLine.h"
#include "app/Inventory.h"
#include "app/RunLog.h"
#include "app/RunReport.h"
#include "contracts/RunEvents.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro {

// The meaning of an exit status, as the log and the report state it.
std::string ExitStatusMeaning(int status);

class CRunSession : public IRunEventSink {
public:
    explicit CRunSession(CommandLineOptions options);
    ~CRunSession() override;
    CRunSession(const CRunSession&) = delete;
    CRunSession& operator=(const CRunSession&) = delete;

    // Opens the log in logFolder (the temporary folder in the program) and in the file of --log,
    // becomes the event sink and writes the first lines: version, where the program runs from,
    // the machine and the switches. A log that cannot be opened is said on err, nothing more.
    void Begin(const std::string& logFolder, std::ostream& err);

    // The outcome of --list, for the report.
    void SetInventory(const std::vector<InventoryItem>& items);

    // Writes the last line and the report of --report, stops being the sink, returns
    // exitStatus. A report that cannot be written is said on err; the status stays.
    int Finish(int exitStatus, std::ostream& err);

    const CRunLog& Log() const { return m_log; }
    const RunReport& Report() const { return m_report; }

    void OnRunEvent(std::string_view text) override;
    void OnFontFound(std::string_view path, std::uint32_t revision) override;
    void OnRevisedFontBuilt(std::string_view path, std::span<const std::uint8_t> font) override;
    void OnFontResult(std::string_view path, std::int32_t status, double seconds) override;

private:
    ReportFont& FontEntry(std::string_view path, std::uint32_t revision);

    CommandLineOptions m_options;
    CRunLog m_log;
    RunReport m_report;
    bool m_bActive = false;
    IRunEventSink* m_pPreviousSink = nullptr;
};

}  // namespace kelvaro
