// The inventory (--list): for each font the search found, what a revision run would do with it,
// found out by rebuilding the font in memory from its patch. Nothing on disk is changed.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace kelvaro {

class CFolderCheckCtrl;

// Exit status of --list when at least one installed font is the release that a patch revises,
// that is, waits for a revision (0 when none does).
inline constexpr int kExitFontsWaiting = 30;

struct InventoryItem {
    std::string strPath;
    std::uint32_t dwInstalledRevision = 0;
    std::string strPatchFile;                     // the patch's file name; empty when none fits
    std::optional<std::uint32_t> revisedRevision;  // head fontRevision of the rebuilt font
    std::int32_t nStatus = 0;                      // UpdateStatus of the rebuild in memory
    bool bWouldRevise = false;
    bool bReached = true;  // false: a run would stop at an earlier font first
};

// One item per found font, in search order. A run stops at the first font that fails, so the
// fonts after one whose rebuild fails are not reached.
std::vector<InventoryItem> TakeInventory(const CFolderCheckCtrl& folderCheck);

// The inventory as text, one block per font.
void PrintInventory(std::ostream& out, const std::vector<InventoryItem>& items);

// kExitFontsWaiting when there is an item, else 0.
int InventoryExitStatus(const std::vector<InventoryItem>& items);

// The head fontRevision and checkSumAdjustment of a font image; false when the image has no
// complete head table inside it.
bool ReadHeadFacts(std::span<const std::uint8_t> font, std::uint32_t& revision,
                   std::uint32_t& checkSumAdjustment);

// "1.0039 (0x00010100)"
std::string RevisionText(std::uint32_t revision);

}  // namespace kelvaro
