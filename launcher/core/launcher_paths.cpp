#include "launcher/core/launcher_paths.h"

#include <system_error>

#include "launcher/core/launcher_paths_platform.h"

namespace tavrin {

std::filesystem::path LauncherPaths::File(std::string_view name) const {
  return folder / PathFromUtf8(name);
}

std::filesystem::path LauncherPaths::StateFile(std::string_view name) const {
  return WritableFolder() / PathFromUtf8(name);
}

const std::filesystem::path& LauncherPaths::WritableFolder() const {
  return state_folder.empty() ? folder : state_folder;
}

std::filesystem::path UserStateFolder(const char* xdg_state_home, const char* home) {
  // Relative values are to be ignored, so a launcher started from some
  // other current directory never scatters its files there.
  if (xdg_state_home != nullptr) {
    const std::filesystem::path state_home = PathFromUtf8(xdg_state_home);
    if (state_home.is_absolute()) return state_home / "tavrin";
  }
  if (home != nullptr) {
    const std::filesystem::path home_folder = PathFromUtf8(home);
    if (home_folder.is_absolute()) return home_folder / ".local" / "state" / "tavrin";
  }
  return {};
}

std::filesystem::path LauncherExecutable(const std::filesystem::path& running) {
  std::error_code error;
  std::filesystem::path executable = running;
  // An update that replaced the running file leaves the kernel naming it
  // "<path> (deleted)": the launcher's file is <path>, now the new one.
  constexpr std::string_view kDeleted = " (deleted)";
  const std::string text = Utf8FromPath(executable);
  if (text.ends_with(kDeleted) && !std::filesystem::exists(executable, error)) {
    executable = PathFromUtf8(std::string_view(text).substr(0, text.size() - kDeleted.size()));
  }
  // A launcher started just before a swap that moved it aside (as updates
  // of earlier releases did) runs from previous-version/; its folder is the
  // one that holds that folder and the update's journal or lock.
  const std::filesystem::path folder = executable.parent_path();
  if (folder.filename() == kUpdatePreviousFolderName) {
    const std::filesystem::path parent = folder.parent_path();
    for (const std::string_view marker : {kUpdateJournalFileName, kUpdateLockFileName}) {
      if (std::filesystem::exists(
              std::filesystem::symlink_status(parent / PathFromUtf8(marker), error))) {
        return parent / executable.filename();
      }
    }
  }
  return executable;
}

bool IsLauncherFolder(const std::filesystem::path& folder) { return folder.is_absolute(); }

std::optional<LauncherPaths> LauncherPathsFor(const std::filesystem::path& running) {
  if (!running.is_absolute()) return std::nullopt;
  const std::filesystem::path executable = LauncherExecutable(running);
  LauncherPaths paths;
  paths.folder = executable.parent_path();
  // stem() drops only the last extension and keeps a leading dot.
  paths.own_name = Utf8FromPath(executable.filename().stem());
  if (!IsLauncherFolder(paths.folder)) return std::nullopt;
  paths.state_folder = StateFolderFor(paths.folder);
  return paths;
}

std::optional<LauncherPaths> RunningLauncherPaths() {
  return LauncherPathsFor(RunningExecutablePath());
}

}  // namespace tavrin
