/*
 * Picks the front end from the KELVARO_FRONTEND value and what the system offers, and fills a
 * warning for a value it ignores. A known named value wins. Otherwise the GUI is chosen when it is
 * built and a display exists, else the console when input is a terminal, else None, for which
 * NoFrontEndMessage gives the text.
 */
#include "app/FrontEndChoice.h"

namespace kelvaro {

FrontEndKind ChooseFrontEnd(const std::optional<std::string>& requested, bool guiBuilt,
                            bool hasDisplay, bool inputIsTerminal, std::string& warning) {
    warning.clear();
    // Never the unattended front end by default: it would revise the fonts with nobody asked.
    const FrontEndKind fallback = inputIsTerminal ? FrontEndKind::Console : FrontEndKind::None;
    // An empty value counts as unset and gives no warning. Matching is case-sensitive, so "GUI" is
    // reported as unknown and then ignored.
    if (requested.has_value() && !requested->empty()) {
        if (*requested == "console") {
            return FrontEndKind::Console;
        }
        if (*requested == "unattended") {
            return FrontEndKind::Unattended;
        }
        if (*requested == "gui") {
            if (guiBuilt) {
                return FrontEndKind::Gui;
            }
            warning = "kelvaro: this build has no desktop front end; KELVARO_FRONTEND=gui ignored";
            return fallback;
        }
        warning = "kelvaro: unknown KELVARO_FRONTEND value \"" + *requested +
                  "\" ignored (gui, console or unattended)";
    }
    if (guiBuilt && hasDisplay) {
        return FrontEndKind::Gui;
    }
    return fallback;
}

const char* NoFrontEndMessage() {
    return "kelvaro: nobody can be asked here (no display that opens, and standard input is not a "
           "terminal); nothing was searched or revised. Start it on a desktop or a terminal, or "
           "set KELVARO_FRONTEND=unattended to revise every font found without questions.";
}

}  // namespace kelvaro
