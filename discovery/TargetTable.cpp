// The five fonts that the program can revise.
#include "discovery/FolderCheckCtrl.h"

namespace kelvaro {

// Row i of the code, font and patch tables belongs to the same target, so a row number from
// FontCandidateRow also picks its product code and its patch name.
const char g_szTargetCodes[kTargetCount][kTargetSlotSize] = {
    "40311", "40312", "40313", "40314", "40315"};

const char g_szTargetFonts[kTargetCount][kTargetSlotSize] = {
    "QnVeltoriStdDB.otf", "QnKarumeStd-Medium.otf", "QnSelvaStd-UB.otf", "QnDoravinStd-XB.otf",
    "QnDoravinKnStd-XB.otf"};

const char g_szTargetPatches[kTargetCount][kTargetSlotSize] = {
    "QnVeltoriStdDB.pa", "QnKarumeStd-Medium.pa", "QnSelvaStd-UB.pa", "QnDoravinStd-XB.pa",
    "QnDoravinKnStd-XB.pa"};

std::uint32_t g_nFolderCount = 0;

}  // namespace kelvaro
