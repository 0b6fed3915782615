#pragma once
// The LauncherHost of the running program: Qt message boxes, detached
// processes and the application's event loop.

#include <QMessageBox>
#include <memory>

#include "launcher/gui/launcher_host.h"

namespace tavrin {

// The welcome box, ready to exec(): `text`, information icon, OK only,
// titled with the launcher's application title.
std::unique_ptr<QMessageBox> MakeWelcomeBox(const QString& text, QWidget* parent);

// The box that names what failed before the launcher ends.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent);

class DesktopHost final : public LauncherHost {
 public:
  void ShowWelcome(const QString& text) override;
  bool StartProgram(const QString& path) override;
  void ShowError(const QString& text) override;
  void Quit(int status) override;
};

}  // namespace tavrin
