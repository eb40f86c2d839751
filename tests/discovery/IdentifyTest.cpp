// Identification of a candidate file from what it holds on disk: only the offset table, the
// directory, head and name are read, and the outcome is the one the whole image gives.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "patch/OpenTypeManager.h"
#include "tests/discovery/DiscoveryFixture.h"

namespace kelvaro::discoverytest {
namespace {

using IdentifyTest = DiscoveryFixture;

// One release: its name and revision go into both the built font and the catalogue entry used to
// identify it.
const Release kVeltori{"QnVeltoriStd-DB", 0x00010000u};

// Byte offset of the directory entry of tag in font; 0 when the font has none.
std::size_t EntryOf(const Bytes& font, const char* tag) {
    // The number of tables is the 16-bit value at offset 4 of the offset table. Directory entries
    // follow from offset 12, 16 bytes each: tag, checksum, offset at +8, length at +12.
    const std::size_t count = testsupport::GetU16(font, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 12 + 16 * i;
        if (std::string(font.begin() + static_cast<std::ptrdiff_t>(at),
                        font.begin() + static_cast<std::ptrdiff_t>(at + 4)) == tag) {
            return at;
        }
    }
    // 0 can mean "none" because offset 0 holds the offset table, never a directory entry.
    return 0;
}

PatchCatalogEntry EntryFor(const Release& release) {
    // Value-initialisation zeroes szFontName, so the copied name stays NUL-terminated as long as
    // it is shorter than the field.
    PatchCatalogEntry entry{};
    std::copy(release.fontName.begin(), release.fontName.end(), entry.szFontName);
    entry.dwFontRevision = release.revision;
    return entry;
}

TEST_F(IdentifyTest, TheFileGivesTheOutcomeOfItsWholeImage) {
    const Bytes font = MakeFont(kVeltori);
    const std::size_t head = EntryOf(font, "head");
    const std::size_t name = EntryOf(font, "name");
    ASSERT_NE(head, 0u);
    ASSERT_NE(name, 0u);
    const std::uint32_t headOffset = testsupport::GetU32(font, head + 8);
    const std::uint32_t nameOffset = testsupport::GetU32(font, name + 8);
    const std::uint32_t nameLength = testsupport::GetU32(font, name + 12);
    // The file size as a 32-bit value, used for the offset and length edge cases below.
    const auto size = static_cast<std::uint32_t>(font.size());

    struct Case {
        const char* what;
        Bytes bytes;
        bool identified;
    };
    std::vector<Case> cases;
    // Each case copies the good font, applies one change and records whether the change should
    // still be identified.
    auto with = [&](const char* what, bool identified, auto change) {
        Bytes bytes = font;
        change(bytes);
        cases.push_back({what, std::move(bytes), identified});
    };
    with("the release itself", true, [](Bytes&) {});
    with("revision one lower bit", false,
         [&](Bytes& b) { testsupport::PutU32(b, headOffset + 4, kVeltori.revision ^ 1u); });
    // Twelve bytes is exactly an offset table with no directory.
    with("offset table only", false, [](Bytes& b) { b.resize(12); });
    with("shorter than an offset table", false, [](Bytes& b) { b.resize(11); });
    // Cuts the file to 12 + 16 × 17 − 1 = 283 bytes, one byte short of room for seventeen
    // directory entries.
    with("directory past the end", false, [&](Bytes& b) { b.resize(12 + 16 * 17 - 1); });
    // The sfnt version 0x00010000 marks TrueType outlines; only the release's own version is
    // accepted.
    with("TrueType outlines", false, [](Bytes& b) { testsupport::PutU32(b, 0, 0x00010000u); });
    // A head length of 53 is one byte short of the 54-byte fixed part.
    with("head shorter than its fixed part", false,
         [&](Bytes& b) { testsupport::PutU32(b, head + 12, 53); });
    // Moving head to size − 53 leaves only 53 bytes before the file's end.
    with("head beyond the end", false,
         [&](Bytes& b) { testsupport::PutU32(b, head + 8, size - 53); });
    // With this length, offset plus length overflows 32 bits, so a bounds check that adds them
    // must not let the wrap pass.
    with("head length past every limit", false,
         [&](Bytes& b) { testsupport::PutU32(b, head + 12, 0xFFFFFFF0u); });
    with("head offset wrapping around", false,
         [&](Bytes& b) { testsupport::PutU32(b, head + 8, 0xFFFFFFF0u); });
    // A copy of head's 54 bytes is appended and the directory pointed at it, so head ends exactly
    // at the file's end. This boundary must be accepted.
    with("head ending at the file's end", true, [&](Bytes& b) {
        b.resize(size + 54);
        std::copy_n(font.data() + headOffset, 54, b.data() + size);
        testsupport::PutU32(b, head + 8, size);
    });
    // Tags are compared byte for byte, so changing the case of two letters leaves the font with no
    // head.
    with("no head", false, [&](Bytes& b) { b[head] = 'h'; b[head + 1] = 'E'; });
    with("no name", false, [&](Bytes& b) { b[name] = 'N'; });
    // One byte past the end is rejected; the next case, ending exactly at the end, is accepted.
    with("name one byte past the end", false,
         [&](Bytes& b) { testsupport::PutU32(b, name + 12, size - nameOffset + 1); });
    with("name reaching the end", true,
         [&](Bytes& b) { testsupport::PutU32(b, name + 12, size - nameOffset); });
    // The name table's record count is the 16-bit value at offset 2 of the table.
    with("name of two records", false, [&](Bytes& b) { testsupport::PutU16(b, nameOffset + 2, 2); });
    // 42 bytes is the 6-byte name header plus three 12-byte records.
    with("name records past its length", false,
         [&](Bytes& b) { testsupport::PutU32(b, name + 12, 6 + 12 * 3); });
    with("name longer than the part a parse can reach", true, [&](Bytes& b) {
        // The file is zero-padded so that a 3 MiB (3,145,728-byte) name length still lies inside
        // it.
        b.resize(nameOffset + (3u << 20), 0);
        testsupport::PutU32(b, name + 12, 3u << 20);
    });
    with("name string outside a name cut short", false,
         [&](Bytes& b) { testsupport::PutU32(b, name + 12, nameLength - 1); });

    for (const Case& c : cases) {
        const std::string path = Put(std::string("fonts/") + c.what + ".otf", c.bytes);
        const PatchCatalogEntry entry = EntryFor(kVeltori);
        // Both revisions start from the same marker value, so a path that never writes its output
        // still compares equal to one that also does not.
        std::uint32_t fromFile = 0xDEADBEEFu;
        std::uint32_t fromImage = 0xDEADBEEFu;
        COpenTypeManager byFile;
        COpenTypeManager byImage;
        const bool fileResult = byFile.IdentifyFont(path.c_str(), entry, fromFile);
        // Reading from disk must give the same result as parsing the whole image in memory.
        EXPECT_EQ(fileResult, byImage.IdentifyImage(c.bytes, entry, fromImage)) << c.what;
        EXPECT_EQ(fileResult, c.identified) << c.what;
        EXPECT_EQ(fromFile, fromImage) << c.what;
    }
}

TEST_F(IdentifyTest, HugeFilesArePassedOverAtTheirSize) {
    // Sparse files: only the font at their start takes room on the disk.
    struct Case {
        const char* name;
        std::uintmax_t size;
        bool identified;
    };
    // 0x7FFFFFFF is accepted; 0x80000000 and anything larger is passed over on its size alone.
    const Case cases[] = {
        {"QnVeltoriStdDB-2g.otf", 0x7FFFFFFFu, true},          // the largest image there may be
        {"QnVeltoriStdDB-2g1.otf", 0x80000000u, false},
        {"QnVeltoriStdDB-big.otf", 2'500'000'000u, false},
        {"QnVeltoriStdDB.otf.bak", 100'000'000'000u, false},  // 100 GB
    };
    for (const Case& c : cases) {
        const std::string path = Put("fonts/" + std::string(c.name), MakeFont(kVeltori));
        std::error_code error;
        // Growing the file leaves a hole after the font, so no data is written to disk.
        std::filesystem::resize_file(path, c.size, error);
        // A failed resize skips the test, including the cases after this one.
        if (error) GTEST_SKIP() << "no sparse file of " << c.size << " bytes here: " << error.message();
        const PatchCatalogEntry entry = EntryFor(kVeltori);
        std::uint32_t revision = 0;
        COpenTypeManager manager;
        EXPECT_EQ(manager.IdentifyFont(path.c_str(), entry, revision), c.identified) << c.name;
        // Removing the file frees the large sparse file at once; an error here is ignored.
        std::filesystem::remove(path, error);
    }
}

}  // namespace
}  // namespace kelvaro::discoverytest
