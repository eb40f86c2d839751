/*
 * Gives a program's main one exit path for faults. RunGuardedMain calls run inside a catch-all,
 * and while run runs it installs a terminate handler that prints the same kind of line and ends
 * the process. Both paths build their line with DescribeCurrentException and fall back to fixed
 * text written with fputs when building it fails.
 */
#include "platform/GuardedMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace kelvaro::platform {

namespace {

// Read by OnTerminate, which takes no arguments; RunGuardedMain sets it before it installs the
// handler.
const char* g_program = "kelvaro";

// Building the line can itself throw (out of memory), hence the fixed fallback. _Exit skips
// destructors and atexit handlers, so nothing more runs after the message.
[[noreturn]] void OnTerminate() {
    bool written = false;
    if (std::current_exception()) {
        try {
            const std::string line = DescribeCurrentException(g_program) + "\n";
            std::fputs(line.c_str(), stderr);
            written = true;
        } catch (...) {
        }
    }
    if (!written) {
        std::fputs(g_program, stderr);
        std::fputs(": unexpected error; the run was stopped\n", stderr);
    }
    std::fflush(stderr);
    std::_Exit(kExitInternalError);
}

// Restores the terminate handler that was in place before the run.
class TerminateHandlerScope {
public:
    TerminateHandlerScope() : m_previous(std::set_terminate(OnTerminate)) {}
    ~TerminateHandlerScope() { std::set_terminate(m_previous); }
    TerminateHandlerScope(const TerminateHandlerScope&) = delete;
    TerminateHandlerScope& operator=(const TerminateHandlerScope&) = delete;

private:
    std::terminate_handler m_previous;
};

}  // namespace

// Rethrowing the active exception dispatches on its type. It must be called while one is being
// handled, because a bare throw without one ends in std::terminate.
std::string DescribeCurrentException(const char* program) {
    const std::string prefix = std::string(program) + ": ";
    const char* const stopped = "; the run was stopped";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return prefix + "out of memory" + stopped;
    } catch (const std::exception& e) {
        return prefix + "unexpected error (" + e.what() + ")" + stopped;
    } catch (...) {
        return prefix + "unexpected error" + stopped;
    }
}

// If writing the description to err throws, a fixed line goes to stderr instead, and the status is
// still kExitInternalError.
int RunGuardedMain(const char* program, std::ostream& err, const std::function<int()>& run) {
    g_program = program;
    TerminateHandlerScope terminateScope;
    try {
        return run();
    } catch (...) {
        try {
            err << DescribeCurrentException(program) << std::endl;
        } catch (...) {
            std::fputs(program, stderr);
            std::fputs(": out of memory; the run was stopped\n", stderr);
        }
        return kExitInternalError;
    }
}

}  // namespace kelvaro::platform
