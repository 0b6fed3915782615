/*
 * Records each dialog call as an Event, in order, and answers file dialogs from the queue front
 * first.
 */
#include "gui/scripted_dialog_host.h"

namespace tavrin {

std::vector<ScriptedDialogHost::Event::Kind> ScriptedDialogHost::Kinds() const {
  std::vector<Event::Kind> kinds;
  for (const Event& event : events_) kinds.push_back(event.kind);
  return kinds;
}

void ScriptedDialogHost::ShowNotice(const QString& text) {
  events_.push_back({Event::Kind::kNotice, text, {}});
}

bool ScriptedDialogHost::RunFileDialog(CommonDlg& dialog) {
  // The dialog is recorded before file_name changes, so the event keeps the settings as received.
  events_.push_back({Event::Kind::kFileDialog, {}, dialog});
  std::optional<std::string> answer;
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  // An empty queue and a queued nullopt both cancel, and file_name then stays unchanged.
  if (!answer) return false;
  dialog.file_name = ConfirmedPath(dialog, *answer);
  return true;
}

void ScriptedDialogHost::ShowError(const QString& text) {
  events_.push_back({Event::Kind::kError, text, {}});
}

}  // namespace tavrin
