#pragma once
// The update prompt's decisions, the same in every shell: the base name read
// back from name.ini, where OK downloads the newest version, what OK does in
// each state, and the updater it starts. The shell shows the prompt, runs
// the download and starts the program it is given.

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_lock.h"

namespace tavrin {

struct PromptStart {
  // The base name from name.ini; none when it cannot be opened, which
  // ends the launcher with `error`.
  std::optional<std::string> base_name;
  std::string error;
  // The launcher folder is not the user's to write (its state lies
  // elsewhere): the package manager updates it, so OK downloads nothing.
  bool system_managed = false;
};

// The prompt's load handler.
PromptStart StartPrompt(const LauncherPaths& paths);

// Where OK saves the newest version: the base name + "最新版" in the state folder.
std::filesystem::path PromptDownloadTarget(const LauncherPaths& paths,
                                           const std::string& base_name);

// The updater that the prompt starts once the download has ended.
std::filesystem::path UpdaterProgram(const LauncherPaths& paths);

struct PromptState {
  bool busy = false;            // a download runs, or the prompt is closing
  bool system_managed = false;  // from PromptStart
  bool under_way = false;       // an earlier OK found another update at work
};

enum class OkAction {
  kNothing,             // busy: the click is ignored
  kKeepCurrentVersion,  // the prompt goes and the launcher window comes
  kClose,               // the second OK after kUpdateUnderWay: the prompt closes
  kUpdateUnderWay,      // another update holds the lock: say so, download nothing
  kDownload,            // download (holding `lock` where it can be had), then start the updater
};

// OK. Takes `lock` (for the launcher's state folder) when it downloads, and
// marks `state` when another update is at work.
OkAction ChooseOkAction(PromptState& state, UpdateLock& lock);

}  // namespace tavrin
