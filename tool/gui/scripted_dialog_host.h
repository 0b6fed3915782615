#pragma once
// Dialogs answered by a script instead of a person, for tests: file dialogs
// take their answers from a queue, and every notice, dialog run and error
// is recorded in order.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tool/gui/dialog_host.h"

namespace tavrin {

class ScriptedDialogHost : public DialogHost {
 public:
  struct Event {
    enum class Kind { kNotice, kFileDialog, kError };
    Kind kind;
    QString text;      // notices and errors
    CommonDlg dialog;  // file dialogs: the settings as the dialog received them
  };

  // The answer to the next file dialog: a path confirms it (taken as a
  // chooser would: ConfirmedPath), nothing cancels it. Dialogs
  // without an answer left are cancelled.
  void Answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }

  const std::vector<Event>& events() const { return events_; }
  std::vector<Event::Kind> Kinds() const;
  void Clear() { events_.clear(); }

  void ShowNotice(const QString& text) override;
  bool RunFileDialog(CommonDlg& dialog) override;
  void ShowError(const QString& text) override;

 private:
  std::deque<std::optional<std::string>> answers_;
  std::vector<Event> events_;
};

}  // namespace tavrin
