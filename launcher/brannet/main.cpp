// Brannet: the program the launcher starts after it has downloaded the
// newest version. This stand-in shows nothing: it notes in brannet.log, in
// its own folder, where the newest version lies, and exits.

#include <fstream>
#include <iostream>

#include "core/launcher_paths.h"
#include "core/name_record.h"

int main() {
  const std::filesystem::path executable = tavrin::RunningExecutablePath();
  if (executable.empty()) {
    std::cerr << "Brannet: cannot tell its own folder\n";
    return 1;
  }
  tavrin::LauncherPaths paths;
  paths.folder = executable.parent_path();
  const std::string base = tavrin::ReadBaseName(paths.folder).value_or(std::string(tavrin::kDefaultBaseName));
  const std::filesystem::path newest = tavrin::NewestVersionPath(paths, base);

  std::ofstream log(paths.File("brannet.log"), std::ios::app);
  log << "Brannet started; newest version at " << tavrin::Utf8FromPath(newest) << '\n';
  log.close();
  return 0;
}
