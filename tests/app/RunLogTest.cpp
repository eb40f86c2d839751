// The run log's file in the temporary folder: its name, its exclusive creation (never an
// existing file, never through a link), its mode, the last logs kept, and the lines written.
#include "app/RunLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TestFolder.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// 2026-12-17 04:27:31.123 UTC
Clock::time_point SomeTime() {
    using namespace std::chrono;
    return sys_days{year{2026} / 12 / 17} + hours{4} + minutes{27} + seconds{31} +
           milliseconds{123};
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RunLogTest, NamesAndTimeStamps) {
    EXPECT_EQ(CRunLog::TimeStamp(SomeTime()), "2026-12-17T04:27:31.123Z");
    EXPECT_EQ(CRunLog::FileName(SomeTime(), 1), "kelvaro-20261217-042731.log");
    EXPECT_EQ(CRunLog::FileName(SomeTime(), 3), "kelvaro-20261217-042731-3.log");
    struct NameCase {
        const char* name;
        bool isLog;
    };
    for (const NameCase& c : {NameCase{"kelvaro-20261217-042731.log", true},
                              NameCase{"kelvaro-20261217-042731-12.log", true},
                              NameCase{"kelvaro-20261217-042731.log.bak", false},
                              NameCase{"kelvaro-2026121-042731.log", false},
                              NameCase{"kelvaro-20261217_042731.log", false},
                              NameCase{"kelvaro-20261217-042731-.log", false},
                              NameCase{"kelvaro-20261217-042731-x.log", false},
                              NameCase{"other-20261217-042731.log", false}}) {
        EXPECT_EQ(CRunLog::IsLogName(c.name), c.isLog) << c.name;
    }
}

TEST(RunLogTest, CreatedExclusivelyForTheOwnerOnlyBesideWhatIsThere) {
    testsupport::TestFolder folder;
    const std::string logs = folder.File("logs/.keep").substr(0, folder.Path().size() + 5);
    // Someone else's file and a link already hold the first two names.
    const std::string taken = logs + CRunLog::FileName(SomeTime(), 1);
    const std::string linked = logs + CRunLog::FileName(SomeTime(), 2);
    const std::string victim = folder.File("victim.txt");
    ASSERT_TRUE(testsupport::TestFolder::Write(taken, {'o', 'l', 'd'}));
    ASSERT_TRUE(testsupport::TestFolder::Write(victim, {'v'}));
    std::error_code linkError;
    fs::create_symlink(victim, linked, linkError);
    if (linkError) {
        // Where the system makes no links for this user (Wine), a plain file holds the name.
        ASSERT_TRUE(testsupport::TestFolder::Write(linked, {'l'}));
    }

    CRunLog log;
    log.Open(logs, "", SomeTime());
    EXPECT_TRUE(log.Problems().empty());
    EXPECT_EQ(log.Path(), logs + CRunLog::FileName(SomeTime(), 3));
    log.Write("first event");
    log.Write("a message\r\nof two lines");

    EXPECT_EQ(ReadText(taken), "old");
    EXPECT_EQ(ReadText(victim), "v");
#ifndef _WIN32
    // (On Windows the owner-only access is the file's security descriptor, which the
    // permissions below do not show.)
    EXPECT_EQ(fs::status(log.Path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    const std::string text = ReadText(log.Path());
    // Two lines, each with its time stamp.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("Z  first event\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z  a message / of two lines\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(RunLogTest, KeepsTheNewestLogsAndNothingElseIsRemoved) {
    testsupport::TestFolder folder;
    const std::string logs = folder.File("logs/.keep").substr(0, folder.Path().size() + 5);
    std::vector<std::string> old;
    for (int i = 0; i < 12; ++i) {
        // Twelve older runs a minute apart; below, a second log in the second of the newest.
        const auto when = SomeTime() - std::chrono::minutes(20 - i);
        old.push_back(logs + CRunLog::FileName(when, 1));
        ASSERT_TRUE(testsupport::TestFolder::Write(old.back(), {'x'}));
    }
    const std::string sameSecond = logs + CRunLog::FileName(SomeTime() - std::chrono::minutes(9), 2);
    ASSERT_TRUE(testsupport::TestFolder::Write(sameSecond, {'x'}));
    const std::string unrelated = logs + "kelvaro-notes.log";
    ASSERT_TRUE(testsupport::TestFolder::Write(unrelated, {'x'}));
    fs::create_directory(logs + CRunLog::FileName(SomeTime() - std::chrono::hours(5), 1));

    CRunLog log;
    log.Open(logs, "", SomeTime());
    ASSERT_FALSE(log.Path().empty());
    // Fourteen logs with ours: the four oldest go; the second log of a second is the newer.
    for (std::size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(fs::exists(old[i]), i >= 4) << old[i];
    }
    EXPECT_TRUE(fs::exists(sameSecond));
    EXPECT_TRUE(fs::exists(log.Path()));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_TRUE(fs::is_directory(logs + CRunLog::FileName(SomeTime() - std::chrono::hours(5), 1)));
}

}  // namespace
}  // namespace kelvaro
