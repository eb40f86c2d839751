/*
 * Replays a queued script of inputs in place of a user and records what dialogs did, for later
 * checks. The builder methods append steps to m_script. RunModalLoop feeds steps in order to the
 * modal dialog it runs, while PumpPendingMessages delivers at most one step to a modeless window
 * once it has been pumped often enough. Window callbacks append Events and, on each show, a Shown
 * snapshot of control texts; m_openModal maps a live modal dialog to its snapshot so the loop can
 * store the result there. When the script and the waiting dialog disagree, an error is recorded
 * and the dialog is cancelled.
 */
#include "platform/dialog/ScriptedFrontEnd.h"

#include <algorithm>

namespace kelvaro::platform {

CScriptedFrontEnd& CScriptedFrontEnd::Click(int dialogId, int buttonId, int atPump) {
    // atPump is how many pumps since the target window's creation must pass before
    // PumpPendingMessages delivers the step; the modal loop ignores it.
    m_script.push_back(Step{dialogId, Message{MessageKind::Command, buttonId, 0}, atPump});
    return *this;
}

CScriptedFrontEnd& CScriptedFrontEnd::Key(int dialogId, int virtualKey, int atPump) {
    m_script.push_back(Step{dialogId, Message{MessageKind::KeyDown, virtualKey, 0}, atPump});
    return *this;
}

CScriptedFrontEnd& CScriptedFrontEnd::Close(int dialogId) {
    // Close and SysCommand use atPump 1, so for a modeless window they wait for the first pump
    // after its creation.
    m_script.push_back(Step{dialogId, Message{MessageKind::Close, 0, 0}, 1});
    return *this;
}

CScriptedFrontEnd& CScriptedFrontEnd::SysCommand(int dialogId, int commandId) {
    m_script.push_back(Step{dialogId, Message{MessageKind::SysCommand, commandId, 0}, 1});
    return *this;
}

std::vector<int> CScriptedFrontEnd::ShownIds() const {
    std::vector<int> ids;
    for (const Shown& shown : m_shown) {
        ids.push_back(shown.dialogId);
    }
    return ids;
}

std::vector<std::string> CScriptedFrontEnd::TextsOf(int dialogId, int controlId) const {
    std::vector<std::string> texts;
    for (const Event& event : m_events) {
        if (event.kind == EventKind::Text && event.dialogId == dialogId &&
            event.controlId == controlId) {
            texts.push_back(event.text);
        }
    }
    return texts;
}

void CScriptedFrontEnd::Record(EventKind kind, const CDialog& dialog, int controlId,
                               std::string text, int value) {
    // Events name a dialog only by its template id, so two dialogs built from one template look
    // alike in the log.
    m_events.push_back(Event{kind, dialog.GetTemplate().id, controlId, std::move(text), value});
}

void CScriptedFrontEnd::OnCreateWindow(CDialog& dialog) {
    // The counter is kept per dialog object and starts again at 0 each time its window is created.
    m_pumpsSinceCreate[&dialog] = 0;
    Record(EventKind::Create, dialog, 0, dialog.GetTemplate().caption, 0);
}

void CScriptedFrontEnd::OnDestroyWindow(CDialog& dialog) {
    // Only the mapping is dropped; the snapshot stays in m_shown, and for a modal dialog
    // RunModalLoop has already stored the result before DoModal destroys the window.
    m_pumpsSinceCreate.erase(&dialog);
    m_openModal.erase(&dialog);
    Record(EventKind::Destroy, dialog, 0, std::string(), 0);
}

void CScriptedFrontEnd::OnShowWindow(CDialog& dialog, bool visible) {
    Record(visible ? EventKind::Show : EventKind::Hide, dialog, 0, std::string(), 0);
    if (!visible) {
        return;
    }
    Shown shown;
    shown.dialogId = dialog.GetTemplate().id;
    shown.caption = dialog.GetTemplate().caption;
    shown.modal = dialog.IsModal();
    for (const ControlState& control : dialog.GetControls()) {
        // All labels share IDC_STATIC, so they go into a list in template order instead of the map
        // keyed by id.
        if (control.pTemplate->id == IDC_STATIC) {
            shown.labels.push_back(control.text);
        } else {
            shown.texts[control.pTemplate->id] = control.text;
        }
    }
    m_shown.push_back(std::move(shown));
    if (dialog.IsModal()) {
        // An index is stored instead of a pointer, because later push_backs may reallocate
        // m_shown.
        m_openModal[&dialog] = m_shown.size() - 1;
    }
}

void CScriptedFrontEnd::OnControlChanged(CDialog& dialog, int controlId) {
    // FindControl returns null for IDC_STATIC, so changes to labels are not recorded.
    const ControlState* state = dialog.FindControl(controlId);
    if (state == nullptr) {
        return;
    }
    switch (state->pTemplate->kind) {
    case ControlKind::ProgressBar:
        Record(EventKind::Position, dialog, controlId, std::string(), state->position);
        break;
    case ControlKind::ListView:
        // Example: after rows "a" and "b" the event holds "b" and 2; the last row is recorded even
        // when the insert was in the middle, and column inserts record it too.
        Record(EventKind::ListRow, dialog, controlId,
               state->items.empty() ? std::string() : state->items.back(),
               static_cast<int>(state->items.size()));
        break;
    default:
        Record(EventKind::Text, dialog, controlId, state->text, 0);
        break;
    }
}

void CScriptedFrontEnd::OnUpdateWindow(CDialog& dialog) {
    Record(EventKind::Paint, dialog, 0, std::string(), 0);
}

void CScriptedFrontEnd::RunModalLoop(CDialog& dialog) {
    const int id = dialog.GetTemplate().id;
    // The hook runs once before any step, with the dialog already created, initialised and shown.
    if (m_modalHook) {
        m_modalHook(dialog);
    }
    while (!dialog.IsEnded()) {
        // Steps are strictly ordered: the front step must name this dialog's template id,
        // otherwise the dialog is cancelled and that step stays queued.
        if (m_script.empty() || m_script.front().dialogId != id) {
            m_errors.push_back("dialog " + std::to_string(id) + " waited for input, the script " +
                               (m_script.empty()
                                    ? std::string("was at its end")
                                    : "had a step for dialog " +
                                          std::to_string(m_script.front().dialogId)));
            dialog.EndDialog(IDCANCEL);
            break;
        }
        // The step is copied out and popped before delivery, since its handler may open nested
        // modal dialogs that take further steps from the queue.
        const Step step = m_script.front();
        m_script.pop_front();
        dialog.HandleMessage(step.message);
    }
    // The End event carries the result also when the script mismatch cancelled the dialog.
    Record(EventKind::End, dialog, 0, std::string(), dialog.GetResult());
    auto it = m_openModal.find(&dialog);
    if (it != m_openModal.end()) {
        m_shown[it->second].result = dialog.GetResult();
    }
}

void CScriptedFrontEnd::PumpPendingMessages() {
    ++m_nPumps;
    // Every live window counts pumps, modal ones included, though only modeless ones receive steps
    // here.
    for (auto& [window, count] : m_pumpsSinceCreate) {
        ++count;
    }
    if (!m_script.empty()) {
        const Step step = m_script.front();
        // The window the step is aimed at: a modeless one that exists and was pumped often enough.
        for (CDialog* window : CDialog::GetWindows()) {
            // Example: a step with atPump 2 for a modeless window created just before the first
            // pump; that pump makes the count 1, so nothing is delivered, and the second pump
            // delivers it.
            if (window->IsModal() || window->GetTemplate().id != step.dialogId) {
                continue;
            }
            auto it = m_pumpsSinceCreate.find(window);
            if (it != m_pumpsSinceCreate.end() && it->second >= step.atPump) {
                m_script.pop_front();
                window->HandleMessage(step.message);
            }
            // The search stops at the first modeless window with the step's template id, delivered
            // or not; a step for a dialog with no such window stays queued and blocks every later
            // step.
            break;
        }
    }
    if (m_pumpHook) {
        // The hook runs on every pump, after any step has been delivered.
        m_pumpHook(*this);
    }
}

}  // namespace kelvaro::platform
