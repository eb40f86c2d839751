// Front ends that draw dialogs as text: the console front end (the user answers with keys) and
// the unattended front end (every question answered without a user). Both print each dialog when
// it is shown, and the changed lines of a modeless window (wait, progress) at each pump.
#pragma once

#include "platform/dialog/Dialog.h"
#include "platform/dialog/FrontEnd.h"

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro::platform {

// Draws dialogs as text on a stream. Shared by the console and the unattended front end. A working
// window's changed lines are printed when it asks to be painted (the end of each report), and at
// each pump, before a question and when it closes; the stream is flushed after each.
class CTextFrontEnd : public CFrontEnd {
public:
    explicit CTextFrontEnd(std::ostream& out) : m_out(out) {}

    void OnCreateWindow(CDialog& dialog) override;
    void OnDestroyWindow(CDialog& dialog) override;
    void OnShowWindow(CDialog& dialog, bool visible) override;
    void OnControlChanged(CDialog& dialog, int controlId) override;
    void OnUpdateWindow(CDialog& dialog) override;
    void OnUpdateControl(CDialog& dialog, int controlId) override;
    void PumpPendingMessages() override;

    // The lines of a dialog as drawn (rows of controls by position, then the button line).
    std::vector<std::string> RenderRows(const CDialog& dialog) const;
    // The push buttons in the order the keys 1, 2, ... press them (left to right).
    static std::vector<const ControlState*> Buttons(const CDialog& dialog);

protected:
    void Draw(const CDialog& dialog);
    void DrawChangedRows(const CDialog& dialog);
    std::string ButtonLine(const CDialog& dialog) const;
    std::ostream& m_out;
    int m_nShownCount = 0;   // dialogs drawn so far; a modal loop redraws after a nested one

private:
    std::map<const CDialog*, std::vector<std::string>> m_printed;
};

// Reads the user's keys. ReadKey blocks for one key.
class CKeySource {
public:
    static constexpr int kEndOfInput = -1;
    static constexpr int kInterrupt = -2;   // Ctrl+C
    virtual ~CKeySource() = default;
    virtual int ReadKey() = 0;
    // True once for every Ctrl+C that arrived since the last call; never blocks.
    virtual bool TakeInterrupt() = 0;
    // Forgets the keys (and a Ctrl+C) that were typed before now and not read yet. A question
    // takes only the keys typed while it is shown: an Enter pressed while the fonts were being
    // revised must not answer the restart prompt that follows. A stream is a script read in
    // order: it keeps all.
    virtual void DiscardPending() {}
};

// Keys from a stream (tests, pipes). The byte 0x03 stands for Ctrl+C: read at a modal prompt it
// acts as Esc, and when it is the next byte at a pump it is taken as the interrupt.
class CStreamKeySource : public CKeySource {
public:
    explicit CStreamKeySource(std::istream& in) : m_in(in) {}
    int ReadKey() override;
    bool TakeInterrupt() override;

private:
    std::istream& m_in;
};

// Keys from the terminal on standard input, read one by one without echo; Ctrl+C is caught.
// Restores the terminal when destroyed. Implemented in platform/linux.
class CTerminalKeySource : public CKeySource {
public:
    CTerminalKeySource();
    ~CTerminalKeySource() override;
    CTerminalKeySource(const CTerminalKeySource&) = delete;
    CTerminalKeySource& operator=(const CTerminalKeySource&) = delete;
    int ReadKey() override;
    bool TakeInterrupt() override;
    void DiscardPending() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The console: Enter presses the default (or focused) button, Esc is Esc, 1 to 9 press the
// buttons from left to right, x is the close box and a the system menu's own item; Ctrl+C
// clicks the stop button of the wait or progress window at the next pump (at a prompt it is Esc).
// When the input ends, every open and later modal dialog ends with IDCANCEL. Keys typed before a
// question is shown are dropped (CKeySource::DiscardPending), and so is a Ctrl+C that came after
// the last report of a working window: it goes with that window.
class CConsoleFrontEnd : public CTextFrontEnd {
public:
    CConsoleFrontEnd(CKeySource& keys, std::ostream& out) : CTextFrontEnd(out), m_keys(keys) {}
    void OnDestroyWindow(CDialog& dialog) override;
    void RunModalLoop(CDialog& dialog) override;
    void PumpPendingMessages() override;

private:
    CKeySource& m_keys;
    bool m_bInputEnded = false;
};

// No user: every modal dialog is answered with its template's unattendedAnswer or else its
// default push button; modeless windows are only printed.
class CUnattendedFrontEnd : public CTextFrontEnd {
public:
    explicit CUnattendedFrontEnd(std::ostream& out) : CTextFrontEnd(out) {}
    void RunModalLoop(CDialog& dialog) override;
};

}  // namespace kelvaro::platform
