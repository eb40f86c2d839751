// UpdateFont end to end against the file work it must do: read the font, write the temporary
// file, copy it over the installed font, read the copy back (and delete the temporary file),
// done with the same file layer. Usage: update_bench FOLDER   (FOLDER holds old.otf and
// patch.pa; the benchmark works in FOLDER/run/). Prints both times in ms and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/FolderCheckCtrl.h"
#include "patch/OpenTypeManager.h"
#include "platform/FileSystem.h"
#include "tests/support/TestFolder.h"

using namespace kelvaro;
using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: update_bench FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::vector<std::uint8_t> font = testsupport::TestFolder::Read(folder + "old.otf");
    const std::vector<std::uint8_t> patch = testsupport::TestFolder::Read(folder + "patch.pa");
    if (font.empty() || patch.empty()) {
        std::fprintf(stderr, "update_bench: old.otf and patch.pa are needed in %s\n", folder.c_str());
        return 1;
    }
    testsupport::TestFolder work;  // TMPDIR points into it while it lives
    platform::testing::SetExecutablePathForTesting(work.File("bin/kelvaro"));
    testsupport::TestFolder::Write(work.File("bin/host/QnVeltoriStdDB.pa"), patch);
    const std::string fontPath = work.File("fonts/QnVeltoriStdDB.otf");
    GetFolderCheckCtrl();
    platform::testing::SkipSleeps(true);  // the fixed 100 ms pause is not file work

    const int rounds = 5;
    double bestUpdate = 1e30;
    double bestFloor = 1e30;
    for (int round = 0; round < rounds; ++round) {
        testsupport::TestFolder::Write(fontPath, font);
        const auto start = Clock::now();
        COpenTypeManager manager;
        const std::int32_t status = manager.UpdateFont(fontPath.c_str(), 0, nullptr, nullptr, 1, 0);
        const auto end = Clock::now();
        if (status != UPDATE_OK) {
            std::fprintf(stderr, "update_bench: UpdateFont gave status %d\n", status);
            return 1;
        }
        bestUpdate = std::min(bestUpdate, Milliseconds(end - start));

        // The floor: the same reads and writes of a file of the revised font's size.
        testsupport::TestFolder::Write(fontPath, font);
        const auto floorStart = Clock::now();
        std::vector<std::uint8_t> data;
        platform::ReadWholeFile(fontPath, data);
        data.resize(manager.m_dwNewFontLength);
        const std::string temp = work.TempPath() + "1";
        platform::CreateNewFile(temp, data);
        platform::ReplaceFileContents(temp, fontPath);
        std::vector<std::uint8_t> back;
        platform::ReadWholeFile(fontPath, back);
        platform::RemoveFile(temp);
        bestFloor = std::min(bestFloor, Milliseconds(Clock::now() - floorStart));
    }
    std::printf("update_ms %.2f\nfloor_ms %.2f\nratio %.3f\n", bestUpdate, bestFloor,
                bestUpdate / bestFloor);
    ReleaseFolderCheckCtrl();
    platform::testing::SetExecutablePathForTesting("");
    return 0;
}
