#pragma once
// The launcher's start-up: everything between the start of the process and
// its first window, strictly in this order, with no window visible until the
// last step:
//
//   1. skin             the style sheet beside the launcher, if any
//   2. titles           both windows carry the own name
//   3. banner pane      navigates to the site's "/kelto/" (not awaited)
//   4. page pane        navigates to the site's "/" (not awaited)
//   5. update check     blocking download of Update.ini, then the comparison
//   6. own-name record  name.ini, rewritten at every start
//   7. decision         update announced: the prompt; else the launcher window
//
// RunStartUp holds the order; Launcher does the steps with real windows, and
// a test can put a recorder of its own in its place.

#include <memory>

#include "launcher/core/download.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_check.h"
#include "launcher/gui/launcher_host.h"

namespace tavrin {

class LauncherWindow;
class UpdatePrompt;

class StartUpSteps {
 public:
  virtual ~StartUpSteps() = default;
  virtual void ApplySkin() = 0;
  virtual void SetTitles() = 0;
  virtual void NavigateBanner() = 0;
  virtual void NavigatePage() = 0;
  virtual bool CheckForUpdate() = 0;  // true: a new version is announced
  virtual bool RecordOwnName() = 0;   // false: name.ini could not be written
  virtual bool ShowPrompt() = 0;      // false: the prompt could not load
  virtual void ShowWindow() = 0;
};

enum class StartUpOutcome {
  kWindowShown,  // the launcher window is up
  kPromptShown,  // the update prompt is up, the launcher window hidden
  kFailed,       // a step failed and has reported it; the launcher ends
};

StartUpOutcome RunStartUp(StartUpSteps& steps);

// The launcher: its two windows and the start-up that decides between them.
class Launcher final : public StartUpSteps {
 public:
  // `options` for the update description, `newest_options` for the newest
  // version that the prompt downloads.
  Launcher(LauncherHost& host, LauncherPaths paths, DownloadOptions options = UpdateDescriptionOptions(),
           DownloadOptions newest_options = NewestVersionOptions());
  ~Launcher() override;

  StartUpOutcome StartUp() { return RunStartUp(*this); }

  LauncherWindow& window() { return *window_; }
  UpdatePrompt& prompt() { return *prompt_; }
  const ServerConfig& servers() const { return servers_; }

  void ApplySkin() override;
  void SetTitles() override;
  void NavigateBanner() override;
  void NavigatePage() override;
  bool CheckForUpdate() override;
  bool RecordOwnName() override;
  bool ShowPrompt() override;
  void ShowWindow() override;

 private:
  LauncherHost& host_;
  LauncherPaths paths_;
  ServerConfig servers_;
  DownloadOptions options_;
  std::unique_ptr<LauncherWindow> window_;
  std::unique_ptr<UpdatePrompt> prompt_;
};

}  // namespace tavrin
