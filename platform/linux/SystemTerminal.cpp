// Keys from the terminal for the console front end: standard input without line buffering and
// echo, Ctrl+C caught as a flag.
#include "platform/dialog/TextFrontEnd.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace kelvaro::platform {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int /*signal*/) {
    g_interrupted = 1;
}
}  // namespace

struct CTerminalKeySource::State {
    termios saved{};
    bool restore = false;
    struct sigaction savedAction {};
};

CTerminalKeySource::CTerminalKeySource() : m_state(std::make_unique<State>()) {
    if (tcgetattr(STDIN_FILENO, &m_state->saved) == 0) {
        termios raw = m_state->saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        m_state->restore = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART: a waiting read returns and sees the interrupt
    sigaction(SIGINT, &action, &m_state->savedAction);
}

CTerminalKeySource::~CTerminalKeySource() {
    sigaction(SIGINT, &m_state->savedAction, nullptr);
    if (m_state->restore) {
        tcsetattr(STDIN_FILENO, TCSANOW, &m_state->saved);
    }
}

int CTerminalKeySource::ReadKey() {
    for (;;) {
        if (g_interrupted != 0) {
            g_interrupted = 0;
            return kInterrupt;
        }
        unsigned char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            return c;
        }
        if (got == 0 || errno != EINTR) {
            return kEndOfInput;
        }
    }
}

void CTerminalKeySource::DiscardPending() {
    // Type-ahead still in the terminal's input queue (not a terminal: nothing to drop), and a
    // Ctrl+C not taken yet.
    tcflush(STDIN_FILENO, TCIFLUSH);
    g_interrupted = 0;
}

bool CTerminalKeySource::TakeInterrupt() {
    if (g_interrupted != 0) {
        g_interrupted = 0;
        return true;
    }
    return false;
}

}  // namespace kelvaro::platform
