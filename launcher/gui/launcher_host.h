#pragma once
// What the launcher's windows ask of the desktop: message boxes, starting a
// program and ending the launcher. The windows speak only through this, so a
// test can answer in the desktop's place.

#include <QString>

namespace tavrin {

class LauncherHost {
 public:
  virtual ~LauncherHost() = default;

  // The modal welcome box (information icon, OK only, title "提示");
  // returns when the user has closed it.
  virtual void ShowWelcome(const QString& text) = 0;

  // Starts the executable at `path` with no arguments, without waiting.
  // False when it could not be started.
  virtual bool StartProgram(const QString& path) = 0;

  // A modal box that reports a failure that ends the launcher.
  virtual void ShowError(const QString& text) = 0;

  // Ends the launcher with `status` as its exit status.
  virtual void Quit(int status) = 0;
};

}  // namespace tavrin
