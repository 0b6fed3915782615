#pragma once
// The Qt launcher: its two windows and the start-up (launcher/core/start_up.h)
// that decides between them, each step done with the real windows.

#include <memory>

#include "launcher/core/download.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/start_up.h"
#include "launcher/core/update_check.h"
#include "launcher/gui/launcher_host.h"

namespace tavrin {

class LauncherWindow;
class UpdatePrompt;

// The launcher: its two windows and the start-up that decides between them.
class Launcher final : public StartUpSteps {
 public:
  // `options` for the update description, `newest_options` for the newest
  // version that the prompt downloads.
  Launcher(LauncherHost& host, LauncherPaths paths,
           DownloadOptions options = UpdateDescriptionOptions(),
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
