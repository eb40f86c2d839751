/*
 * Builds OpenType-style font images in memory from three parallel lists: tags, table bytes and raw
 * flags. The head and name tables are generated at build time unless a caller supplied raw bytes
 * for them. Setters only record choices; Build lays out the 12-byte header, one 16-byte directory
 * entry per tag and each table padded to four bytes, then fills in the checksums and the head
 * checkSumAdjustment. TableBytes, ReadDirectory and ExtractTable read images back through the same
 * directory layout, so tests can compare the tables of an installed font and a revised one.
 */
#include "tests/support/FontBuilder.h"

#include <algorithm>
#include <fstream>

namespace kelvaro::testsupport {

std::vector<std::string> AcceptedTags() {
    return {"BASE", "CFF ", "EBDT", "EBLC", "GPOS", "GSUB", "OS/2", "VORG", "cmap",
            "head", "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx"};
}

Bytes Latin(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Decodes each UTF-8 sequence from its lead byte and re-encodes it as big-endian 16-bit units. A
// byte below 0xC0 in lead position, including a stray continuation byte, becomes one unit of its
// own value. A sequence cut short by the end of the input keeps only the bytes present.
Bytes Utf16Be(std::string_view utf8) {
    Bytes out;
    auto put = [&out](std::uint32_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<std::uint8_t>(utf8[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) { cp = c & 0x07u; n = 4; }
        else if (c >= 0xE0) { cp = c & 0x0Fu; n = 3; }
        else if (c >= 0xC0) { cp = c & 0x1Fu; n = 2; }
        // Each continuation byte adds six bits: "ク" (E3 82 AF) starts at 0x3, becomes 0xC2 and
        // then 0x30AF, which is written as 0x30 0xAF.
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3Fu);
        }
        i += n;
        // Code points above the Basic Multilingual Plane become surrogate pairs: U+1F600 leaves
        // 0xF600 after the subtraction, giving 0xD800 + 0x3D = 0xD83D and then 0xDC00 + 0x200 =
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

// at() makes a write past the end throw std::out_of_range instead of growing the buffer, so
// callers size the buffer before writing.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v & 0xFF);
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutU16(b, at, static_cast<std::uint16_t>(v >> 16));
    PutU16(b, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Indexing is unchecked, so callers such as ReadDirectory confirm the image is long enough before
// reading.
std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
    return (static_cast<std::uint32_t>(GetU16(b, at)) << 16) | GetU16(b, at + 2);
}

// The sum wraps modulo 2^32 as unsigned arithmetic does. Bytes {1,2,3,4,5} give 0x01020304 +
// 0x05000000 = 0x06020304, the same as for the table padded to four bytes, so Build can sum the
// unpadded data.
std::uint32_t WordSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0u);
        }
        sum += word;
    }
    return sum;
}

// The table starts as the 6-byte header plus 12 bytes per record, and each string is appended
// after the records. stringOffset therefore equals that size (30 for two records), and each
// record's offset counts the lengths of the earlier strings from there.
Bytes MakeNameTable(const std::vector<NameRecord>& records) {
    const std::size_t storage = 6 + 12 * records.size();
    Bytes t(storage);
    PutU16(t, 0, 0);
    PutU16(t, 2, static_cast<std::uint16_t>(records.size()));
    PutU16(t, 4, static_cast<std::uint16_t>(storage));
    std::size_t offset = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NameRecord& r = records[i];
        const std::size_t at = 6 + 12 * i;
        PutU16(t, at, r.platformID);
        PutU16(t, at + 2, r.encodingID);
        PutU16(t, at + 4, r.languageID);
        PutU16(t, at + 6, r.nameID);
        PutU16(t, at + 8, static_cast<std::uint16_t>(r.bytes.size()));
        PutU16(t, at + 10, static_cast<std::uint16_t>(offset));
        t.insert(t.end(), r.bytes.begin(), r.bytes.end());
        offset += r.bytes.size();
    }
    return t;
}

