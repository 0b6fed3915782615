// Tavrin, the launcher: skins its windows, shows the maker's pages, asks the
// update server about a newer version and then either offers the upgrade or
// starts the avatar tool Dremlin. It reads no arguments.

#include <QApplication>
#include <iostream>
#include <optional>

#include "common/qt/qt_translations.h"
#include "common/qt/window_icon.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/name_record.h"
#include "launcher/core/update_files.h"
#include "launcher/core/update_install.h"
#include "launcher/core/update_lock.h"
#include "launcher/gui/desktop_host.h"
#include "launcher/gui/start_up.h"
#include "launcher/gui/texts.h"

#if defined(__SANITIZE_ADDRESS__)
// Only in sanitizer builds: WebEngine frees some of its own objects with a
// mismatched size and keeps caches until the process ends; neither is ours
// to mend, and either would abort or fail the launcher on its way out.
extern "C" const char* __asan_default_options() {  // NOLINT: the sanitizer's own name
  return "new_delete_type_mismatch=0:detect_leaks=0";
}
#endif

int main(int argc, char* argv[]) {
  // WebEngine shares its GL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tavrin::LoadQtTranslations(app, {"qt", "qtwebengine"});
  // Every way out goes through the host, with its exit status.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(tavrin::WindowIconSet());

  // The executable's own file, not argv[0] against the current directory:
  // the launcher folder and own name follow wherever and however it lies,
  // also when an update replaced the file meanwhile. Without that folder
  // nothing is read, locked or deleted.
  const std::optional<tavrin::LauncherPaths> found = tavrin::RunningLauncherPaths();
  if (!found) {
    std::cerr << "Tavrin: cannot tell the folder of its own program file\n";
    return 1;
  }
  const tavrin::LauncherPaths& paths = *found;

  // An update that a crash or a kill interrupted is finished first; once this
  // launcher runs, the version it replaced is no longer needed. Temporary
  // files of killed downloads go too. All of it under the update lock; while
  // another process holds it (Brannet installing), the swap is its to finish.
  {
    tavrin::UpdateLock lock(paths.WritableFolder());
    if (lock.TryLock() == tavrin::LockStatus::kHeld) {
      tavrin::RecoverUpdate(paths.folder, lock);
      tavrin::ForgetPreviousVersion(paths.folder, lock);
      tavrin::RemoveStaleDownloads(paths, paths.own_name.substr(0, paths.own_name.find('=')));
      if (const auto base = tavrin::ReadBaseName(paths.WritableFolder()))
        tavrin::RemoveStaleDownloads(paths, *base);
    }
  }

  tavrin::DesktopHost host;
  tavrin::Launcher launcher(host, paths);
  if (launcher.StartUp() == tavrin::StartUpOutcome::kFailed) return 1;
  return QApplication::exec();
}
