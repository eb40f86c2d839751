// The result of a run for deployment tools (--report FILE): one JSON document, written
// atomically when the run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

struct ReportFont {
    std::string strPath;
    std::uint32_t dwRevisionBefore = 0;
    std::optional<std::uint32_t> revisionAfter;  // the revision installed (or, --list, offered)
    std::string strResult;  // "revised", "failed", "not revised", "would be revised", ...
    std::optional<std::int32_t> status;           // the UpdateStatus, where one was given
    std::optional<double> seconds;                // how long the revision took
    std::optional<std::uint32_t> checkSumAdjustment;  // of the revised font
};

struct RunReport {
    std::string strMachine;
    std::string strVersion;
    std::string strMode;  // "revise" or "list"
    std::string strStarted;
    std::string strFinished;
    std::string strLogPath;
    std::vector<ReportFont> fonts;
    int nExitStatus = 0;
};

// The document, indented; bytes that are not UTF-8 in paths are replaced.
std::string RunReportJson(const RunReport& report);

// Writes the document to path atomically; false when it could not be written.
bool WriteRunReport(const std::string& path, const RunReport& report);

}  // namespace kelvaro