// Field positions follow the OpenType head layout. The created and modified timestamps get fixed
// byte patterns so every build is byte-identical. The signed bounding-box values are stored in
// two's complement, so -50 is written as 0xFFCE.
Bytes MakeHeadTable(std::uint32_t fontRevision) {
    Bytes h(54);
    PutU32(h, 0, 0x00010000u);
    PutU32(h, 4, fontRevision);
    PutU32(h, 8, 0);            // checkSumAdjustment, set by Build
    PutU32(h, 12, 0x5F0F3CF5u);  // magic number
    PutU16(h, 16, 0x0003);
    PutU16(h, 18, 1000);
    for (std::size_t i = 0; i < 8; ++i) {
        h[20 + i] = static_cast<std::uint8_t>(0x10 + i);  // created
        h[28 + i] = static_cast<std::uint8_t>(0x20 + i);  // modified
    }
    PutU16(h, 36, static_cast<std::uint16_t>(-50));
    PutU16(h, 38, static_cast<std::uint16_t>(-120));
    PutU16(h, 40, 1050);
    PutU16(h, 42, 880);
    PutU16(h, 44, 0);
    PutU16(h, 46, 3);
    PutU16(h, 48, 2);
    PutU16(h, 50, 0);
    PutU16(h, 52, 0);
    return h;
}

