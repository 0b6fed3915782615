// Brannet, the updater that the launcher starts after downloading the
// newest version: it checks the download against the key built into it,
// installs it crash-safely and starts the new launcher, or tells the user
// why not. It reads no arguments.

#include <QApplication>
#include <iostream>
#include <optional>
#include <utility>

#include "common/qt/window_icon.h"
#include "launcher/brannet/brannet_window.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_signature.h"
#include "launcher/gui/desktop_host.h"
#include "launcher/gui/skin.h"
#include "launcher/gui/texts.h"
#include "update_key.h"

int main(int argc, char* argv[]) {
  // Brannet lies beside the launcher, found from its own running file as the
  // launcher finds itself (a file that another install replaced meanwhile
  // included). Without that folder nothing is read, locked or deleted.
  std::optional<tavrin::LauncherPaths> found = tavrin::RunningLauncherPaths();
  if (!found) {
    std::cerr << "Brannet: cannot tell the folder of its own program file; nothing was changed\n";
    return 1;
  }
  tavrin::LauncherPaths paths = std::move(*found);

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(tavrin::WindowIconSet());

  const tavrin::Parsed<tavrin::PublicKey> key = tavrin::ParsePublicKey(tavrin::kUpdatePublicKey);
  if (!key.ok()) {
    std::cerr << "Brannet: the built-in public key is unusable ("
              << tavrin::SignatureErrorName(key.error) << ")\n";
    return 1;
  }
  // The launcher it starts after an install is the bundle's Tavrin,
  // whatever name the old copy was given.
  paths.own_name = "Tavrin";
  tavrin::ApplySkin(paths.File(tavrin::kSkinFileName));

  tavrin::DesktopHost host;
  tavrin::BrannetWindow window(host, paths, key.value, tavrin::kReleaseSerial);
  window.Start();
  return QApplication::exec();
}
