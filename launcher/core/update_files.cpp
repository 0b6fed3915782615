#include "launcher/core/update_files.h"

#include <string>

#include "launcher/core/download.h"

namespace tavrin {

std::filesystem::path NewestVersionPath(const LauncherPaths& paths, std::string_view base) {
  std::string name(base);
  for (char& c : name) {
#if defined(_WIN32)
    const bool separator = c == '/' || c == '\\' || c == ':';
#else
    const bool separator = c == '/';
#endif
    if (separator || c == '\0') c = '_';
  }
  name += kNewestVersionSuffix;
  return paths.StateFile(ExecutableName(name));
}

std::filesystem::path SignaturePathFor(const std::filesystem::path& newest) {
  std::filesystem::path path = newest;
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
