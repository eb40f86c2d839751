// kelvaro: revises the installed fonts from the patch files in `host` beside this executable.
// Takes no arguments; the exit status tells how the run ended (the README lists the codes).
#include "app/FrontEndChoice.h"
#include "app/KelvaroApp.h"
#include "platform/GuardedMain.h"
#include "platform/System.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/TextFrontEnd.h"

#include <iostream>
#include <memory>

namespace kelvaro {

namespace {

#ifdef KELVARO_HAVE_GUI
constexpr bool kGuiBuilt = true;
#else
constexpr bool kGuiBuilt = false;
#endif

// The front end of the run with the key source that the console reads.
struct OpenedFrontEnd {
    std::unique_ptr<platform::CTerminalKeySource> keys;
    std::unique_ptr<platform::CFrontEnd> frontEnd;   // null: nobody can be asked
};

// Opens the chosen front end. When the display cannot be opened the console takes over on a
// terminal; otherwise there is nobody to ask.
OpenedFrontEnd OpenFrontEnd(FrontEndKind kind) {
    OpenedFrontEnd opened;
#ifdef KELVARO_HAVE_GUI
    if (kind == FrontEndKind::Gui) {
        opened.frontEnd = platform::CreateGuiFrontEnd();
        if (opened.frontEnd) {
            return opened;
        }
        std::cerr << "kelvaro: the display cannot be opened\n";
        kind = platform::IsStandardInputTerminal() ? FrontEndKind::Console : FrontEndKind::None;
    }
#endif
    if (kind == FrontEndKind::Console) {
        opened.keys = std::make_unique<platform::CTerminalKeySource>();
        opened.frontEnd = std::make_unique<platform::CConsoleFrontEnd>(*opened.keys, std::cout);
    } else if (kind == FrontEndKind::Unattended) {
        opened.frontEnd = std::make_unique<platform::CUnattendedFrontEnd>(std::cout);
    }
    return opened;
}

// Makes a front end the run's one for the lifetime of this object.
class FrontEndScope {
public:
    explicit FrontEndScope(platform::CFrontEnd* frontEnd) { platform::SetFrontEnd(frontEnd); }
    ~FrontEndScope() { platform::SetFrontEnd(nullptr); }
    FrontEndScope(const FrontEndScope&) = delete;
    FrontEndScope& operator=(const FrontEndScope&) = delete;
};

}  // namespace

// The whole run: the front end, then the application; returns the exit status.
int RunKelvaro() {
    std::string warning;
    const FrontEndKind kind = ChooseFrontEnd(platform::GetEnvironmentVariable("KELVARO_FRONTEND"),
                                             kGuiBuilt, platform::HasDisplay(),
                                             platform::IsStandardInputTerminal(), warning);
    if (!warning.empty()) {
        std::cerr << warning << '\n';
    }
    const OpenedFrontEnd opened = OpenFrontEnd(kind);
    if (!opened.frontEnd) {
        std::cerr << NoFrontEndMessage() << '\n';
        return kExitNoFrontEnd;
    }
    const FrontEndScope scope(opened.frontEnd.get());
    CKelvaroApp app;
    return app.Run();
}

}  // namespace kelvaro

int main() {
    return kelvaro::platform::RunGuardedMain("kelvaro", std::cerr, kelvaro::RunKelvaro);
}
