// Writes the benchmark pair: a CFF font of about 16 MB (old.otf), its next release with the CFF
// table changed in many places (new.otf) and the patch between them (patch.pa).
// Usage: make_apply_bench_files FOLDER [MEGABYTES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"

using namespace kelvaro::testsupport;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_apply_bench_files FOLDER [MEGABYTES]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 16;
    const std::size_t cffSize = megabytes * 1024 * 1024 - 8 * 1024;

    FontBuilder installed;
    installed.FontRevision(0x00010000u)
        .Names("QnVeltoriStd-DB", "Licensed to: Bench (Mac)", "Licensed to: Bench (Windows)")
        .CffSize(cffSize, 21);
    FontBuilder revised = installed;
    revised.FontRevision(0x00011000u);
    Bytes cff = installed.TableBytes("CFF ");
    // A changed run of 24 bytes every 4 KB: about 4000 places.
    std::size_t places = 0;
    for (std::size_t at = 1000; at + 64 < cff.size(); at += 4096, ++places) {
        for (std::size_t k = 0; k < 24; ++k) cff[at + k] = static_cast<std::uint8_t>(cff[at + k] * 7 + 3);
    }
    const Bytes tail = MakeFillerTable("CFF ", 10000, 77);
    cff.insert(cff.end(), tail.begin(), tail.end());
    revised.Table("CFF ", cff);

    const Bytes oldFont = installed.Build();
    const Bytes newFont = revised.Build();
    const PatchBuilder patch = MakePatch(oldFont, newFont, "QnVeltoriStd-DB", 0x00010000u);
    if (!installed.WriteTo(folder + "old.otf") || !revised.WriteTo(folder + "new.otf") ||
        !patch.WriteTo(folder + "patch.pa")) {
        std::fprintf(stderr, "make_apply_bench_files: cannot write into %s\n", folder.c_str());
        return 1;
    }
    std::printf("old.otf %zu bytes, new.otf %zu bytes, patch.pa %zu bytes, %zu changed places\n",
                oldFont.size(), newFont.size(), patch.Build().size(), places);
    return 0;
}
