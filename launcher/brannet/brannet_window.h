#pragma once
// Brannet's window: checks the downloaded update, installs it and starts the
// new launcher, or tells the user why not and offers the version they have.
// All deciding is done by the core (ApplyDownloadedUpdate); this window only
// shows it, runs it off the window thread and starts programs through the
// host.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_apply.h"
#include "launcher/core/update_check.h"
#include "launcher/core/update_lock.h"
#include "launcher/core/update_signature.h"
#include "launcher/gui/background_job.h"
#include "launcher/gui/launcher_host.h"

class QLabel;
class QPushButton;

namespace tavrin {

class DownloadProgressBar;

class BrannetWindow : public QWidget {
  Q_OBJECT

 public:
  BrannetWindow(LauncherHost& host, LauncherPaths paths, PublicKey key,
                std::uint64_t built_in_serial, DownloadOptions options = NewestVersionOptions(),
                QWidget* parent = nullptr);
  ~BrannetWindow() override;

  // Takes the update lock (waiting, and saying so, while another update
  // holds it), finishes an interrupted update, then checks and installs the
  // download. The lock is held until the new launcher is started or
  // Brannet ends.
  void Start();

  bool busy() const { return job_.running(); }

 signals:
  // The check has ended with `outcome`; the window shows it or has started
  // the new launcher.
  void finished(tavrin::UpdateOutcome outcome);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Apply();
  void OnApplied(const UpdateReport& report);
  void OnRetry();
  void OnUseCurrent();
  void ShowChoice(const QString& text, bool offer_retry);

  LauncherHost& host_;
  LauncherPaths paths_;
  PublicKey key_;
  std::uint64_t built_in_serial_;
  DownloadOptions options_;
  std::string base_name_;
  QLabel* message_ = nullptr;
  DownloadProgressBar* progress_ = nullptr;
  QPushButton* retry_ = nullptr;
  QPushButton* use_current_ = nullptr;
  std::unique_ptr<UpdateLock> lock_;
  // Last, so that it goes (and its thread ends) before what the work uses.
  // Closing cancels it: a download stops, a wait for the lock gives up.
  BackgroundJob job_;
};

}  // namespace tavrin
