#include "app/FrontEndChoice.h"

namespace kelvaro {

FrontEndKind ChooseFrontEnd(const std::optional<std::string>& requested, bool guiBuilt,
                            bool hasDisplay, bool inputIsTerminal, std::string& warning) {
    warning.clear();
    const FrontEndKind fallback = inputIsTerminal ? FrontEndKind::Console : FrontEndKind::Unattended;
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

}  // namespace kelvaro
