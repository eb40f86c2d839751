// Which front end shows the dialogs: KELVARO_FRONTEND=gui|console|unattended, or else the GUI
// where a display is reachable (and the GUI is built), else the console when standard input is
// a terminal. The unattended front end answers every question by itself, so it runs only when it
// is asked for by name; where nobody can be asked the program ends before its first dialog.
#pragma once

#include <optional>
#include <string>

namespace kelvaro {

// Exit status of a start where no front end can ask the user: nothing was searched or revised.
inline constexpr int kExitNoFrontEnd = 25;

// None: no display and no terminal, and the unattended front end was not asked for.
enum class FrontEndKind { Gui, Console, Unattended, None };

// The choice from the variable's value (nullopt when unset) and what the system offers.
// An unknown value, or "gui" in a build without it, is reported in warning and then ignored.
FrontEndKind ChooseFrontEnd(const std::optional<std::string>& requested, bool guiBuilt,
                            bool hasDisplay, bool inputIsTerminal, std::string& warning);

// What the program says on standard error when it ends with kExitNoFrontEnd.
const char* NoFrontEndMessage();

}  // namespace kelvaro
