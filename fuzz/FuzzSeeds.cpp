// The fixed font and patch of the rebuild targets and the seed inputs of every target, all made
// with the project's own font and patch writers. They are kept small so that a fuzzer runs
// through many of them each second.
#include <string>

#include "fuzz/FuzzTargets.h"
#include "patch/PatchMaker.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"

namespace kelvaro::fuzz {
namespace {

using testsupport::FontBuilder;
using testsupport::MakeFillerTable;

constexpr std::uint32_t kInstalledRevision = 0x00010000u;
constexpr const char* kFontName = "QnVeltoriStd-DB";

FontBuilder InstalledBuilder() {
    FontBuilder font;
    font.FontRevision(kInstalledRevision)
        .Names(kFontName, "Licensed to: Mac 01", "Licensed to: Win 01")
        .CffSize(160, 11)
        .Table("GSUB", MakeFillerTable("GSUB", 42, 3));
    return font;
}

// The next release: another revision, outlines changed in places, a longer GSUB and
// placeholder name ID 13 strings of other lengths.
FontBuilder RevisedBuilder() {
    FontBuilder font = InstalledBuilder();
    font.FontRevision(0x00011000u).Names(kFontName, "Licensed to: ----", "Licensed to: ------ (W)");
    Bytes cff = InstalledBuilder().TableBytes("CFF ");
    for (std::size_t at = 20; at + 8 < cff.size(); at += 50) {
        for (std::size_t k = 0; k < 6; ++k) cff[at + k] = static_cast<std::uint8_t>(cff[at + k] ^ 0x5A);
    }
    font.Table("CFF ", cff);
    Bytes gsub = InstalledBuilder().TableBytes("GSUB");
    const Bytes extra = MakeFillerTable("GSUB", 13, 9);
    gsub.insert(gsub.end(), extra.begin(), extra.end());
    font.Table("GSUB", gsub);
    return font;
}

Bytes BuilderPatch(std::size_t minRun) {
    return testsupport::MakePatch(InstalledBuilder().Build(), RevisedBuilder().Build(), kFontName,
                                  kInstalledRevision, minRun)
        .Build();
}

Bytes MakerPatch() {
    CPatchMaker maker;
    maker.Make(InstalledBuilder().Build(), RevisedBuilder().Build());
    return maker.GetPatch();
}

}  // namespace

const Bytes& FixedInstalledFont() {
    static const Bytes font = InstalledBuilder().Build();
    return font;
}

const Bytes& FixedPatch() {
    static const Bytes patch = BuilderPatch(8);
    return patch;
}

std::vector<Bytes> SeedInputs(std::string_view target) {
    const std::string name(target);
    const Bytes installed = FixedInstalledFont();
    const Bytes revised = RevisedBuilder().Build();
    if (name == "font_reader") {
        return {installed, revised, InstalledBuilder().BreakChecksums().Build(),
                InstalledBuilder().Tags({"head", "name", "CFF "}).Build()};
    }
    if (name == "patch_reader" || name == "rebuild_patch") {
        return {FixedPatch(), BuilderPatch(2), MakerPatch()};
    }
    if (name == "rebuild_font") {
        return {installed,
                InstalledBuilder().Names(kFontName, "Licensed to: Mac 02", "Licensed to: Win 02").Build(),
                InstalledBuilder().Table("GSUB", MakeFillerTable("GSUB", 42, 4)).Build()};
    }
    if (name == "maker") {
        const Bytes small = InstalledBuilder().Tags({"head", "name", "CFF "}).Build();
        const Bytes smallRevised =
            RevisedBuilder().Tags({"CFF ", "name", "head"}).Build();
        return {MakerInput(installed, revised), MakerInput(installed, installed),
                MakerInput(revised, installed), MakerInput(small, smallRevised)};
    }
    return {};
}

}  // namespace kelvaro::fuzz
