// kelvaro-patch info FILE
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "otf/TagHeadObject.h"
#include "otf/TagNameObject.h"
#include "patch/MakeSabunData.h"
#include "platform/FileSystem.h"
#include "tools/kelvaro-patch/Commands.h"
#include "tools/kelvaro-patch/FontFile.h"

namespace kelvaro::tool {
namespace {

// Always reads four bytes and shows unprintable ones as \xNN, so a damaged tag still prints in the
// table.
std::string TagText(const char* tag) { return NameText(reinterpret_cast<const std::uint8_t*>(tag), 4, false); }

// The text in double quotes (appended piece by piece: GCC 12 at -O3 sees a false overlap in
// "\"" + text).
std::string Quoted(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// The result of ReadPatchImage is kept, and listing goes on with whatever was parsed, so a damaged
// patch still shows its header and entries before the failure status.
int PatchInfo(const std::string& path, const std::vector<std::uint8_t>& image) {
    CMakeSabunData patch;
    const bool complete = patch.ReadPatchImage(image);
    // A file shorter than the header has no fields worth printing, so it fails before any output.
    if (image.size() < kPatchHeaderSize) {
        return Fail(9, "info: %s: the patch header is cut short", path.c_str());
    }
    // The 32-byte name field need not be terminated; the zeroed 33rd byte stops strlen.
    char name[33] = {};
    std::memcpy(name, patch.m_szFontName, 32);
    std::printf("patch file %s (%zu bytes)\n", path.c_str(), image.size());
    std::printf("  magic            QOTP\n");
    std::printf("  font name        \"%s\"\n",
                NameText(reinterpret_cast<const std::uint8_t*>(name), std::strlen(name), false).c_str());
    std::printf("  font revision    %s\n", RevisionText(patch.m_dwFontRevision).c_str());
    std::printf("  revised length   %" PRIu32 " bytes\n", patch.m_dwNewFontLength);
    std::printf("  entries          %u\n", static_cast<unsigned>(patch.m_nEntryCount));
    // The reserved words are dumped byte by byte in the host's memory order of the fields.
    const auto* r1 = reinterpret_cast<const std::uint8_t*>(&patch.m_dwReserved1);
    const auto* r2 = reinterpret_cast<const std::uint8_t*>(&patch.m_dwReserved2);
    std::printf("  reserved         %02X %02X %02X %02X  %02X %02X %02X %02X\n", r1[0], r1[1], r1[2],
                r1[3], r2[0], r2[1], r2[2], r2[3]);
    std::printf("  %-3s %-6s %5s %4s %12s %12s %12s  %s\n", "#", "tag", "index", "rank",
                "piece offset", "new length", "new offset", "contents");
    std::size_t k = 0;
    for (const auto& entry : patch.m_arrEntries) {
        std::string contents;
        // An entry without pieces has its table carried over as it is.
        if (!entry->m_bHasPieces) {
            contents = "unchanged";
        } else {
            // The sums are 64-bit, so adding many 32-bit piece lengths cannot overflow.
            std::uint64_t oldBytes = 0;
            std::uint64_t newBytes = 0;
            for (const auto& piece : entry->m_arrOldPieces) oldBytes += piece->m_dwLength;
            for (const auto& piece : entry->m_arrNewPieces) newBytes += piece->m_dwLength;
            char text[160];
            std::snprintf(text, sizeof(text),
                          "%" PRIu64 " bytes from the installed table in %zu old pieces, %" PRIu64
                          " new bytes in %zu new pieces",
                          oldBytes, entry->m_arrOldPieces.GetSize(), newBytes,
                          entry->m_arrNewPieces.size());
            contents = text;
        }
        // Rows are numbered from 0 in the order of m_arrEntries.
        std::printf("  %-3zu %-6s %5u %4u %12" PRIu32 " %12" PRIu32 " %12" PRIu32 "  %s\n", k++,
                    Quoted(TagText(entry->m_szTag)).c_str(),
                    static_cast<unsigned>(entry->m_nIndex), static_cast<unsigned>(entry->m_nOffsetRank),
                    entry->m_dwPieceOffset, entry->m_dwNewLength, entry->m_dwNewOffset,
                    contents.c_str());
    }
    if (!complete) {
        return Fail(9, "info: %s: the patch is cut short or a piece block lies outside it",
                    path.c_str());
    }
    return 0;
}

// Prints the offset table, then every directory entry, then the first head table's revision and
// details of the first name table.
int FontInfo(const std::string& path) {
    FontFile font;
    std::string error;
    if (!font.Load(path, error)) return Fail(1, "info: %s", error.c_str());
    const COpenTypeHeader& h = font.header;
    std::printf("font file %s (%zu bytes)\n", path.c_str(), font.image.size());
    std::printf("  sfnt version     \"OTTO\" (0x%08X)\n", h.m_dwSfntVersion);
    std::printf("  numTables        %u\n", h.m_wNumTables);
    std::printf("  searchRange      %u\n", h.m_wSearchRange);
    std::printf("  entrySelector    %u\n", h.m_wEntrySelector);
    std::printf("  rangeShift       %u\n", h.m_wRangeShift);
    std::printf("  %-3s %-6s %10s %10s %10s\n", "#", "tag", "checksum", "offset", "length");
    bool allInside = true;
    // Every entry is printed even when it lies outside the file; the failure status comes only
    // after the whole listing.
    for (const auto& table : font.tables) {
        std::printf("  %-3d %-6s 0x%08X %10" PRIu32 " %10" PRIu32 "%s\n", table->m_nDirIndex,
                    Quoted(TagText(table->m_szTag)).c_str(), table->m_dwCheckSum,
                    table->m_dwOffset, table->m_dwLength,
                    table->IsInImage() ? "" : "  (outside the file)");
        allInside = allInside && table->IsInImage();
    }
    // Only the first head table is shown; the loop ends after it, whether or not it could be read.
    for (std::size_t i = 0; i < font.tables.size(); ++i) {
        if (std::strcmp(font.tables[i]->m_szTag, "head") != 0) continue;
        CTagHeadObject head;
        head.ReadEntry(kTypeHeadTable, font.image, font.EntryOffset(i));
        if (head.ReadHead(font.image)) {
            std::printf("  head fontRevision %s\n", RevisionText(head.m_HeadInfo.m_dwFontRevision).c_str());
        } else {
            std::printf("  head table unreadable\n");
        }
        break;
    }
    for (std::size_t i = 0; i < font.tables.size(); ++i) {
        if (std::strcmp(font.tables[i]->m_szTag, "name") != 0) continue;
        CTagNameObject name;
        name.ReadEntry(kTypeNameTableEntry, font.image, font.EntryOffset(i));
        if (!name.ReadName(font.image)) {
            std::printf("  name table unreadable (a record or string lies outside it)\n");
            break;
        }
        const auto& records = name.m_NameTable.m_arrRecords;
        // Strings from platforms 3 and 0 are decoded as UTF-16BE; all others as single bytes.
        auto show = [](const char* label, const CNameRecordObject& r) {
            std::printf("  %s (%u, %u, 0x%04X, %u): \"%s\"\n", label, r.m_wPlatformID,
                        r.m_wEncodingID, r.m_wLanguageID, r.m_wNameID,
                        NameText(r.m_szString.data(), r.m_wLength,
                                 r.m_wPlatformID == 3 || r.m_wPlatformID == 0)
                            .c_str());
        };
        // The fifth record (index 4) is the one named by apply's mismatch message.
        if (records.size() >= 5) {
            show("fifth name record", *records[4]);
        } else {
            std::printf("  fifth name record: none (%zu records)\n", records.size());
        }
        bool any13 = false;
        // Every name ID 13 record is shown, from any platform or language.
        for (const auto& record : records) {
            if (record->m_wNameID != 13) continue;
            show("name ID 13", *record);
            any13 = true;
        }
        if (!any13) std::printf("  name ID 13: none\n");
        break;
    }
    // Runs after the full listing, so the output is complete even for a damaged font.
    if (!allInside) return Fail(1, "info: %s: a table lies outside the file", path.c_str());
    return 0;
}

}  // namespace

int RunInfoCommand(int argc, char** argv) {
    // --help counts only as the sole argument; "info --help X" is a usage error.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: kelvaro-patch info FILE");
        return 0;
    }
    if (argc != 2) return Fail(kUsageError, "info: usage: kelvaro-patch info FILE");
    const std::string path = argv[1];
    std::vector<std::uint8_t> image;
    if (!platform::ReadWholeFile(path, image)) return Fail(1, "info: cannot read %s", path.c_str());
    if (image.empty()) return Fail(1, "info: %s is empty", path.c_str());
    // Patches are recognised by their four magic bytes; anything else goes to FontInfo, which
    // rejects files that do not begin with "OTTO".
    if (image.size() >= 4 && std::memcmp(image.data(), kPatchMagic, 4) == 0) {
        return PatchInfo(path, image);
    }
    return FontInfo(path);
}

}  // namespace kelvaro::tool