// Seeds a 32-bit state from the seed and every tag byte, then runs one xorshift step per output
// byte and keeps its top eight bits. The same tag, size and seed therefore always give the same
// bytes.
Bytes MakeFillerTable(std::string_view tag, std::size_t size, std::uint32_t seed) {
    std::uint32_t state = seed * 2654435761u;
    for (char c : tag) state = state * 31u + static_cast<std::uint8_t>(c);
    Bytes data(size);
    for (auto& byte : data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return data;
}

std::vector<NameRecord> FontBuilder::DefaultNameRecords(const std::string& fontName,
                                                        const std::string& macNameId13,
                                                        const std::string& winNameId13Utf8) {
    // Shift-JIS bytes of a katakana family name ("クエン" in the Japanese Mac record).
    const Bytes sjisFamily{0x83, 0x4E, 0x83, 0x47, 0x83, 0x93};
    return {
        {1, 0, 0, 1, Latin("Qn Veltori Std")},
        {1, 0, 0, 2, Latin("DB")},
        {1, 0, 0, 3, Latin("Quentlar: Qn Veltori Std DB: 2026")},
        {1, 0, 0, 4, Latin("Qn Veltori Std DB")},
        {1, 0, 0, 6, Latin(fontName)},
        {1, 0, 0, 13, Latin(macNameId13)},
        {1, 1, 11, 1, sjisFamily},
        {3, 1, 0x0409, 1, Utf16Be("Qn Veltori Std")},
        {3, 1, 0x0409, 4, Utf16Be("Qn Veltori Std DB")},
        {3, 1, 0x0409, 13, Utf16Be(winNameId13Utf8)},
        {3, 1, 0x0411, 1, Utf16Be("クエン ヴェルトリ")},
        {3, 1, 0x0411, 13, Utf16Be(winNameId13Utf8)},
    };
}

// Tags marks every table as not raw, so head and name are generated from m_revision and m_records
// only when Build runs. Later FontRevision or Names calls therefore take effect whatever their
// order.
FontBuilder::FontBuilder() {
    m_records = DefaultNameRecords("QnVeltoriStd-DB", "Licensed to: Mac user 0001",
                                   "Licensed to: Windows user 0001");
    Tags(AcceptedTags());
}

FontBuilder& FontBuilder::Signature(std::uint32_t signature) {
    m_signature = signature;
    return *this;
}

FontBuilder& FontBuilder::FontRevision(std::uint32_t revision) {
    m_revision = revision;
    return *this;
}

FontBuilder& FontBuilder::Names(const std::string& fontName, const std::string& macNameId13,
                                const std::string& winNameId13Utf8) {
    m_records = DefaultNameRecords(fontName, macNameId13, winNameId13Utf8);
    return *this;
}

FontBuilder& FontBuilder::NameRecords(std::vector<NameRecord> records) {
    m_records = std::move(records);
    return *this;
}

// Replaces the whole directory and discards any raw tables set earlier. Filler is made for head
// and name too, but Contents ignores it while their raw flag is false.
FontBuilder& FontBuilder::Tags(const std::vector<std::string>& tags) {
    m_tags.clear();
    m_data.clear();
    m_raw.clear();
    for (const auto& tag : tags) {
        m_tags.push_back(tag);
        // The size depends on the first tag byte: "GSUB" starts with 'G' (71), and 71 % 7 = 1,
        // giving 32 + 6 = 38 bytes. For an empty tag, tag[0] is the terminating '\0', giving 32.
        std::size_t size = 32 + (static_cast<std::size_t>(static_cast<std::uint8_t>(tag[0])) % 7) * 6;
        if (tag == "CFF ") size = 256;
        m_data.push_back(MakeFillerTable(tag, size));
        m_raw.push_back(false);
    }
    return *this;
}

// A tag not yet present is appended, so the directory stays sorted only if that tag sorts after
// all the others. Setting raw to true makes Contents return these bytes even for head and name.
FontBuilder& FontBuilder::Table(const std::string& tag, Bytes data) {
    auto it = std::find(m_tags.begin(), m_tags.end(), tag);
    if (it == m_tags.end()) {
        m_tags.push_back(tag);
        m_data.push_back(std::move(data));
        m_raw.push_back(true);
    } else {
        const auto i = static_cast<std::size_t>(it - m_tags.begin());
        m_data[i] = std::move(data);
        m_raw[i] = true;
    }
    return *this;
}

// All three parallel vectors are erased at the same index so they stay aligned; an absent tag
// leaves the builder unchanged.
FontBuilder& FontBuilder::Remove(const std::string& tag) {
    auto it = std::find(m_tags.begin(), m_tags.end(), tag);
    if (it != m_tags.end()) {
        const auto i = it - m_tags.begin();
        m_tags.erase(it);
        m_data.erase(m_data.begin() + i);
        m_raw.erase(m_raw.begin() + i);
    }
    return *this;
}

// Goes through Table, so an existing "CFF " entry keeps its directory position while its bytes are
// replaced.
FontBuilder& FontBuilder::CffSize(std::size_t size, std::uint32_t seed) {
    return Table("CFF ", MakeFillerTable("CFF ", size, seed));
}

FontBuilder& FontBuilder::BreakChecksums(bool broken) {
    m_brokenChecksums = broken;
    return *this;
}

// Only head and name are ever generated here. Every other table, and head or name once set through
// Table, comes from m_data.
Bytes FontBuilder::Contents(std::size_t i) const {
    if (!m_raw[i]) {
        if (m_tags[i] == "head") return MakeHeadTable(m_revision);
        if (m_tags[i] == "name") return MakeNameTable(m_records);
    }
    return m_data[i];
}

// For head this builds the whole font and extracts the first head entry. That is the entry Build
// patches when it holds at least 12 bytes, which is why the size test matches Build's.
Bytes FontBuilder::TableBytes(const std::string& tag) const {
    auto it = std::find(m_tags.begin(), m_tags.end(), tag);
    if (it == m_tags.end()) return {};
    Bytes b = Contents(static_cast<std::size_t>(it - m_tags.begin()));
    if (tag == "head" && b.size() >= 12) {
        // As Build writes it: with the checkSumAdjustment.
        const Bytes font = Build();
        return ExtractTable(font, tag);
    }
    return b;
}

Bytes FontBuilder::Build() const {
    const std::size_t n = m_tags.size();
    std::uint16_t entrySelector = 0;
    while ((2u << entrySelector) <= n) ++entrySelector;
    const auto searchRange = static_cast<std::uint16_t>(n == 0 ? 0 : (16u << entrySelector));
    Bytes font(12 + 16 * n);
    PutU32(font, 0, m_signature);
    PutU16(font, 4, static_cast<std::uint16_t>(n));
    PutU16(font, 6, searchRange);
    PutU16(font, 8, entrySelector);
    PutU16(font, 10, static_cast<std::uint16_t>(16 * n - searchRange));
    std::size_t headOffset = 0;
    bool hasHead = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Bytes data = Contents(i);
        const std::size_t offset = font.size();
        font.insert(font.end(), data.begin(), data.end());
        // Each table starts on a four-byte boundary. The directory records the unpadded length,
        // and the zero padding stays in the image.
        font.resize((font.size() + 3) & ~static_cast<std::size_t>(3));
        const std::size_t at = 12 + 16 * i;
        for (std::size_t k = 0; k < 4; ++k) {
            // Tags shorter than four characters are padded with spaces, and longer ones are cut to
            // four.
            font[at + k] = static_cast<std::uint8_t>(k < m_tags[i].size() ? m_tags[i][k] : ' ');
        }
        // The checksum covers the table as Contents returns it, so for a generated head it is
        // computed while checkSumAdjustment is still zero.
        PutU32(font, at + 4, WordSum(data) + (m_brokenChecksums ? 1u : 0u));
        PutU32(font, at + 8, static_cast<std::uint32_t>(offset));
        PutU32(font, at + 12, static_cast<std::uint32_t>(data.size()));
        // Only the first head of at least 12 bytes gets the adjustment, since a shorter one has no
        // room for the field at offset 8.
        if (m_tags[i] == "head" && data.size() >= 12 && !hasHead) {
            hasHead = true;
            headOffset = offset;
        }
    }
    if (hasHead) {
        // The field is zeroed before summing so that a raw head with bytes there does not count
        // toward its own adjustment. The final value makes the word sum of the whole image equal
        // 0xB1B0AFBA, and BreakChecksums adds one to spoil it.
        PutU32(font, headOffset + 8, 0);
        const std::uint32_t adjustment = 0xB1B0AFBAu - WordSum(font);
        PutU32(font, headOffset + 8, adjustment + (m_brokenChecksums ? 1u : 0u));
    }
    return font;
}

