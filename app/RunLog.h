// The run log: one time-stamped line per event, in a file of its own in the temporary folder
// (named by the date and time of the start, the last kKeptLogs kept) and, when asked for, in a
// file that the administrator names as well. Writing the log never stops or changes a run:
// what cannot be written is lost.
#pragma once

#include "platform/FileSystem.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class CRunLog {
public:
    static constexpr std::size_t kKeptLogs = 10;
    static constexpr const char* kLogPrefix = "kelvaro-";
    static constexpr const char* kLogSuffix = ".log";

    CRunLog() = default;
    CRunLog(const CRunLog&) = delete;
    CRunLog& operator=(const CRunLog&) = delete;

    // Creates this run's log in folder (a path ending with the separator; the temporary folder
    // in the program), exclusively under a new name, and removes all but the newest kKeptLogs
    // logs there. extraPath, when not empty, is appended to (created when missing). What fails
    // is noted in Problems().
    void Open(const std::string& folder, const std::string& extraPath,
              std::chrono::system_clock::time_point start = std::chrono::system_clock::now());

    // Appends one line: the time (UTC, milliseconds), two blanks, text with its line breaks
    // turned into " / ".
    void Write(std::string_view text) noexcept;

    // This run's log in the temporary folder; empty when it could not be created.
    const std::string& Path() const { return m_path; }
    const std::vector<std::string>& Problems() const { return m_problems; }

    // "2026-12-17T04:27:31.123Z"
    static std::string TimeStamp(std::chrono::system_clock::time_point time);
    // "kelvaro-20261217-042731.log", with "-N" before ".log" for the n-th other name (n > 1).
    static std::string FileName(std::chrono::system_clock::time_point time, int n);
    // True for a name that FileName gives.
    static bool IsLogName(std::string_view name);

private:
    void RemoveOldLogs(const std::string& folder);

    platform::CAppendFile m_tempLog;
    platform::CAppendFile m_extraLog;
    std::string m_path;
    std::vector<std::string> m_problems;
};

}  // namespace kelvaro
