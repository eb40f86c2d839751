// Writes the font pairs of the patch-maker benchmark into a folder: old.otf, the installed
// release with a CFF table of about 16 MB, and three revised releases of it:
//   new-redraw.otf     a few glyphs redrawn (other lengths), so the rest of the table shifts
//   new-scattered.otf  many small edits spread over the glyphs (same lengths)
//   new-rewrite.otf    a large part of the glyphs drawn anew
// Every glyph is a generated charstring-like byte sequence in a CFF INDEX with 4-byte offsets.
// Usage: make_bench_fonts FOLDER [CFF_MEGABYTES]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FontBuilder.h"

using kelvaro::testsupport::Bytes;
using kelvaro::testsupport::FontBuilder;

namespace {

// Operands as one- and two-byte CFF numbers, operators among the path and hint operators.
Bytes MakeGlyph(std::mt19937& rng, std::size_t targetLength)
{
    static const std::uint8_t kOperators[] = {5, 6, 7, 8, 24, 25, 26, 27, 30, 31, 1, 3, 18, 19, 21, 22, 4};
    Bytes glyph;
    while (glyph.size() + 1 < targetLength) {
        const std::size_t operands = rng() % 6 + 1;
        for (std::size_t k = 0; k < operands && glyph.size() + 3 < targetLength; ++k) {
            if (rng() % 4 == 0) {
                glyph.push_back(static_cast<std::uint8_t>(247 + rng() % 8));
                glyph.push_back(static_cast<std::uint8_t>(rng()));
            } else {
                glyph.push_back(static_cast<std::uint8_t>(32 + rng() % 215));
            }
        }
        glyph.push_back(kOperators[rng() % sizeof(kOperators)]);
    }
    glyph.push_back(14);  // endchar
    return glyph;
}

std::size_t GlyphLength(std::mt19937& rng) { return 300 + rng() % 900; }

Bytes BuildCff(const std::vector<Bytes>& glyphs)
{
    Bytes cff = {1, 0, 4, 4};
    // A fixed stretch standing for the name, top DICT, string and subroutine INDEXes.
    std::mt19937 fixed(99);
    for (int k = 0; k < 4096; ++k) {
        cff.push_back(static_cast<std::uint8_t>(fixed() % 200));
    }
    const std::size_t count = glyphs.size();
    cff.push_back(static_cast<std::uint8_t>(count >> 8));
    cff.push_back(static_cast<std::uint8_t>(count));
    cff.push_back(4);
    std::uint32_t offset = 1;
    auto putOffset = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            cff.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    putOffset(offset);
    for (const Bytes& g : glyphs) {
        offset += static_cast<std::uint32_t>(g.size());
        putOffset(offset);
    }
    for (const Bytes& g : glyphs) {
        cff.insert(cff.end(), g.begin(), g.end());
    }
    return cff;
}

bool WriteFont(const std::string& path, const std::vector<Bytes>& glyphs, std::uint32_t revision)
{
    FontBuilder font;
    font.FontRevision(revision)
        .Names("QnVeltoriStd-DB", "Licensed to: Bench (Mac)", "Licensed to: Bench (Windows)")
        .Table("CFF ", BuildCff(glyphs));
    if (!font.WriteTo(path)) {
        std::fprintf(stderr, "make_bench_fonts: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_bench_fonts FOLDER [CFF_MEGABYTES]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::size_t megabytes = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 16;
    const std::size_t target = megabytes << 20;

    std::mt19937 rng(2026);
    std::vector<Bytes> glyphs;
    std::size_t total = 0;
    while (total < target && glyphs.size() < 65534) {
        glyphs.push_back(MakeGlyph(rng, GlyphLength(rng)));
        total += glyphs.back().size() + 4;
    }
    if (!WriteFont(folder + "old.otf", glyphs, 0x00010000u)) {
        return 1;
    }

    // A few glyphs redrawn with other lengths.
    std::vector<Bytes> redraw = glyphs;
    for (int k = 0; k < 6; ++k) {
        const std::size_t at = rng() % redraw.size();
        redraw[at] = MakeGlyph(rng, GlyphLength(rng));
    }
    // Many scattered edits: one operand changed in every seventh glyph.
    std::vector<Bytes> scattered = glyphs;
    for (std::size_t at = 3; at < scattered.size(); at += 7) {
        Bytes& g = scattered[at];
        const std::size_t pos = rng() % (g.size() - 1);
        if (g[pos] >= 32 && g[pos] <= 246) {
            g[pos] = static_cast<std::uint8_t>(32 + (g[pos] - 32 + 1 + rng() % 200) % 215);
        } else {
            g[pos] = static_cast<std::uint8_t>(g[pos] ^ 0x01);
        }
    }
    // A large rewrite: two fifths of the glyphs drawn anew.
    std::vector<Bytes> rewrite = glyphs;
    const std::size_t from = rewrite.size() / 5;
    for (std::size_t at = from; at < from + rewrite.size() * 2 / 5; ++at) {
        rewrite[at] = MakeGlyph(rng, GlyphLength(rng));
    }
    if (!WriteFont(folder + "new-redraw.otf", redraw, 0x00011000u) ||
        !WriteFont(folder + "new-scattered.otf", scattered, 0x00011000u) ||
        !WriteFont(folder + "new-rewrite.otf", rewrite, 0x00011000u)) {
        return 1;
    }
    std::printf("%zu glyphs, CFF table of about %zu bytes\n", glyphs.size(), total);
    return 0;
}
