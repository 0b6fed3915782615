#pragma once
// Where an update's files live in the launcher's state folder: the newest
// version downloaded under the launcher's base name, its signature beside
// it, and what killed downloads of them and of Update.ini left behind. The
// check and the download (update_check.h), the install (update_apply.h) and
// the start-up clean-up all name these files through this module only.

#include <filesystem>
#include <string_view>

#include "launcher/core/launcher_paths.h"

namespace tavrin {

// The newest launcher is saved as the base name followed by this.
inline constexpr std::string_view kNewestVersionSuffix = "最新版";

// The newest version's signature lies beside it under this suffix, on the
// server as in the folder.
inline constexpr std::string_view kSignatureSuffix = ".minisig";

// Where the newest launcher is saved: state folder + base + "最新版" + suffix.
// A base name is a file name, so any path separator or NUL byte in it
// becomes '_' and the file always lands in the state folder.
std::filesystem::path NewestVersionPath(const LauncherPaths& paths, std::string_view base);

// `newest` + ".minisig".
std::filesystem::path SignaturePathFor(const std::filesystem::path& newest);

// Removes what killed downloads of Update.ini, of the newest version under
// `base_name` and of its signature left behind.
void RemoveStaleDownloads(const LauncherPaths& paths, std::string_view base_name);

}  // namespace tavrin
