// Tavrin, the launcher: skins its windows, shows the maker's pages, asks the
// update server about a newer version and then either offers the upgrade or
// starts the avatar tool Dremlin. It reads no arguments.

#include <QApplication>

#include "core/launcher_paths.h"
#include "gui/desktop_host.h"
#include "gui/launcher_icon.h"
#include "gui/start_up.h"
#include "gui/texts.h"

int main(int argc, char* argv[]) {
  // WebEngine shares its GL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // Every way out goes through the host, with its exit status.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(tavrin::LauncherIcon());

  // The executable's own file, not argv[0] against the current directory:
  // the launcher folder and own name follow wherever and however it lies.
  const tavrin::LauncherPaths paths =
      tavrin::LauncherPathsFor(tavrin::PathFromQString(QCoreApplication::applicationFilePath()));

  tavrin::DesktopHost host;
  tavrin::Launcher launcher(host, paths);
  if (launcher.StartUp() == tavrin::StartUpOutcome::kFailed) return 1;
  return QApplication::exec();
}
