// A stand-in launcher for the state-folder tests: it works out its paths the
// way the launcher does, writes its name record there and prints the state
// folder, so a test can run it as another user.

#include <iostream>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/name_record.h"

int main() {
  const tavrin::LauncherPaths paths = tavrin::LauncherPathsFor(tavrin::RunningExecutablePath());
  if (!tavrin::WriteNameRecord(paths.WritableFolder(), paths.own_name)) {
    std::cerr << "cannot write " << tavrin::Utf8FromPath(paths.StateFile(tavrin::kNameFileName))
              << '\n';
    return 1;
  }
  std::cout << tavrin::Utf8FromPath(paths.state_folder);
  return 0;
}
