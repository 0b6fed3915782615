#pragma once
// Where the launcher finds its files. It reads config.ini, the skin and the
// programs from the folder of its own executable (never the current
// directory). It writes name.ini, Update.ini and the newest version into its
// state folder: the launcher folder itself when the user can write there (a
// portable copy keeps everything in one folder), else a per-user folder
// $XDG_STATE_HOME/tavrin (an installed copy under /usr or /opt).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8_path.h"

namespace tavrin {

// File names in the launcher folder.
inline constexpr std::string_view kSkinFileName = "VevAzIrorIvi.she";
inline constexpr std::string_view kUpdateFileName = "Update.ini";
inline constexpr std::string_view kConfigFileName = "config.ini";
inline constexpr std::string_view kNameFileName = "name.ini";
// Program base names; ExecutableName adds the platform's suffix.
inline constexpr std::string_view kToolProgramName = "Dremlin";
inline constexpr std::string_view kSiblingProgramName = "Brannet";
// What an update keeps in the launcher folder while it runs (see
// update_install.h and update_lock.h); named here so that the launcher can
// tell its own folder from the one its old file was kept in.
inline constexpr std::string_view kUpdatePreviousFolderName = "previous-version";
inline constexpr std::string_view kUpdateJournalFileName = "update-journal";
inline constexpr std::string_view kUpdateLockFileName = "update.lock";

// Build one with designated initializers ({.folder = ..., .own_name = ...}):
// two members are paths and a path converts from and to text, so a brace
// list in the wrong order would still compile.
struct LauncherPaths {
  std::filesystem::path folder;             // the folder that holds the executable; read only
  std::filesystem::path state_folder = {};  // where the launcher writes; empty means `folder`
  std::string own_name;  // executable file name, no folder, no last extension (UTF-8)

  // folder joined with a file name given as UTF-8 text: what the launcher
  // reads.
  std::filesystem::path File(std::string_view name) const;
  // The state folder (or `folder` when none is set) joined with a file name:
  // what the launcher writes.
  std::filesystem::path StateFile(std::string_view name) const;
  // The folder that StateFile() names files in.
  const std::filesystem::path& WritableFolder() const;
};

// The launcher's file, given the running file as the system names it: a
// name that ends in " (deleted)" (the file was replaced by an update) loses
// that end, and a file in the previous-version folder of an update under
// way stands for its namesake in the launcher folder.
std::filesystem::path LauncherExecutable(const std::filesystem::path& running);

// Folder and own name of the launcher whose executable is `executable`
// (after LauncherExecutable).
// "/x/y/Tavrin" gives folder "/x/y" and own name "Tavrin"; only the last
// extension goes ("Ta.vrin.bin" gives "Ta.vrin"). The state folder is the
// launcher folder when the user may write there, else UserStateFolder(),
// which this creates (mode 0700) when it is missing.
// Nothing for an empty or relative path: every file the programs read, lock,
// replace or delete lies in that folder, and a folder taken relative to the
// current directory would be some other folder of the user's.
std::optional<LauncherPaths> LauncherPathsFor(const std::filesystem::path& executable);

// LauncherPathsFor the running program's own file (RunningExecutablePath),
// the one way every program finds its folder. Nothing when the system does
// not name that file with an absolute path.
std::optional<LauncherPaths> RunningLauncherPaths();

// Whether `folder` may be a launcher folder: an absolute path. The update's
// entry points refuse any other before they touch a file.
bool IsLauncherFolder(const std::filesystem::path& folder);

// The per-user state folder: $XDG_STATE_HOME/tavrin when that variable holds
// an absolute path, else <home>/.local/state/tavrin. An empty path when
// neither gives an absolute folder. The arguments are the variables' values,
// null when unset.
std::filesystem::path UserStateFolder(const char* xdg_state_home, const char* home);

// Whether the user running this process may create files in `folder`: the
// real user's permissions, so root may write anywhere but a read-only mount.
bool FolderIsWritable(const std::filesystem::path& folder);

// The path of the running program's executable, or an empty path when the
// system does not tell it.
std::filesystem::path RunningExecutablePath();

// `base` with the platform's executable suffix: "Dremlin.exe" on Windows,
// "Dremlin" elsewhere.
std::string ExecutableName(std::string_view base);

}  // namespace tavrin
