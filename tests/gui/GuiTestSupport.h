// Shared pieces of the GUI tests: the one desktop front end of the test process (null when no
// display can be opened: the tests then skip) and the folder that receives the screenshots.
#pragma once

#include "platform/dialog/FrontEnd.h"

#include <string>

namespace kelvaro::guitest {

platform::CFrontEnd* GuiFrontEnd();
std::string ScreenshotFolder();

}  // namespace kelvaro::guitest

#define KELVARO_REQUIRE_GUI()                                                   \
    do {                                                                        \
        if (::kelvaro::guitest::GuiFrontEnd() == nullptr) {                     \
            GTEST_SKIP() << "no display (run under xvfb-run for the GUI tests)"; \
        }                                                                       \
    } while (false)
