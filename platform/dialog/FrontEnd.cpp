/*
 * Holds the single front end of the run as an unowned pointer and passes pumping on to it; with
 * none set, pumping does nothing.
 */
#include "platform/dialog/FrontEnd.h"

namespace kelvaro::platform {

namespace {
CFrontEnd* g_pFrontEnd = nullptr;
}  // namespace

void SetFrontEnd(CFrontEnd* frontEnd) {
    g_pFrontEnd = frontEnd;
}

CFrontEnd* GetFrontEnd() {
    return g_pFrontEnd;
}

void PumpWaitingMessages() {
    if (g_pFrontEnd != nullptr) {
        g_pFrontEnd->PumpPendingMessages();
    }
}

}  // namespace kelvaro::platform
