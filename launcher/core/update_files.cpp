/*
 * Names an update's downloaded files in the state folder and clears what is left of them:
 * NewestVersionPath builds the newest launcher's path, SignaturePathFor puts the signature beside
 * it, and RemoveStaleDownloads hands both, with the update file, to RemoveStaleTemporaryFiles.
 */
#include "launcher/core/update_files.h"

#include <string>

#include "launcher/core/download.h"
#include "launcher/core/launcher_paths_platform.h"

namespace tavrin {

std::filesystem::path NewestVersionPath(const LauncherPaths& paths, std::string_view base) {
  std::string name(base);
  for (char& c : name) {
    // A base of "a/b" becomes "a_b", so the name stays one file inside the state folder.
    if (IsPathSeparator(c) || c == '\0') c = '_';
  }
  name += kNewestVersionSuffix;
  return paths.StateFile(ExecutableName(name));
}

std::filesystem::path SignaturePathFor(const std::filesystem::path& newest) {
  std::filesystem::path path = newest;
  // += extends the file name itself, while / would add a path component.
  path += std::string(kSignatureSuffix);
  return path;
}

void RemoveStaleDownloads(const LauncherPaths& paths, std::string_view base_name) {
  if (!IsLauncherFolder(paths.WritableFolder())) return;
  const std::filesystem::path newest = NewestVersionPath(paths, base_name);
  for (const std::filesystem::path& target :
       {paths.StateFile(kUpdateFileName), newest, SignaturePathFor(newest)}) {
    RemoveStaleTemporaryFiles(target);
  }
}

}  // namespace tavrin
