#include "launcher/core/launcher_paths.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#include <vector>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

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

bool FolderIsWritable(const std::filesystem::path& folder) {
#if defined(_WIN32)
  (void)folder;
  return true;  // a Windows copy is always the portable folder
#else
  // Never the current directory in place of a folder that is not named.
  return folder.is_absolute() && access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

namespace {

#if !defined(_WIN32)
// The per-user folder, with its parents, private to the user. An existing
// folder is left as it is.
void CreatePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  // A folder that cannot be made shows when name.ini cannot be written.
  static_cast<void>(mkdir(folder.c_str(), 0700));
}

std::filesystem::path UserStateFolderOfThisProcess() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    // A service or a stripped environment: the account's own home.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr) home = entry->pw_dir;
  }
  return UserStateFolder(std::getenv("XDG_STATE_HOME"), home);
}
#endif

}  // namespace

std::filesystem::path LauncherExecutable(const std::filesystem::path& running) {
  std::error_code error;
  std::filesystem::path executable = running;
  // An update that replaced the running file leaves the kernel naming it
  // "<path> (deleted)": the launcher's file is <path>, now the new one.
  constexpr std::string_view kDeleted = " (deleted)";
  const std::string& text = executable.native();
  if (text.ends_with(kDeleted) && !std::filesystem::exists(executable, error)) {
    executable = std::filesystem::path(text.substr(0, text.size() - kDeleted.size()));
  }
  // A launcher started just before a swap that moved it aside (as updates
  // of earlier releases did) runs from previous-version/; its folder is the
  // one that holds that folder and the update's journal or lock.
  const std::filesystem::path folder = executable.parent_path();
  if (folder.filename() == kUpdatePreviousFolderName) {
    const std::filesystem::path parent = folder.parent_path();
    for (const std::string_view marker : {kUpdateJournalFileName, kUpdateLockFileName}) {
      if (std::filesystem::exists(std::filesystem::symlink_status(parent / PathFromUtf8(marker), error))) {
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
  paths.state_folder = paths.folder;
#if !defined(_WIN32)
  if (!FolderIsWritable(paths.folder)) {
    const std::filesystem::path user_folder = UserStateFolderOfThisProcess();
    // With no home at all the launcher folder stays the place to try, and
    // the failed write of name.ini names it.
    if (!user_folder.empty()) {
      CreatePrivateFolder(user_folder);
      paths.state_folder = user_folder;
    }
  }
#endif
  if (!IsLauncherFolder(paths.folder)) return std::nullopt;
  return paths;
}

std::optional<LauncherPaths> RunningLauncherPaths() { return LauncherPathsFor(RunningExecutablePath()); }

std::filesystem::path RunningExecutablePath() {
#if defined(_WIN32)
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
#elif defined(__linux__)
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
#else
  return {};
#endif
}

std::string ExecutableName(std::string_view base) {
  std::string name(base);
#if defined(_WIN32)
  name += ".exe";
#endif
  return name;
}

}  // namespace tavrin
