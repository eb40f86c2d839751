// Which front end shows the dialogs: KELVARO_FRONTEND=gui|console|unattended, or else the GUI
// where a display is reachable (and the GUI is built), the console when standard input is a
// terminal, unattended otherwise.
#pragma once

#include <optional>
#include <string>

namespace kelvaro {

enum class FrontEndKind { Gui, Console, Unattended };

// The choice from the variable's value (nullopt when unset) and what the system offers.
// An unknown value is reported in warning and then ignored.
FrontEndKind ChooseFrontEnd(const std::optional<std::string>& requested, bool guiBuilt,
                            bool hasDisplay, bool inputIsTerminal, std::string& warning);

}  // namespace kelvaro
