// Keys from the Windows console for the console front end: key presses read one by one from the
// console's input buffer without echo, Ctrl+C taken as a flag instead of ending the program.
// When standard input is not a console (a pipe, a file), its bytes are the keys.
#include "platform/dialog/TextFrontEnd.h"

#include "platform/windows/WinText.h"

#include <atomic>

namespace kelvaro::platform {

namespace {

std::atomic<bool> g_interrupted{false};

BOOL WINAPI OnControlEvent(DWORD type) {
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
        g_interrupted = true;
        return TRUE;
    }
    return FALSE;
}

// UTF-16 code unit of a key press as the front end takes it: Enter is '\r', Esc 0x1b.
int KeyOf(const KEY_EVENT_RECORD& key) {
    if (key.wVirtualKeyCode == VK_RETURN) return '\r';
    if (key.wVirtualKeyCode == VK_ESCAPE) return 0x1b;
    const wchar_t c = key.uChar.UnicodeChar;
    if (c == 0) return -1;   // Shift, arrows and other keys without a character
    return c < 0x80 ? static_cast<int>(c) : -1;
}

}  // namespace

struct CTerminalKeySource::State {
    HANDLE input = INVALID_HANDLE_VALUE;
    bool console = false;
    DWORD savedMode = 0;
};

CTerminalKeySource::CTerminalKeySource() : m_state(std::make_unique<State>()) {
    m_state->input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(m_state->input, &mode)) {
        m_state->console = true;
        m_state->savedMode = mode;
        // No line input, no echo; Ctrl+C arrives at the handler, not as a key.
        ::SetConsoleMode(m_state->input,
                         (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                             ENABLE_PROCESSED_INPUT);
    }
    ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

CTerminalKeySource::~CTerminalKeySource() {
    ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
    if (m_state->console) ::SetConsoleMode(m_state->input, m_state->savedMode);
}

int CTerminalKeySource::ReadKey() {
    for (;;) {
        if (g_interrupted.exchange(false)) return kInterrupt;
        if (!m_state->console) {
            unsigned char c = 0;
            DWORD got = 0;
            if (!::ReadFile(m_state->input, &c, 1, &got, nullptr) || got == 0) {
                return kEndOfInput;
            }
            return c;
        }
        // Waits a little at a time, so that a Ctrl+C is seen even while no key comes.
        const DWORD wait = ::WaitForSingleObject(m_state->input, 100);
        if (wait == WAIT_TIMEOUT) continue;
        if (wait != WAIT_OBJECT_0) return kEndOfInput;
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!::ReadConsoleInputW(m_state->input, &record, 1, &got)) return kEndOfInput;
        if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
            continue;
        }
        const int key = KeyOf(record.Event.KeyEvent);
        if (key >= 0) return key;
    }
}

void CTerminalKeySource::DiscardPending() {
    if (m_state->console) ::FlushConsoleInputBuffer(m_state->input);
}

bool CTerminalKeySource::TakeInterrupt() {
    return g_interrupted.exchange(false);
}

}  // namespace kelvaro::platform
