// The whole program, run by the unattended front end over temporary drive trees: one installed
// file reached through several paths is listed and revised once, hostile huge candidates are
// passed over, and long paths go through the search, the catalogue and the revision whole.
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/KelvaroDlg.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/TextFrontEnd.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PatchBuilder.h"

namespace kelvaro::apptest {
namespace {

const std::string kSuccess = "改訂が正常に終了しました。";

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Undoes a bind mount however the test ends.
class ScopedBindMount {
public:
    ScopedBindMount(const std::string& source, const std::string& target)
        : m_target(target), m_mounted(platform::testing::BindMount(source, target)) {}
    ~ScopedBindMount() {
        if (m_mounted) platform::testing::Unmount(m_target);
    }
    ScopedBindMount(const ScopedBindMount&) = delete;
    ScopedBindMount& operator=(const ScopedBindMount&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_target;
    bool m_mounted;
};

class WholeRunTest : public AppFixture {
protected:
    // Runs the program unattended; the text it printed is left in m_output.
    int RunUnattended() {
        std::ostringstream out;
        platform::CUnattendedFrontEnd unattended(out);
        platform::SetFrontEnd(&unattended);
        const int status = Run();
        platform::SetFrontEnd(&m_front);
        m_output = out.str();
        return status;
    }
    void Drives(const std::vector<std::string>& roots) {
        std::string list;
        for (const auto& root : roots) list += (list.empty() ? std::string() : std::string(1, platform::kDriveListSeparator)) + root;
        platform::testing::SetDriveListVariable(list.c_str());
    }
    // The font rows of the main dialog's list as the unattended front end prints them.
    std::size_t ListedFonts() const { return Count(m_output, ". /"); }

    std::string m_output;
};

TEST_F(WholeRunTest, AFontReachedThroughNestedRootsIsRevisedOnce) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    for (const auto& roots : {std::vector<std::string>{Drive(1), Drive(1) + "fonts"},
                              std::vector<std::string>{Drive(1) + "fonts", Drive(1)}}) {
        ASSERT_TRUE(testsupport::TestFolder::Write(font, InstalledFont(kVeltori)));
        ReleaseFolderCheckCtrl();
        Drives(roots);
        EXPECT_EQ(RunUnattended(), 0) << m_output;
        EXPECT_EQ(ListedFonts(), 1u) << m_output;
        EXPECT_EQ(Count(m_output, kSuccess), 1u) << m_output;
        EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
    }
}

TEST_F(WholeRunTest, AHardLinkedFontIsRevisedOnce) {
    PutPatch(kVeltori);
    UseDrives(2);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    const std::string other = Drive(2) + "backup/" + kVeltori.fontFile;
    std::filesystem::create_directories(Drive(2) + "backup");
    ASSERT_EQ(::link(font.c_str(), other.c_str()), 0);
    EXPECT_EQ(RunUnattended(), 0) << m_output;
    EXPECT_EQ(ListedFonts(), 1u) << m_output;
    EXPECT_EQ(Count(m_output, kSuccess), 1u) << m_output;
    // The replacement is a new file at the path listed; the other name keeps the old bytes.
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
    EXPECT_EQ(testsupport::TestFolder::Read(other), InstalledFont(kVeltori));
}

TEST_F(WholeRunTest, ABindMountOfTheFontsFolderIsRevisedOnce) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    const std::string mountPoint = Drive(2) + "mounted";
    std::filesystem::create_directories(mountPoint);
    ScopedBindMount mount(Drive(1) + "fonts", mountPoint);
    if (!mount.Mounted()) GTEST_SKIP() << "bind mounts need the right to mount";
    Drives({Drive(1), mountPoint});
    EXPECT_EQ(RunUnattended(), 0) << m_output;
    EXPECT_EQ(ListedFonts(), 1u) << m_output;
    EXPECT_EQ(Count(m_output, kSuccess), 1u) << m_output;
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
}

TEST_F(WholeRunTest, HugeCandidatesAreNeitherListedNorRead) {
    PutPatch(kVeltori);
    const std::string font = InstallFont(kVeltori, 1, "fonts");
    // Sparse files named like the font, with the installed release at their start.
    struct Huge {
        std::string path;
        std::uintmax_t size;
    };
    const std::vector<Huge> huge = {
        {m_folder.File("drive1/home/user/QnVeltoriStdDB.otf.bak"), 100'000'000'000u},
        {m_folder.File("drive1/home/user/QnVeltoriStdDB-big.otf"), 2'500'000'000u},
    };
    for (const Huge& h : huge) {
        ASSERT_TRUE(testsupport::TestFolder::Write(h.path, InstalledFont(kVeltori)));
        std::error_code error;
        std::filesystem::resize_file(h.path, h.size, error);
        if (error) GTEST_SKIP() << "no sparse file of " << h.size << " bytes here";
    }
    EXPECT_EQ(RunUnattended(), 0) << m_output;
    EXPECT_EQ(ListedFonts(), 1u) << m_output;
    EXPECT_EQ(Count(m_output, ". " + font + "\n"), 1u) << m_output;
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
    for (const Huge& h : huge) {
        EXPECT_EQ(std::filesystem::file_size(h.path), h.size);
        std::filesystem::remove(h.path);
    }
}

TEST_F(WholeRunTest, LongJapanesePathsAreCataloguedFoundAndRevised) {
    // The program in a folder whose host path is over 300 bytes of UTF-8.
    const std::string part = "フォント改訂プログラム";  // 33 bytes
    std::string relative = "program";
    for (int i = 0; i < 9; ++i) relative += "/" + part;
    relative += "/";
    const std::string program = m_folder.Path() + relative;
    ASSERT_GE((program + "host/" + kVeltori.patchFile).size(), 300u);
    platform::testing::SetExecutablePathForTesting(program + ExeName());
    const Bytes patch = testsupport::MakePatch(InstalledFont(kVeltori), RevisedFont(kVeltori),
                                               kVeltori.fontName, kVeltori.revision)
                            .Build();
    ASSERT_TRUE(testsupport::TestFolder::Write(
        m_folder.File(relative + "host/" + kVeltori.patchFile), patch));

    // The font six folders deep, its path over 1100 bytes.
    std::string folder;
    for (int level = 0; level < 6; ++level) {
        if (level != 0) folder += '/';
        folder += std::to_string(level);
        for (int i = 0; i < 6; ++i) folder += part;
    }
    const std::string font = InstallFont(kVeltori, 1, folder);
    ASSERT_GE(font.size(), 1100u);

    EXPECT_EQ(RunUnattended(), 0) << m_output;
    EXPECT_EQ(Count(m_output, ". " + font + "\n"), 1u) << m_output;
    EXPECT_EQ(Count(m_output, kSuccess), 1u) << m_output;
    EXPECT_EQ(testsupport::TestFolder::Read(font), RevisedFont(kVeltori));
}

}  // namespace
}  // namespace kelvaro::apptest
