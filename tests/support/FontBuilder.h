// Writes small CFF OpenType fonts (and deliberately broken ones) for tests, benchmarks and the
// demo. Every font is made from scratch: no byte comes from an existing font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::testsupport {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kSignatureOtto = 0x4F54544Fu;      // "OTTO"
inline constexpr std::uint32_t kSignatureTrueType = 0x00010000u;  // TrueType outlines
inline constexpr std::uint32_t kSignatureTtcf = 0x74746366u;      // "ttcf", a collection

// The 17 table tags the engine accepts, in the order of a sorted directory.
std::vector<std::string> AcceptedTags();

// One name record: the IDs and the string bytes exactly as stored.
struct NameRecord {
    std::uint16_t platformID = 0;
    std::uint16_t encodingID = 0;
    std::uint16_t languageID = 0;
    std::uint16_t nameID = 0;
    Bytes bytes;
};

// Text helpers: single-byte strings as they are; UTF-8 text to UTF-16 big-endian.
Bytes Latin(std::string_view text);
Bytes Utf16Be(std::string_view utf8);

// Table bytes: a name table from records (format 0, strings stored in record order; records
// may share storage when their bytes are equal is NOT done: each gets its own copy), a 54-byte
// head table, and reproducible filler bytes for any other table.
Bytes MakeNameTable(const std::vector<NameRecord>& records);
Bytes MakeHeadTable(std::uint32_t fontRevision);
Bytes MakeFillerTable(std::string_view tag, std::size_t size, std::uint32_t seed = 1);

// Big-endian helpers.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v);
void PutU32(Bytes& b, std::size_t at, std::uint32_t v);
std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t at);
std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at);

// Sum of big-endian 32-bit words (a short last word padded with zeros on the right).
std::uint32_t WordSum(std::span<const std::uint8_t> bytes);

class FontBuilder {
public:
    // The default font: the 17 accepted tags in sorted order, "OTTO", fontRevision 1.0,
    // the default name records (see DefaultNameRecords) and a 256-byte "CFF " table.
    FontBuilder();

    // The default records, in sorted order: Macintosh Roman IDs 1, 2, 3, 4, 6 (the fifth
    // record, holding fontName), 13; Macintosh Japanese ID 1; Windows English IDs 1, 4, 13;
    // Windows Japanese IDs 1, 13. Both Windows name ID 13 records hold the same string, as the
    // engine writes one Windows string into every Windows name ID 13 record.
    static std::vector<NameRecord> DefaultNameRecords(const std::string& fontName,
                                                      const std::string& macNameId13,
                                                      const std::string& winNameId13Utf8);

    FontBuilder& Signature(std::uint32_t signature);
    FontBuilder& FontRevision(std::uint32_t revision);  // the generated head table
    // Regenerate the default name records with these texts (name ID 13: Mac bytes as given,
    // Windows text as UTF-8, stored as UTF-16BE).
    FontBuilder& Names(const std::string& fontName, const std::string& macNameId13,
                       const std::string& winNameId13Utf8);
    FontBuilder& NameRecords(std::vector<NameRecord> records);  // the generated name table
    // Exactly these tables, in this directory order, with generated contents.
    FontBuilder& Tags(const std::vector<std::string>& tags);
    // Contents of one table (added at the end of the directory when missing). Setting "head"
    // or "name" replaces the generated table with these raw bytes.
    FontBuilder& Table(const std::string& tag, Bytes data);
    FontBuilder& Remove(const std::string& tag);
    FontBuilder& CffSize(std::size_t size, std::uint32_t seed = 7);
    // Writes wrong table checksums and a wrong checkSumAdjustment.
    FontBuilder& BreakChecksums(bool broken = true);

    // The font file.
    Bytes Build() const;
    // The bytes of one table as Build writes them (without padding); empty when absent.
    Bytes TableBytes(const std::string& tag) const;
    const std::vector<std::string>& DirectoryTags() const { return m_tags; }

    bool WriteTo(const std::string& path) const;

private:
    Bytes Contents(std::size_t i) const;

    std::uint32_t m_signature = kSignatureOtto;
    std::uint32_t m_revision = 0x00010000u;
    std::vector<NameRecord> m_records;
    std::vector<std::string> m_tags;
    std::vector<Bytes> m_data;
    std::vector<bool> m_raw;  // true: m_data holds the bytes even for head/name
    bool m_brokenChecksums = false;
};

// A table directory entry of a built font, for checks in tests.
struct DirectoryEntry {
    std::string tag;
    std::uint32_t checkSum = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
// Reads the directory of a font image; false when it does not fit the image.
bool ReadDirectory(std::span<const std::uint8_t> font, std::vector<DirectoryEntry>& entries);
// The bytes of a table of a font image (empty when absent or outside the image).
Bytes ExtractTable(std::span<const std::uint8_t> font, const std::string& tag);

}  // namespace kelvaro::testsupport
