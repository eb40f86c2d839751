// The fuzz targets: each entry function takes one input, drives one reader or the rebuild or the
// patch maker with it and checks what comes out. libFuzzer calls them from fuzz_<name>; the
// regression test replays every stored reproducer and every seed through the same functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::fuzz {

using Bytes = std::vector<std::uint8_t>;

struct FuzzOutcome {
    std::string violation;  // empty when every check held
    bool checked = false;   // a result got as far as the deepest checks of the target
};

using FuzzEntry = FuzzOutcome (*)(std::span<const std::uint8_t> input);

struct FuzzTarget {
    const char* name;
    FuzzEntry entry;
};

// A font image: offset table, directory, head and name through the font model, identification,
// the whole-file read of an update, the word-sum check and the tool's verify command.
FuzzOutcome FuzzFontReader(std::span<const std::uint8_t> input);
// A patch file: the header the catalogue reads and the whole file the update reads, and every
// entry applied to the tables of a fixed font.
FuzzOutcome FuzzPatchReader(std::span<const std::uint8_t> input);
// The in-memory rebuild of a fixed installed font with the input as its patch.
FuzzOutcome FuzzRebuildPatch(std::span<const std::uint8_t> input);
// The in-memory rebuild of the input as installed font with a fixed patch.
FuzzOutcome FuzzRebuildFont(std::span<const std::uint8_t> input);
// The patch maker on two fonts cut from the input (MakerInput); whatever patch it writes must
// rebuild NEW from OLD.
FuzzOutcome FuzzMaker(std::span<const std::uint8_t> input);

// Every target by the name of its executable without the "fuzz_" prefix.
const std::vector<FuzzTarget>& AllTargets();

// Maker input: a 4-byte big-endian length of OLD, OLD, then NEW.
Bytes MakerInput(std::span<const std::uint8_t> oldFont, std::span<const std::uint8_t> newFont);

// The installed font and its patch that the rebuild targets hold fixed.
const Bytes& FixedInstalledFont();
const Bytes& FixedPatch();

// Small valid inputs for a target, made with the project's font and patch builders.
std::vector<Bytes> SeedInputs(std::string_view target);

}  // namespace kelvaro::fuzz
