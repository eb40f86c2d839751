// kelvaro: revises the installed fonts from the patch files in `host` beside this executable.
// Takes no arguments; the exit status tells how the run ended (the README lists the codes).
#include "app/FrontEndChoice.h"
#include "app/KelvaroApp.h"
#include "platform/System.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/TextFrontEnd.h"

#include <iostream>
#include <memory>

int main() {
    using namespace kelvaro;
#ifdef KELVARO_HAVE_GUI
    constexpr bool guiBuilt = true;
#else
    constexpr bool guiBuilt = false;
#endif
    std::string warning;
    FrontEndKind kind = ChooseFrontEnd(platform::GetEnvironmentVariable("KELVARO_FRONTEND"),
                                       guiBuilt, platform::HasDisplay(),
                                       platform::IsStandardInputTerminal(), warning);
    if (!warning.empty()) {
        std::cerr << warning << '\n';
    }

    std::unique_ptr<platform::CFrontEnd> frontEnd;
    std::unique_ptr<platform::CTerminalKeySource> keys;
#ifdef KELVARO_HAVE_GUI
    if (kind == FrontEndKind::Gui) {
        frontEnd = platform::CreateGuiFrontEnd();
        if (!frontEnd) {
            std::cerr << "kelvaro: the display cannot be opened; using the text front end\n";
            kind = platform::IsStandardInputTerminal() ? FrontEndKind::Console
                                                       : FrontEndKind::Unattended;
        }
    }
#endif
    if (!frontEnd) {
        if (kind == FrontEndKind::Console) {
            keys = std::make_unique<platform::CTerminalKeySource>();
            frontEnd = std::make_unique<platform::CConsoleFrontEnd>(*keys, std::cout);
        } else {
            frontEnd = std::make_unique<platform::CUnattendedFrontEnd>(std::cout);
        }
    }
    platform::SetFrontEnd(frontEnd.get());
    int status = 0;
    {
        CKelvaroApp app;
        status = app.Run();
    }
    platform::SetFrontEnd(nullptr);
    return status;
}
