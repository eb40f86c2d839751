// Search benchmark driver.
//   bench_search fixtures DIR
//       writes DIR/host/QnVeltoriStdDB.pa and, in DIR/fonts/, a font that patch accepts
//       (QnVeltoriStdDB.otf), one of another release (QnVeltoriStdDB-old.otf) and one of
//       another target (QnKarumeStd-Medium.otf)
//   bench_search search APPDIR ROOT REPEATS
//       with the catalogue of APPDIR/host and ROOT as the only drive, runs SearchFonts REPEATS
//       times on a fresh discovery object and prints one line per run and a summary
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/FolderCheckCtrl.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"

using namespace kelvaro;

namespace {

// Names one font release of the fixtures; revision is the head fontRevision in 16.16 form, so
// 0x00010000 is 1.0 and 0x00011000 is 1.0625.
struct Release {
    const char* fontName;
    std::uint32_t revision;
};

// Every fixture font gets the same CFF settings, so the fixtures differ only in font name and
// revision, which are what the search compares.
testsupport::FontBuilder Font(const Release& release) {
    testsupport::FontBuilder builder;
    builder.FontRevision(release.revision).Names(release.fontName, "mac 13", "win 13");
    builder.CffSize(4096, 3);
    return builder;
}

int Fixtures(const std::string& dir) {
    const Release veltori{"QnVeltoriStd-DB", 0x00010000u};
    const testsupport::FontBuilder installed = Font(veltori);
    // The revised font is a copy of the installed one with only its revision raised, so the patch
    // built from the pair carries the installed name and revision 0x00010000 in its header.
    testsupport::FontBuilder revised = installed;
    revised.FontRevision(0x00011000u);
    const auto patch =
        testsupport::MakePatch(installed.Build(), revised.Build(), veltori.fontName, veltori.revision);
    bool ok = patch.WriteTo(dir + "/host/QnVeltoriStdDB.pa");
    ok = ok && installed.WriteTo(dir + "/fonts/QnVeltoriStdDB.otf");
    // The installed name with revision 0x00008000 is refused on its revision, and the other name
    // further down is refused on its name. The patch's target font is the one accepted.
    ok = ok && Font({"QnVeltoriStd-DB", 0x00008000u}).WriteTo(dir + "/fonts/QnVeltoriStdDB-old.otf");
    ok = ok && Font({"QnKarumeStd-Medium", 0x00010000u}).WriteTo(dir + "/fonts/QnKarumeStd-Medium.otf");
    if (!ok) {
        std::fprintf(stderr, "bench_search: cannot write the fixtures into %s (do host/ and fonts/ exist?)\n",
                     dir.c_str());
        return 1;
    }
    return 0;
}

// Counts the progress texts of one run; returning 0 means the search is never asked to stop.
struct Texts {
    unsigned count = 0;
    static std::int32_t Callback(const char*, void* context) {
        ++static_cast<Texts*>(context)->count;
        return 0;
    }
};

int Search(const std::string& appDir, const std::string& root, int repeats) {
    platform::testing::SetExecutablePathForTesting(appDir + "/kelvaro");
    platform::testing::SetDriveListVariable(root.c_str());
    std::vector<double> times;
    for (int run = 0; run < repeats; ++run) {
        // Destroying the singleton before each run makes GetFolderCheckCtrl build a new object and
        // read host again. The catalogue is therefore built outside the timed region, and no drive
        // map or found-font identities carry over from the run before.
        ReleaseFolderCheckCtrl();
        CFolderCheckCtrl* ctrl = GetFolderCheckCtrl();
        if (ctrl->GetCatalogCount() == 0) {
            std::fprintf(stderr, "bench_search: no patch in %s/host\n", appDir.c_str());
            return 1;
        }
        // g_nFolderCount is never reset, so each run's folder count is the difference from this
        // value.
        const std::uint32_t foldersBefore = g_nFolderCount;
        platform::testing::FailNthFileOperation(0);  // restarts the count of file reads
        Texts texts;
        const auto start = std::chrono::steady_clock::now();
        ctrl->SearchFonts(&Texts::Callback, &texts);
        const auto stop = std::chrono::steady_clock::now();
        const unsigned reads = platform::testing::FileOperationCount();
        const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
        times.push_back(ms);
        std::printf("run %d: %.1f ms, folders met %u, texts %u, files read %u, fonts found %d, "
                    "download files %d\n",
                    run + 1, ms, g_nFolderCount - foldersBefore, texts.count, reads,
                    ctrl->GetFoundFontCount(), ctrl->GetDownloadFileCount());
    }
    // Sorting and taking index size/2 gives the median for an odd count and the upper middle value
    // for an even one; with 4 runs that is the third fastest. repeats > 0 keeps times non-empty.
    std::sort(times.begin(), times.end());
    std::printf("median_ms %.3f\n", times[times.size() / 2]);
    ReleaseFolderCheckCtrl();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "fixtures") return Fixtures(args[1]);
    if (args.size() == 4 && args[0] == "search") {
        // A REPEATS that is not a positive number, "abc" included (atoi gives 0), falls through to
        // the usage text and exit code 2.
        const int repeats = std::atoi(args[3].c_str());
        if (repeats > 0) return Search(args[1], args[2], repeats);
    }
    std::fprintf(stderr, "usage: bench_search fixtures DIR\n"
                         "       bench_search search APPDIR ROOT REPEATS\n");
    return 2;
}
