// Replays every stored fuzz reproducer and every seed through the fuzz targets' entry functions
// (no libFuzzer needed), and shows that the rebuild checks catch broken revised fonts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/RebuildCheck.h"
#include "patch/FontRebuilder.h"
#include "platform/FileSystem.h"

namespace kelvaro::fuzz {
namespace {

// Replays each file under KELVARO_FUZZ_REGRESSIONS/<target name>/ through that target's entry
// function and requires an empty violation. A folder that cannot be listed is skipped, and so is
// any entry that is not a file, so a target with no reproducers still passes. The replay count is
// only recorded as a test property.
TEST(FuzzRegressions, EveryStoredReproducerPassesItsTarget) {
    std::size_t replayed = 0;
    for (const FuzzTarget& target : AllTargets()) {
        const std::string folder = std::string(KELVARO_FUZZ_REGRESSIONS) + "/" + target.name + "/";
        std::vector<platform::FolderEntry> files;
        if (!platform::ListFolder(folder, files)) continue;  // no reproducer for this target
        for (const platform::FolderEntry& file : files) {
            if (file.kind != platform::EntryKind::File) continue;
            std::vector<std::uint8_t> input;
            ASSERT_TRUE(platform::ReadWholeFile(folder + file.name, input)) << folder + file.name;
            EXPECT_EQ(target.entry(input).violation, "") << target.name << "/" << file.name;
            ++replayed;
        }
    }
    RecordProperty("replayed", static_cast<int>(replayed));
}

// Each target must have at least one seed. Every seed must give no violation and must also set
// checked, which means it got as far as examining a revised font.
TEST(FuzzRegressions, EverySeedReachesTheDeepestChecksAndPassesThem) {
    for (const FuzzTarget& target : AllTargets()) {
        const std::vector<Bytes> seeds = SeedInputs(target.name);
        ASSERT_FALSE(seeds.empty()) << target.name;
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            const FuzzOutcome outcome = target.entry(seeds[k]);
            EXPECT_EQ(outcome.violation, "") << target.name << " seed " << k;
            EXPECT_TRUE(outcome.checked) << target.name << " seed " << k;
        }
    }
}

// Reads a big-endian 32-bit word with no bounds check, so at + 3 must lie inside b.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// Returns std::size_t so the value can go straight into offset arithmetic.
std::size_t Get16(const Bytes& b, std::size_t at) {
    return (std::size_t{b[at]} << 8) | std::size_t{b[at + 1]};
}

// Writes most significant byte first, e.g. 0x01020304 becomes 01 02 03 04.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// Where a table of a font lies.
TableRecord Table(const Bytes& font, const char (&tag)[5]) {
    std::vector<TableRecord> tables;
    EXPECT_TRUE(ReadTableDirectory(font, tables));
    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value. A missing table records a failure and yields a zeroed record.
    const TableRecord* table = FindTable(tables, tag);
    EXPECT_NE(table, nullptr) << tag;
    return table != nullptr ? *table : TableRecord{};
}

// Rebuilds the fixed installed font with the fixed patch, which must succeed with status 0. Each
// case then damages copies of that patch and revised font, and CheckRebuild must report a
// violation containing the case's expected phrase.
TEST(FuzzRegressions, TheRebuildCheckCatchesEveryKindOfBrokenRevisedFont) {
    const Bytes& installed = FixedInstalledFont();
    const Bytes& goodPatch = FixedPatch();
    Bytes good;
    ASSERT_EQ(RebuildFontInMemory(installed, goodPatch, good), 0);
    const TableRecord cff = Table(good, "CFF ");
    const TableRecord head = Table(good, "head");
    const TableRecord gsub = Table(good, "GSUB");
    // The padding case writes at gsub.offset + gsub.length, which is a padding byte only when the
    // length is not a multiple of 4, e.g. length 10 leaves bytes 10 and 11 as padding.
    ASSERT_NE(gsub.length % 4, 0u) << "the case of a padding byte needs an odd GSUB length";

    struct Case {
        const char* name;
        std::function<void(Bytes& patch, Bytes& revised)> breakIt;
        const char* expected;  // part of the violation
    };
    const std::vector<Case> cases = {
        {"untouched", [](Bytes&, Bytes&) {}, ""},
        {"a byte of a table changed",
         [&](Bytes&, Bytes& f) {
             f[cff.offset + 5] ^= 1;
             RenewChecksums(f);  // only the byte itself is wrong
         },
         "differs from what the patch gives"},
        {"a directory checksum wrong",
         [&](Bytes&, Bytes& f) { Put32(f, cff.entryOffset + 4, cff.checkSum + 1); },
         "directory checksum disagrees"},
        {"the checkSumAdjustment wrong",
         [&](Bytes&, Bytes& f) { Put32(f, head.offset + 8, Get32(f, head.offset + 8) + 1); },
         "whole-font checksum"},
        {"a padding byte not zero",
         [&](Bytes&, Bytes& f) {
             f[gsub.offset + gsub.length] = 1;
             RenewChecksums(f);
         },
         "padding byte"},
        {"the revised length past the last table",
         [](Bytes& p, Bytes& f) {
             // Raises the patch's 32-bit value at offset 40 by 8 and pads the revised font by 8
             // zero bytes to match, then renews the checksums.
             Put32(p, 40, Get32(p, 40) + 8);
             f.resize(f.size() + 8, 0);
             RenewChecksums(f);
         },
         "runs past the last table"},
        {"a name ID 13 string not the installed copy's",
         [&](Bytes&, Bytes& f) {
             const TableRecord name = Table(f, "name");
             // Uses the name table layout: count at +2, string storage offset at +4, and 12-byte
             // records from +6, each with nameID at +6 and string offset at +10. Flips one bit of
             // the first byte of the first ID 13 string only.
             const std::size_t storage = name.offset + Get16(f, name.offset + 4);
             for (std::size_t r = 0; r < Get16(f, name.offset + 2); ++r) {
                 const std::size_t at = name.offset + 6 + 12 * r;
                 if (Get16(f, at + 6) != 13) continue;
                 f[storage + Get16(f, at + 10)] ^= 0x20;
                 break;
             }
             RenewChecksums(f);  // only the string itself is wrong
         },
         "name ID 13 string"},
    };
    // Each case starts from fresh copies so that no damage carries over to the next case. Status 0
    // tells CheckRebuild the rebuild succeeded.
    for (const Case& c : cases) {
        Bytes patch = goodPatch;
        Bytes revised = good;
        c.breakIt(patch, revised);
        bool checked = false;
        const std::string violation = CheckRebuild(installed, patch, 0, revised, checked);
        EXPECT_TRUE(checked) << c.name;
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(violation, "") << c.name;
        } else {
            EXPECT_NE(violation.find(c.expected), std::string::npos) << c.name << ": " << violation;
        }
    }
}

}  // namespace
}  // namespace kelvaro::fuzz
