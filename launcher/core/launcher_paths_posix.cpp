#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/launcher_paths_platform.h"

namespace tavrin {
namespace {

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

}  // namespace

bool FolderIsWritable(const std::filesystem::path& folder) {
  // Never the current directory in place of a folder that is not named.
  return folder.is_absolute() && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path StateFolderFor(const std::filesystem::path& folder) {
  if (FolderIsWritable(folder)) return folder;
  const std::filesystem::path user_folder = UserStateFolderOfThisProcess();
  // With no home at all the launcher folder stays the place to try, and
  // the failed write of name.ini names it.
  if (user_folder.empty()) return folder;
  CreatePrivateFolder(user_folder);
  return user_folder;
}

bool IsPathSeparator(char c) { return c == '/'; }

std::filesystem::path RunningExecutablePath() {
#if defined(__linux__)
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
#else
  return {};
#endif
}

std::string ExecutableName(std::string_view base) { return std::string(base); }

}  // namespace tavrin
