// Writes the bundled demo pair: an installed release of QnVeltoriStdDB and the patch that
// revises it to the next release. Usage: make_demo_files FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"

using namespace kelvaro::testsupport;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_files FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::filesystem::create_directories(folder + "host");

    const std::string fontName = "QnVeltoriStd-DB";
    FontBuilder installed;
    installed.FontRevision(0x00010000u)
        .Names(fontName, "Licensed to: Demo User (Mac)", "Licensed to: Demo User (Windows)")
        .CffSize(48 * 1024, 11)
        .Table("GSUB", MakeFillerTable("GSUB", 2000, 3));

    // The next release: a new revision in head, the outlines changed in several places and a
    // longer GSUB table; the name ID 13 strings are whatever each installed copy holds.
    FontBuilder revised = installed;
    // The maker's release holds placeholder licence strings; the update writes each installed
    // copy's own strings into the revised font.
    revised.FontRevision(0x00011000u)
        .Names(fontName, "Licensed to: --------- (Mac)", "Licensed to: --------- (Windows)");
    Bytes cff = installed.TableBytes("CFF ");
    for (std::size_t at = 1000; at + 64 < cff.size(); at += 5003) {
        for (std::size_t k = 0; k < 40; ++k) cff[at + k] = static_cast<std::uint8_t>(cff[at + k] ^ 0x5A);
    }
    revised.Table("CFF ", cff);
    Bytes gsub = installed.TableBytes("GSUB");
    const Bytes extra = MakeFillerTable("GSUB", 302, 9);
    gsub.insert(gsub.end(), extra.begin(), extra.end());
    revised.Table("GSUB", gsub);

    const Bytes oldFont = installed.Build();
    const Bytes newFont = revised.Build();
    const PatchBuilder patch = MakePatch(oldFont, newFont, fontName, 0x00010000u);
    if (!installed.WriteTo(folder + "QnVeltoriStdDB.otf") ||
        !patch.WriteTo(folder + "host/QnVeltoriStdDB.pa")) {
        std::fprintf(stderr, "make_demo_files: cannot write into %s\n", folder.c_str());
        return 1;
    }
    std::printf("wrote %sQnVeltoriStdDB.otf (%zu bytes), %shost/QnVeltoriStdDB.pa (%zu bytes)\n",
                folder.c_str(), oldFont.size(), folder.c_str(), patch.Build().size());
    return 0;
}
