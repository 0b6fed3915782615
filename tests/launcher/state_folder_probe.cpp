// A stand-in launcher for the state-folder tests: it works out its paths the
// way the launcher does, writes its name record there and prints the state
// folder, so a test can run it as another user. With the argument "recover"
// it then does what the launcher and Brannet do first: take the update lock
// and finish or discard an interrupted update.

#include <iostream>
#include <optional>
#include <string_view>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/name_record.h"
#include "launcher/core/update_install.h"
#include "launcher/core/update_lock.h"

int main(int argc, char* argv[]) {
  const std::optional<tavrin::LauncherPaths> found = tavrin::RunningLauncherPaths();
  if (!found) {
    std::cerr << "no folder of its own\n";
    return 1;
  }
  const tavrin::LauncherPaths& paths = *found;
  if (!tavrin::WriteNameRecord(paths.WritableFolder(), paths.own_name)) {
    std::cerr << "cannot write " << tavrin::Utf8FromPath(paths.StateFile(tavrin::kNameFileName))
              << '\n';
    return 1;
  }
  if (argc > 1 && std::string_view(argv[1]) == "recover") {
    tavrin::UpdateLock lock(paths.WritableFolder());
    if (lock.TryLock() != tavrin::LockStatus::kHeld) return 1;
    tavrin::RecoverUpdate(paths.folder, lock);
  }
  std::cout << tavrin::Utf8FromPath(paths.state_folder);
  return 0;
}
