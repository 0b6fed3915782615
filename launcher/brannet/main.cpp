// Brannet: the program the launcher starts after it has downloaded the
// newest version. This stand-in shows nothing: it notes in brannet.log, in
// the launcher's state folder, where the newest version lies, and exits.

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
  // The launcher's state folder: the same folder the launcher chose, by the
  // same rule, since both programs lie in one folder.
  const tavrin::LauncherPaths paths = tavrin::LauncherPathsFor(executable);
  const std::string base =
      tavrin::ReadBaseName(paths.WritableFolder()).value_or(std::string(tavrin::kDefaultBaseName));
  const std::filesystem::path newest = tavrin::NewestVersionPath(paths, base);

  std::ofstream log(paths.StateFile("brannet.log"), std::ios::app);
  log << "Brannet started; newest version at " << tavrin::Utf8FromPath(newest) << '\n';
  log.close();
  return 0;
}
