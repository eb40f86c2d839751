// kelvaro-patch make OLD NEW -o OUT: makes the patch that turns the installed release OLD of a
// font into the revised release NEW, checks it with the engine's rebuild and writes it.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "patch/PatchMaker.h"
#include "platform/FileSystem.h"
#include "tools/kelvaro-patch/Commands.h"

namespace {

using kelvaro::CPatchMaker;
using kelvaro::MadeTableReport;
namespace platform = kelvaro::platform;

// Printed to standard output for -h or --help and to standard error for any usage error, so only
// the help request exits with status 0.
constexpr const char* kUsage =
    "usage: kelvaro-patch make OLD NEW -o OUT\n"
    "  Makes the patch that turns OLD, the installed release of a font, into NEW, its revised\n"
    "  release, and writes it to OUT. The patch names OLD's head fontRevision and OLD's fifth\n"
    "  name record; before it is written it is applied to OLD in memory and the result is\n"
    "  compared with NEW (name ID 13 strings and the checksums that depend on them aside).\n";

// Hands Fail the exit status 1 and the message behind a "make: " prefix, and returns Fail's
// result, so every refusal after the arguments are parsed exits with 1 rather than kUsageError.
int Refuse(const std::string& message)
{
    return kelvaro::tool::Fail(1, "make: %s", message.c_str());
}

std::string WithSeparators(std::uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end:
        // for 1234567 (seven digits) that is at i = 1 and i = 4, giving "1,234,567"; values under
        // 1000 come back unchanged.
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

int RunMakeCommand(int argc, char** argv)
{
    std::vector<std::string> inputs;
    std::string output;
    // argv[0] is the command name ("make").
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" || arg == "--output") {
            // A second -o or --output, or one with no value after it, is a usage error rather than
            // letting a later value silently replace an earlier one.
            if (i + 1 >= argc || !output.empty()) {
                std::fputs(kUsage, stderr);
                return kelvaro::tool::kUsageError;
            }
            output = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            // Anything else, including an unknown option, counts as an input path and is caught by
            // the count check below.
            inputs.push_back(arg);
        }
    }
    // Exactly OLD and NEW, in that order, plus one output path are required.
    if (inputs.size() != 2 || output.empty()) {
        std::fputs(kUsage, stderr);
        return kelvaro::tool::kUsageError;
    }
    const std::string& oldPath = inputs[0];
    const std::string& newPath = inputs[1];
    // This only catches the same spelling; the content check after reading catches other spellings
    // of the same file.
    if (output == oldPath || output == newPath) {
        return Refuse("the patch would overwrite " + output + "; choose another output file");
    }

    std::vector<std::uint8_t> oldFont;
    std::vector<std::uint8_t> newFont;
    if (!platform::ReadWholeFile(oldPath, oldFont)) {
        return Refuse("cannot read OLD " + oldPath);
    }
    if (!platform::ReadWholeFile(newPath, newFont)) {
        return Refuse("cannot read NEW " + newPath);
    }
    // The same file can be named in many ways (./OLD, a link, a full path): an existing OUT that
    // holds either font is taken for an input and left alone.
    if (platform::PathExists(output)) {
        std::vector<std::uint8_t> existing;
        // If OUT exists but cannot be read, the check is skipped and the tool goes on to write
        // over it.
        if (platform::ReadWholeFile(output, existing) && (existing == oldFont || existing == newFont)) {
            return Refuse("the patch would overwrite " + output + "; choose another output file");
        }
    }

    CPatchMaker maker;
    // Nothing is written unless Make succeeds, so a failed make leaves OUT as it was.
    if (!maker.Make(oldFont, newFont)) {
        return Refuse(maker.GetError());
    }
    const std::vector<std::uint8_t>& patch = maker.GetPatch();
    if (!platform::WriteFileAtomically(output, patch)) {
        return Refuse("cannot write " + output);
    }

    const std::uint32_t revision = maker.GetFontRevision();
    // fontRevision is 16.16 fixed point: for 0x00018000 the integer part is 1 and the fraction is
    // 0x8000 * 10000 / 65536 = 5000, printed as "1.5000 (0x00018000)"; the fraction is truncated,
    // not rounded.
    std::printf("font \"%s\", installed revision %u.%04u (0x%08" PRIX32 "), revised font %s bytes\n",
                maker.GetFontName().c_str(), static_cast<unsigned>(revision >> 16),
                static_cast<unsigned>((revision & 0xFFFFu) * 10000u / 65536u), revision,
                WithSeparators(newFont.size()).c_str());
    for (const MadeTableReport& t : maker.GetTables()) {
        if (t.unchanged) {
            std::printf("  %-4s  unchanged (%s bytes)\n", t.tag.c_str(), WithSeparators(t.newLength).c_str());
        } else {
            // Plural suffixes are chosen from the counts so that one range or run reads in the
            // singular.
            std::printf("  %-4s  %s bytes: %s from OLD in %zu range%s, %s new in %zu run%s\n",
                        t.tag.c_str(), WithSeparators(t.newLength).c_str(),
                        WithSeparators(t.copiedBytes).c_str(), t.copies, t.copies == 1 ? "" : "s",
                        WithSeparators(t.newBytes).c_str(), t.runs, t.runs == 1 ? "" : "s");
        }
    }
    std::printf("wrote %s (%s bytes); applied to OLD it gives NEW\n", output.c_str(),
                WithSeparators(patch.size()).c_str());
    return 0;
}
