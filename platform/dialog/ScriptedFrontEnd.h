// A front end for tests: answers from a script and records every dialog it was shown.
//
// The script is one ordered queue of steps, each aimed at a dialog by its resource number. A
// modal loop takes the next step, which must be aimed at the dialog of that loop (otherwise the
// run is off script: the mismatch is recorded and the dialog ends with IDCANCEL, so a broken test
// never hangs). A pump (PumpPendingMessages) delivers the next step when it is aimed at a
// modeless window that exists and that window has been pumped `atPump` times (1 = at the first
// pump after its creation).
#pragma once

#include "platform/dialog/Dialog.h"
#include "platform/dialog/FrontEnd.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kelvaro::platform {

class CScriptedFrontEnd : public CFrontEnd {
public:
    struct Step {
        int dialogId = 0;
        Message message;
        int atPump = 1;   // modeless windows only
    };

    // One event of the transcript.
    enum class EventKind { Create, Show, Hide, Destroy, Text, Position, ListRow, Paint, End };
    struct Event {
        EventKind kind = EventKind::Create;
        int dialogId = 0;
        int controlId = 0;
        std::string text;
        int value = 0;
    };

    // A dialog as it looked when it was shown, and how a modal one ended.
    struct Shown {
        int dialogId = 0;
        std::string caption;
        std::map<int, std::string> texts;   // every control with an id, by id
        std::vector<std::string> labels;    // the texts of the labels (controls without id)
        bool modal = false;
        int result = -1;                    // modal only, filled when it ended
    };

    // ---- the script ----
    CScriptedFrontEnd& Click(int dialogId, int buttonId, int atPump = 1);
    CScriptedFrontEnd& Key(int dialogId, int virtualKey, int atPump = 1);
    CScriptedFrontEnd& Close(int dialogId);
    CScriptedFrontEnd& SysCommand(int dialogId, int commandId);
    void AddStep(const Step& step) { m_script.push_back(step); }
    std::size_t PendingSteps() const { return m_script.size(); }

    // Called at every pump with the front end, after the script's step (if any) was delivered.
    void SetPumpHook(std::function<void(CScriptedFrontEnd&)> hook) { m_pumpHook = std::move(hook); }
    // Called when a modal loop starts, with the dialog as it is shown.
    void SetModalHook(std::function<void(CDialog&)> hook) { m_modalHook = std::move(hook); }

    // ---- what happened ----
    const std::vector<Shown>& ShownDialogs() const { return m_shown; }
    const std::vector<Event>& Transcript() const { return m_events; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    std::vector<int> ShownIds() const;
    // Texts that control controlId of dialog dialogId took, in order.
    std::vector<std::string> TextsOf(int dialogId, int controlId) const;
    int PumpCount() const { return m_nPumps; }

    // ---- CFrontEnd ----
    void OnCreateWindow(CDialog& dialog) override;
    void OnDestroyWindow(CDialog& dialog) override;
    void OnShowWindow(CDialog& dialog, bool visible) override;
    void OnControlChanged(CDialog& dialog, int controlId) override;
    void OnUpdateWindow(CDialog& dialog) override;
    void RunModalLoop(CDialog& dialog) override;
    void PumpPendingMessages() override;

private:
    void Record(EventKind kind, const CDialog& dialog, int controlId, std::string text, int value);

    std::deque<Step> m_script;
    std::vector<Shown> m_shown;
    std::vector<Event> m_events;
    std::vector<std::string> m_errors;
    std::map<const CDialog*, int> m_pumpsSinceCreate;
    std::map<const CDialog*, std::size_t> m_openModal;   // dialog -> index in m_shown
    std::function<void(CScriptedFrontEnd&)> m_pumpHook;
    std::function<void(CDialog&)> m_modalHook;
    int m_nPumps = 0;
};

}  // namespace kelvaro::platform
