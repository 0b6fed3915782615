#pragma once
// Form2, the update prompt: tells the user that a new version exists. OK
// downloads the newest launcher under the base name from name.ini, then
// starts Brannet and ends the launcher; closing the prompt ends the launcher
// and starts nothing.
//
// The download runs as a background job (background_job.h) so that the
// prompt keeps painting, shows its progress and can still be closed, which
// cancels the download.
// It runs holding the update lock, which is let go just before Brannet
// starts; while another update holds it, OK says so and downloads nothing.
// In a launcher folder that the user cannot write (an installed package),
// the prompt says that the system's package manager updates it, and OK
// downloads nothing and goes on to the launcher window.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "launcher/core/download.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_check.h"
#include "launcher/core/update_lock.h"
#include "launcher/gui/background_job.h"
#include "launcher/gui/launcher_host.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

class DownloadProgressBar;

class UpdatePrompt : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kClientSize{235, 122};

  UpdatePrompt(LauncherHost& host, LauncherPaths paths, ServerConfig servers,
               DownloadOptions options, QWidget* parent = nullptr);
  // Cancels a running download and waits for its thread.
  ~UpdatePrompt() override;

  // The load handler: the own name as title, the base name (Text3) from
  // name.ini. When name.ini cannot be opened it reports so through the host
  // and returns false.
  bool Load();

  // Shows the prompt in the middle of the screen, OK holding the focus.
  void ShowCentred();

  // Where OK saves the newest version: the base name + "最新版".
  std::filesystem::path NewestVersionTarget() const;

  bool downloading() const { return job_.running(); }

 signals:
  // The download has ended (whatever its result) and Brannet is about to
  // be started.
  void downloadEnded(bool ok);
  // OK in a folder that the package manager updates: the launcher goes on
  // with the installed version.
  void keepCurrentVersion();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnOkClicked();
  void OnDownloadEnded(bool ok);
  void ShowNotice(const QString& text);

  LauncherHost& host_;
  LauncherPaths paths_;
  ServerConfig servers_;
  DownloadOptions options_;
  QLabel* message_ = nullptr;
  DownloadProgressBar* progress_ = nullptr;
  QPushButton* ok_ = nullptr;
  QLineEdit* base_name_ = nullptr;
  std::unique_ptr<UpdateLock> lock_;
  bool system_managed_ = false;  // the folder is not the user's to write
  bool under_way_ = false;       // OK found another update holding the lock
  // Last, so that it goes (and its thread ends) before what the work uses.
  BackgroundJob job_;
};

}  // namespace tavrin
