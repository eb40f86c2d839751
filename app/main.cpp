// kelvaro: revises the installed fonts from the patch files in `host` beside this executable.
// Without arguments it asks the user through its dialogs; its switches (kelvaro --help) ask for
// the unattended run, the inventory, a log file and a report. The exit status tells how the run
// ended (the README lists the codes).
#include "app/CommandLine.h"
#include "app/FrontEndChoice.h"
#include "app/Inventory.h"
#include "app/KelvaroApp.h"
#include "app/KelvaroDlg.h"
#include "app/RunSession.h"
#include "contracts/RunEvents.h"
#include "platform/FileSystem.h"
#include "platform/GuardedMain.h"
#include "platform/System.h"
#include "platform/dialog/FrontEnd.h"
#include "platform/dialog/TextFrontEnd.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Opens the chosen front end; the text front ends write to textOut. When the display cannot be
// opened the console takes over on a terminal; otherwise there is nobody to ask.
OpenedFrontEnd OpenFrontEnd(FrontEndKind kind, std::ostream& textOut) {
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
        opened.frontEnd = std::make_unique<platform::CConsoleFrontEnd>(*opened.keys, textOut);
    } else if (kind == FrontEndKind::Unattended) {
        opened.frontEnd = std::make_unique<platform::CUnattendedFrontEnd>(textOut);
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

// Makes the main dialogs take the inventory for the lifetime of this object.
class InventoryScope {
public:
    explicit InventoryScope(const InventoryRequest* request) {
        CKelvaroDlg::SetInventoryRequest(request);
    }
    ~InventoryScope() { CKelvaroDlg::SetInventoryRequest(nullptr); }
    InventoryScope(const InventoryScope&) = delete;
    InventoryScope& operator=(const InventoryScope&) = delete;
};

const char* FrontEndName(FrontEndKind kind) {
    switch (kind) {
    case FrontEndKind::Gui: return "desktop";
    case FrontEndKind::Console: return "console";
    case FrontEndKind::Unattended: return "unattended";
    case FrontEndKind::None: break;
    }
    return "none";
}

// The front end, then the application; returns the exit status.
int RunApplication(const CommandLineOptions& options, CRunSession& session) {
    // --unattended and --list ask for the unattended front end by name, as the variable does;
    // the inventory answers no question and changes nothing.
    const bool unattended = options.bUnattended || options.bList;
    std::string warning;
    const FrontEndKind kind = ChooseFrontEnd(
        unattended ? std::optional<std::string>("unattended")
                   : platform::GetEnvironmentVariable("KELVARO_FRONTEND"),
        kGuiBuilt, platform::HasDisplay(), platform::IsStandardInputTerminal(), warning);
    if (!warning.empty()) {
        std::cerr << warning << '\n';
        ReportRunEvent(warning);
    }
    // The inventory is printed on standard output; the texts of its dialogs go to standard error.
    const OpenedFrontEnd opened = OpenFrontEnd(kind, options.bList ? std::cerr : std::cout);
    if (!opened.frontEnd) {
        std::cerr << NoFrontEndMessage() << '\n';
        ReportRunEvent("no front end can ask the user");
        return kExitNoFrontEnd;
    }
    ReportRunEvent(std::string("front end: ") + FrontEndName(kind));
    const FrontEndScope scope(opened.frontEnd.get());
    std::vector<InventoryItem> items;
    const InventoryRequest request{&std::cout, &items};
    int status = 0;
    {
        const InventoryScope inventory(options.bList ? &request : nullptr);
        CKelvaroApp app;
        status = app.Run();
    }
    if (options.bList) session.SetInventory(items);
    return status;
}

}  // namespace

// The whole run: the command line, the run log, the run itself and its report.
int RunKelvaro(const std::vector<std::string>& args) {
    CommandLineOptions options;
    if (const std::optional<int> status = HandleCommandLine(args, options, std::cout, std::cerr)) {
        return *status;
    }
    CRunSession session(options);
    session.Begin(platform::GetTempFolder(), std::cerr);
    try {
        return session.Finish(RunApplication(options, session), std::cerr);
    } catch (...) {
        ReportRunEvent(platform::DescribeCurrentException("kelvaro"));
        session.Finish(platform::kExitInternalError, std::cerr);
        throw;
    }
}

}  // namespace kelvaro

int main(int argc, char** argv) {
    return kelvaro::platform::RunGuardedMain("kelvaro", std::cerr, [argc, argv] {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return kelvaro::RunKelvaro(args);
    });
}
