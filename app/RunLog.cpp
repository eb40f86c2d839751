/*
 * Keeps the run log. Open creates a new time-stamped file in a folder, trying numbered names until
 * one is created, and can also append to an extra path. Once its own file exists, Open removes the
 * oldest logs beyond kKeptLogs. Write stamps each text with UTC time, flattens its line breaks and
 * appends it to whichever files are open. Problems met while opening are collected in m_problems
 * instead of being thrown.
 */
#include "app/RunLog.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace kelvaro {
namespace {

// The plain name is tried first, then -2 through -100. IsLogName accepts 1 to 3 digits after the
// dash, which covers 100.
constexpr int kNameAttempts = 100;

struct CivilTime {
    int year;
    unsigned month, day, hour, minute, second, millisecond;
};

// Splits a time point into calendar fields by flooring to whole days. Example:
// 1970-01-02T01:02:03.456 is day 1, and its 3723456 ms in the day give 1 h, 2 min, 3 s and 456 ms.
CivilTime ToCivil(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto ms = time_point_cast<milliseconds>(time);
    const auto days = floor<std::chrono::days>(ms);
    const year_month_day date{days};
    const auto inDay = ms - days;
    const auto h = duration_cast<hours>(inDay);
    const auto m = duration_cast<minutes>(inDay - h);
    const auto s = duration_cast<seconds>(inDay - h - m);
    const auto rest = duration_cast<milliseconds>(inDay - h - m - s);
    return CivilTime{static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), static_cast<unsigned>(h.count()),
                     static_cast<unsigned>(m.count()), static_cast<unsigned>(s.count()),
                     static_cast<unsigned>(rest.count())};
}

bool AllDigits(std::string_view text) {
    // Empty text counts as not all digits, so a zero-length field fails IsLogName.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The start time and the number of a log name, for ordering logs from oldest to newest.
std::tuple<std::string, int> LogOrder(const std::string& name) {
    // Valid only for names IsLogName accepted. Offset 8 is the prefix length, 15 is the
    // YYYYMMDD-HHMMSS stamp and 4 is the suffix. The stamp sorts correctly as a string because its
    // fields are zero-padded.
    const std::string stamp = name.substr(8, 15);
    const std::string rest = name.substr(23, name.size() - 23 - 4);
    // A name without -N counts as number 1, matching FileName. As an int, "-10" sorts after "-2",
    // which a plain string compare would reverse.
    return {stamp, rest.empty() ? 1 : std::stoi(rest.substr(1))};
}

}  // namespace

std::string CRunLog::TimeStamp(std::chrono::system_clock::time_point time) {
    const CivilTime t = ToCivil(time);
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.millisecond);
    return text;
}

// n = 1 gives the plain name, and each later n adds -n: kelvaro-YYYYMMDD-HHMMSS.log, then -2.log,
// -3.log. The second is the finest field, so runs started in the same second differ only by n.
std::string CRunLog::FileName(std::chrono::system_clock::time_point time, int n) {
    const CivilTime t = ToCivil(time);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d%02u%02u-%02u%02u%02u", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string name = std::string(kLogPrefix) + text;
    if (n > 1) {
        name += '-';
        name += std::to_string(n);
    }
    return name + kLogSuffix;
}

bool CRunLog::IsLogName(std::string_view name) {
    // kelvaro-YYYYMMDD-HHMMSS.log or kelvaro-YYYYMMDD-HHMMSS-N.log
    constexpr std::string_view prefix = kLogPrefix;
    constexpr std::string_view suffix = kLogSuffix;
    // The shortest valid name is the prefix, the 15-character stamp and the suffix. Checking the
    // length first keeps every substr and stamp[8] below in range.
    if (name.size() < prefix.size() + 15 + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix) return false;
    if (name.substr(name.size() - suffix.size()) != suffix) return false;
    const std::string_view stamp = name.substr(prefix.size(), 15);
    if (!AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !AllDigits(stamp.substr(9, 6))) {
        return false;
    }
    const std::string_view rest =
        name.substr(prefix.size() + 15, name.size() - prefix.size() - 15 - suffix.size());
    if (rest.empty()) return true;
    return rest.size() >= 2 && rest.size() <= 4 && rest[0] == '-' && AllDigits(rest.substr(1));
}

void CRunLog::Open(const std::string& folder, const std::string& extraPath,
                   std::chrono::system_clock::time_point start) {
    m_path.clear();
    m_problems.clear();
    if (!folder.empty()) {
        // Any result other than Created or Failed moves on to the next number. Failed ends the
        // loop at once.
        for (int n = 1; n <= kNameAttempts; ++n) {
            const std::string path = folder + FileName(start, n);
            const platform::CreateResult result =
                m_tempLog.Open(path, platform::CAppendFile::OpenMode::CreateNew);
            if (result == platform::CreateResult::Created) {
                m_path = path;
                break;
            }
            if (result == platform::CreateResult::Failed) break;
        }
        if (m_path.empty()) {
            m_problems.push_back("the run log cannot be created in " + folder);
        } else {
            // Pruning runs only after this run's file exists.
            RemoveOldLogs(folder);
        }
    }
    // Unlike the folder log, the extra log is opened CreateOrAppend. Anything but Created is
    // recorded as a problem.
    if (!extraPath.empty() &&
        m_extraLog.Open(extraPath, platform::CAppendFile::OpenMode::CreateOrAppend) !=
            platform::CreateResult::Created) {
        m_problems.push_back("the run log cannot be written to " + extraPath);
    }
}

void CRunLog::Write(std::string_view text) noexcept {
    // With neither file open, Write returns before formatting anything.
    if (!m_tempLog.IsOpen() && !m_extraLog.IsOpen()) return;
    try {
        std::string line = TimeStamp(std::chrono::system_clock::now());
        line += "  ";
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                // A \r\n pair counts as one break, so "a\r\nb" becomes "a / b" and each entry
                // stays on one line. A lone \r or \n also becomes " / ".
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                line += " / ";
            } else {
                line += c;
            }
        }
        line += '\n';
        if (m_tempLog.IsOpen()) m_tempLog.Append(line);
        if (m_extraLog.IsOpen()) m_extraLog.Append(line);
    } catch (...) {
        // Out of memory for one line: that line is lost.
    }
}

void CRunLog::RemoveOldLogs(const std::string& folder) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries)) return;
    std::vector<std::string> logs;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::EntryKind::File && IsLogName(entry.name)) {
            logs.push_back(entry.name);
        }
    }
    // With kKeptLogs or fewer logs, nothing is sorted or removed.
    if (logs.size() <= kKeptLogs) return;
    std::sort(logs.begin(), logs.end(), [](const std::string& a, const std::string& b) {
        return LogOrder(a) < LogOrder(b);
    });
    // own is this run's file name relative to folder. It is skipped below so the new log survives
    // even if it sorts among the oldest. m_path starts with folder here because Open built it as
    // folder + FileName.
    const std::string own = m_path.substr(folder.size());
    // Removes the oldest logs.size() - kKeptLogs names. For example, with 12 logs and a kKeptLogs
    // of 10, indexes 0 and 1 go. RemoveFile's result is not checked.
    for (std::size_t i = 0; i + kKeptLogs < logs.size(); ++i) {
        if (logs[i] != own) platform::RemoveFile(folder + logs[i]);
    }
}

}  // namespace kelvaro
