/*
 * Works out for --list what a revision run would do, without writing anything. For each font the
 * search recorded, it reads the installed file and its catalogue patch, rebuilds the font in
 * memory and reads the rebuilt head revision. TakeInventory copies the run's stop rule,
 * PrintInventory turns the items into text, and InventoryExitStatus maps them to an exit status.
 * ReadHeadFacts parses a head table out of an image, and RevisionText formats its revision.
 */
#include "app/Inventory.h"

#include "contracts/Contracts.h"
#include "contracts/RunEvents.h"
#include "discovery/FolderCheckCtrl.h"
#include "otf/HeadInfoObject.h"
#include "patch/FontRebuilder.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>

namespace kelvaro {
namespace {

// sfnt tables store numbers big-endian; the caller checks that the four bytes lie inside the span.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(platform::kPathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// fontRevision is 16.16 fixed point, so 0x00010100 = 65792 gives 65792 / 65536 = 1.0039. The hex
// form keeps the exact value that the four-place rounding hides.
std::string RevisionText(std::uint32_t revision) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f (0x%08X)", revision / 65536.0, revision);
    return text;
}

bool ReadHeadFacts(std::span<const std::uint8_t> font, std::uint32_t& revision,
                   std::uint32_t& checkSumAdjustment) {
    constexpr std::size_t kOffsetTableSize = 12;
    constexpr std::size_t kEntrySize = 16;
    // The offset table is 12 bytes with a 16-bit table count at byte 4, then one 16-byte record
    // per table: tag, checksum, offset, length. Every record must lie inside the image before any
    // is read.
    if (font.size() < kOffsetTableSize) return false;
    const std::size_t numTables = (std::size_t{font[4]} << 8) | font[5];
    if (font.size() < kOffsetTableSize + numTables * kEntrySize) return false;
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t entry = kOffsetTableSize + i * kEntrySize;
        if (std::memcmp(font.data() + entry, "head", 4) != 0) continue;
        // The sums are 64-bit so that offset + length cannot wrap past the size check. A bad first
        // head record fails the whole read; no later record is tried.
        const std::uint64_t offset = BigEndian32(font, entry + 8);
        const std::uint64_t length = BigEndian32(font, entry + 12);
        if (length < kHeadTableSize || offset + length > font.size()) return false;
        CHeadInfoObject head;
        if (!head.Read(font.subspan(static_cast<std::size_t>(offset),
                                    static_cast<std::size_t>(length)))) {
            return false;
        }
        revision = head.m_dwFontRevision;
        checkSumAdjustment = head.m_dwCheckSumAdjustment;
        return true;
    }
    return false;
}

std::vector<InventoryItem> TakeInventory(const CFolderCheckCtrl& folderCheck) {
    std::vector<InventoryItem> items;
    bool stopped = false;
    for (int i = 0; i < folderCheck.GetFoundFontCount(); ++i) {
        const FoundFontRecord* record = folderCheck.GetFoundFont(i);
        InventoryItem item;
        item.strPath = record->szPath;
        item.dwInstalledRevision = record->dwFontRevision;
        // After the first failure every later font is marked not reached, as the real run breaks
        // there. A skipped font is not reached either, but it does not set stopped, so the fonts
        // after it still count.
        item.bReached = !stopped;
        if (record->bSkip != 0) {
            item.bReached = false;
            items.push_back(std::move(item));
            continue;
        }
        const PatchCatalogEntry* entry = folderCheck.FindCatalogEntry(record->szPath.c_str());
        std::vector<std::uint8_t> font;
        std::vector<std::uint8_t> patch;
        // A font with no catalogue entry gets the same status as an unreadable font file, and its
        // strPatchFile stays empty, which prints as "(none)".
        if (entry == nullptr || !platform::ReadWholeFile(item.strPath, font)) {
            item.nStatus = UPDATE_ERR_READ_FONT;
        } else {
            item.strPatchFile = FileNameOf(entry->szPatchPath);
            if (!platform::ReadWholeFile(entry->szPatchPath, patch)) {
                item.nStatus = UPDATE_ERR_READ_PATCH;
            } else {
                std::vector<std::uint8_t> revised;
                item.nStatus = RebuildFontInMemory(font, patch, revised);
                std::uint32_t revision = 0;
                std::uint32_t adjustment = 0;
                // revisedRevision stays empty when the rebuild fails or its result has no readable
                // head table. In the second case the item is still UPDATE_OK and would be revised.
                if (item.nStatus == UPDATE_OK && ReadHeadFacts(revised, revision, adjustment)) {
                    item.revisedRevision = revision;
                }
            }
        }
        item.bWouldRevise = item.bReached && item.nStatus == UPDATE_OK;
        // Fonts after a stop are still rebuilt, so the log shows their own status while
        // bWouldRevise stays false.
        if (item.nStatus != UPDATE_OK) stopped = true;
        ReportRunEvent("inventory: " + item.strPath + ": installed revision " +
                       RevisionText(item.dwInstalledRevision) + ", rebuild in memory status " +
                       std::to_string(item.nStatus) +
                       (item.bWouldRevise ? ", would be revised" : ", would not be revised"));
        items.push_back(std::move(item));
    }
    return items;
}

void PrintInventory(std::ostream& out, const std::vector<InventoryItem>& items) {
    out << "kelvaro --list: " << items.size()
        << (items.size() == 1 ? " installed font" : " installed fonts")
        << " that a patch revises\n";
    for (const InventoryItem& item : items) {
        out << item.strPath << '\n';
        out << "    installed revision: " << RevisionText(item.dwInstalledRevision) << '\n';
        out << "    patch: " << (item.strPatchFile.empty() ? "(none)" : item.strPatchFile);
        if (item.revisedRevision) {
            out << ", gives revision " << RevisionText(*item.revisedRevision);
        }
        out << '\n';
        out << "    would be revised: ";
        if (item.bWouldRevise) {
            out << "yes\n";
        } else if (!item.bReached) {
            out << "no (a run stops at an earlier font)\n";
        } else {
            out << "no (the revision would stop here with status " << item.nStatus << ")\n";
        }
    }
}

// Any item counts, whether or not it would be revised, so a list whose first font fails still
// gives kExitFontsWaiting.
int InventoryExitStatus(const std::vector<InventoryItem>& items) {
    return items.empty() ? 0 : kExitFontsWaiting;
}

}  // namespace kelvaro
