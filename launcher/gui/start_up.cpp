/*
 * Carries out the start-up steps with the real windows. Construction reads the server
 * configuration and builds the launcher window and the update prompt. Choosing to keep the current
 * version in the prompt shows the launcher window.
 */
#include "launcher/gui/start_up.h"

#include <QUrl>

#include "launcher/core/name_record.h"
#include "launcher/gui/launcher_window.h"
#include "launcher/gui/skin.h"
#include "launcher/gui/texts.h"
#include "launcher/gui/update_prompt.h"

namespace tavrin {

// servers_, window_ and prompt_ are built from the moved-in paths_ rather than `paths`. This
// depends on paths_ being declared before them.
Launcher::Launcher(LauncherHost& host, LauncherPaths paths, DownloadOptions options,
                   DownloadOptions newest_options)
    : host_(host),
      paths_(std::move(paths)),
      servers_(ReadServerConfig(paths_.File(kConfigFileName))),
      options_(options),
      window_(std::make_unique<LauncherWindow>(host_, paths_)),
      prompt_(std::make_unique<UpdatePrompt>(host_, paths_, servers_, newest_options)) {
  // The window is the connection's context, so the connection ends if the window goes first.
  QObject::connect(prompt_.get(), &UpdatePrompt::keepCurrentVersion, window_.get(),
                   [this] { window_->ShowCentred(); });
}

Launcher::~Launcher() = default;

void Launcher::ApplySkin() {
  // Without the skin the windows keep the default look.
  tavrin::ApplySkin(paths_.File(kSkinFileName));
}

void Launcher::SetTitles() {
  const QString own_name = QString::fromStdString(paths_.own_name);
  window_->setWindowTitle(own_name);
  prompt_->setWindowTitle(own_name);
}

void Launcher::NavigateBanner() {
  window_->NavigateBanner(QUrl(QString::fromStdString(servers_.BannerUrl())));
}

void Launcher::NavigatePage() {
  window_->NavigatePage(QUrl(QString::fromStdString(servers_.HomeUrl())));
}

bool Launcher::CheckForUpdate() { return tavrin::CheckForUpdate(paths_, servers_, options_); }

bool Launcher::RecordOwnName() {
  if (WriteNameRecord(paths_.WritableFolder(), paths_.own_name)) return true;
  // The message names the name record's file, not just the folder it was written to.
  host_.ShowError(texts::CannotWrite(QStringFromPath(paths_.StateFile(kNameFileName))));
  return false;
}

bool Launcher::ShowPrompt() {
  // The launcher window has not been shown; it stays hidden while its panes
  // go on loading.
  window_->hide();
  // A failed Load has already shown its own error box.
  if (!prompt_->Load()) return false;
  prompt_->ShowCentred();
  return true;
}

void Launcher::ShowWindow() { window_->ShowCentred(); }

}  // namespace tavrin
