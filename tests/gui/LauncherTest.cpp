// The desktop launcher: root starts the program directly, another user through pkexec (with the
// display handed over), and without pkexec the program runs as the user. The test installs the
// launcher beside a stand-in program and puts stand-ins for `id` and `pkexec` first on PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/support/TestFolder.h"

namespace kelvaro::guitest {
namespace {

namespace fs = std::filesystem;

void WriteScript(const std::string& path, const std::string& body) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LauncherCase {
    const char* name;
    int uid;
    bool hasPkexec;
    bool expectPkexec;
};

void PrintTo(const LauncherCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherTest : public ::testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherTest, StartsTheProgramWithTheRightsItNeeds) {
    const LauncherCase& c = GetParam();
    testsupport::TestFolder folder;
    const std::string root = folder.Path();
    fs::create_directories(root + "bin");
    fs::copy_file(KELVARO_LAUNCHER, root + "bin/kelvaro-launcher");
    // The program records how it was started: its arguments and the display it was given.
    WriteScript(root + "lib/kelvaro/kelvaro",
                "echo \"args=$# display=${DISPLAY:-} frontend=${KELVARO_FRONTEND:-}\" > \"" + root +
                    "ran\"\n");
    WriteScript(root + "stubs/id", "echo " + std::to_string(c.uid) + "\n");
    if (c.hasPkexec) {
        WriteScript(root + "stubs/pkexec", "echo \"$@\" > \"" + root + "pkexec\"\nexec \"$@\"\n");
    }
    // Only the stand-ins and the basic tools: no real pkexec can be reached.
    const std::string command = "env -i PATH=\"" + root + "stubs:/usr/bin:/bin\" DISPLAY=:42 " +
                                "HOME=\"" + root + "\" sh \"" + root + "bin/kelvaro-launcher\"";
    if (!c.hasPkexec && (fs::exists("/usr/bin/pkexec") || fs::exists("/bin/pkexec"))) {
        GTEST_SKIP() << "pkexec is installed here, so a launcher without it cannot be staged";
    }
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string ran = ReadText(root + "ran");
    EXPECT_NE(ran.find("args=0 "), std::string::npos) << ran;   // no arguments, ever
    EXPECT_NE(ran.find("display=:42"), std::string::npos) << ran;
    EXPECT_EQ(fs::exists(root + "pkexec"), c.expectPkexec);
    if (c.expectPkexec) {
        const std::string args = ReadText(root + "pkexec");
        EXPECT_EQ(args.rfind("env ", 0), 0u) << args;
        EXPECT_NE(args.find(root + "bin/../lib/kelvaro/kelvaro"), std::string::npos) << args;
        EXPECT_NE(ran.find("frontend=gui"), std::string::npos) << ran;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Users, LauncherTest,
    ::testing::Values(LauncherCase{"Root", 0, true, false},
                      LauncherCase{"UserWithPkexec", 1000, true, true},
                      LauncherCase{"UserWithoutPkexec", 1000, false, false}),
    [](const ::testing::TestParamInfo<LauncherCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kelvaro::guitest