// trunc replaces any existing file. The result reflects both opening and writing, so an unwritable
// path gives false.
bool FontBuilder::WriteTo(const std::string& path) const {
    const Bytes font = Build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    return static_cast<bool>(out);
}

// Only the header and directory are bounds-checked here; table offsets and lengths are returned as
// stored and are checked by ExtractTable.
bool ReadDirectory(std::span<const std::uint8_t> font, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    if (font.size() < 12) return false;
    const std::size_t n = GetU16(font, 4);
    // With numTables at offset 4 equal to 3, the image needs at least 12 + 48 = 60 bytes.
    if (font.size() < 12 + 16 * n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = 12 + 16 * i;
        DirectoryEntry e;
        e.tag.assign(reinterpret_cast<const char*>(font.data() + at), 4);
        e.checkSum = GetU32(font, at + 4);
        e.offset = GetU32(font, at + 8);
        e.length = GetU32(font, at + 12);
        entries.push_back(e);
    }
    return true;
}

Bytes ExtractTable(std::span<const std::uint8_t> font, const std::string& tag) {
    std::vector<DirectoryEntry> entries;
    if (!ReadDirectory(font, entries)) return {};
    // The first entry with a matching tag wins, even when the directory holds duplicates.
    for (const auto& e : entries) {
        if (e.tag != tag) continue;
        // The sum is taken in 64 bits so a huge offset plus length cannot wrap past the check. A
        // table lying outside the image yields empty bytes, the same result as an absent one.
        if (static_cast<std::uint64_t>(e.offset) + e.length > font.size()) return {};
        return Bytes(font.data() + e.offset, font.data() + e.offset + e.length);
    }
    return {};
}

}  // namespace kelvaro::testsupport
