#include "launcher/core/update_prompt_decisions.h"

#include "launcher/core/launcher_texts.h"
#include "launcher/core/name_record.h"
#include "launcher/core/update_files.h"

namespace tavrin {

PromptStart StartPrompt(const LauncherPaths& paths) {
  PromptStart start;
  start.base_name = ReadBaseName(paths.WritableFolder());
  if (!start.base_name) {
    start.error = launcher_texts::CannotOpen(paths.StateFile(kNameFileName));
    return start;
  }
  // A launcher folder that the user cannot write has its state elsewhere
  // (LauncherPathsFor).
  start.system_managed = paths.WritableFolder() != paths.folder;
  return start;
}

std::filesystem::path PromptDownloadTarget(const LauncherPaths& paths,
                                           const std::string& base_name) {
  return NewestVersionPath(paths, base_name);
}

std::filesystem::path UpdaterProgram(const LauncherPaths& paths) {
  return paths.File(ExecutableName(kSiblingProgramName));
}

OkAction ChooseOkAction(PromptState& state, UpdateLock& lock) {
  if (state.busy) return OkAction::kNothing;
  if (state.system_managed) return OkAction::kKeepCurrentVersion;
  if (state.under_way) return OkAction::kClose;
  // Another launcher's download or a Brannet is at work on this folder.
  if (lock.TryLock() == LockStatus::kBusy) {
    state.under_way = true;
    return OkAction::kUpdateUnderWay;
  }
  return OkAction::kDownload;
}

}  // namespace tavrin
