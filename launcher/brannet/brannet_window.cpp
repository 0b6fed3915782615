/*
 * Builds the fixed-size updater window and runs the update through a background job. Start reads
 * the base name once and calls Apply. Apply, on the job's thread, takes the update lock, finishes
 * an interrupted swap and applies the download, then delivers the report to OnApplied on the
 * window thread. OnApplied either releases the lock and starts the new launcher, or shows a
 * message with Use current and, for some outcomes, Retry. Retry downloads again and then runs
 * Apply anew, and Use current starts the tool. Once the job is closed, every later delivery and
 * click is ignored.
 */
#include "launcher/brannet/brannet_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/window_icon.h"
#include "launcher/brannet/brannet_texts.h"
#include "launcher/core/name_record.h"
#include "launcher/gui/download_progress_bar.h"
#include "launcher/gui/texts.h"
#include "launcher/gui/window_placement.h"

namespace tavrin {

// The job's cancel callback cancels the progress bar, so closing the window stops a download at
// its next progress report. The lock is bound to the writable folder.
BrannetWindow::BrannetWindow(LauncherHost& host, LauncherPaths paths, PublicKey key,
                             std::uint64_t built_in_serial, DownloadOptions options,
                             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      host_(host),
      paths_(std::move(paths)),
      key_(key),
      built_in_serial_(built_in_serial),
      options_(options),
      lock_(std::make_unique<UpdateLock>(paths_.WritableFolder())),
      job_(*this, [this] { progress_->Cancel(); }) {
  setObjectName(QStringLiteral("Brannet"));
  setWindowTitle(brannet_texts::Title());
  setWindowIcon(WindowIconSet());

  auto* icon = new QLabel(this);
  icon->setPixmap(WindowIconSet().pixmap(48, 48));
  icon->setFixedSize(48, 48);

  message_ = new QLabel(brannet_texts::Checking(), this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  message_->setMinimumWidth(300);

  progress_ = new DownloadProgressBar(this);
  progress_->setObjectName(QStringLiteral("Progress"));

  // Both answer Return when they hold the focus, as a dialog's buttons do.
  retry_ = new QPushButton(brannet_texts::Retry(), this);
  retry_->setObjectName(QStringLiteral("Retry"));
  retry_->setAutoDefault(true);
  retry_->hide();
  connect(retry_, &QPushButton::clicked, this, &BrannetWindow::OnRetry);

  use_current_ = new QPushButton(brannet_texts::UseCurrent(), this);
  use_current_->setObjectName(QStringLiteral("UseCurrent"));
  use_current_->setAutoDefault(true);
  use_current_->hide();
  connect(use_current_, &QPushButton::clicked, this, &BrannetWindow::OnUseCurrent);

  auto* text_column = new QVBoxLayout;
  text_column->addWidget(message_);
  text_column->addWidget(progress_);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(text_column, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(retry_);
  buttons->addWidget(use_current_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  setFixedSize(400, 150);
}

// Stopping the job here waits for a running install to end before the members it uses are
// destroyed.
BrannetWindow::~BrannetWindow() { job_.Stop(); }

void BrannetWindow::Start() {
  CentreOnScreen(*this);
  show();
  // Falls back to the default base name when none is recorded. It is read once here, and both
  // Apply and a retried download use it.
  base_name_ = ReadBaseName(paths_.WritableFolder()).value_or(std::string(kDefaultBaseName));
  Apply();
}

void BrannetWindow::Apply() {
  message_->setText(brannet_texts::Checking());
  // A 0..0 range makes QProgressBar show a busy indicator, because checking reports no progress.
  progress_->setRange(0, 0);
  progress_->show();
  retry_->hide();
  use_current_->hide();
  job_.Start([this] {
    // The lock is taken only on the first Apply and kept across retries. When another update holds
    // it, the user is told to wait and Lock blocks until it is granted or the job is cancelled. A
    // cancelled wait returns without delivering any report.
    if (!lock_->held()) {
      if (lock_->TryLock() == LockStatus::kBusy) {
        job_.Deliver([this] { message_->setText(brannet_texts::Waiting()); });
        lock_->Lock([this] { return !job_.cancelled(); });
      }
      if (job_.cancelled()) return;
    }
    // A swap that a crash, a kill or a failed attempt left is finished
    // before anything else.
    if (lock_->held()) RecoverUpdate(paths_.folder, *lock_);
    const UpdateReport report =
        ApplyDownloadedUpdate(paths_, base_name_, key_, built_in_serial_, *lock_);
    // The report is captured by value so that it crosses to the window thread intact.
    job_.Deliver([this, report] { OnApplied(report); });
  });
}

void BrannetWindow::OnApplied(const UpdateReport& report) {
  // Joining first ensures the job has ended before a Retry may start another one. After a close,
  // the report is dropped.
  job_.Join();
  if (job_.closed()) return;
  progress_->hide();
  switch (report.outcome) {
    case UpdateOutcome::kInstalled: {
      message_->setText(brannet_texts::Installed(QString::fromStdString(report.release.version)));
      // This case returns before the emit at the end, so finished is emitted here, before the new
      // launcher starts.
      emit finished(report.outcome);
      // The new launcher recovers and forgets the previous version under
      // the lock, so it must be free before it starts.
      lock_->Unlock();
      const QString launcher = QStringFromPath(paths_.File(ExecutableName(paths_.own_name)));
      if (!host_.StartProgram(launcher)) {
        // No Retry is offered, since the install itself succeeded; Use current stays available.
        ShowChoice(brannet_texts::CannotStartNew(), false);
        return;
      }
      // Closing the job first makes closeEvent and any later clicks do nothing while the
      // application quits.
      job_.Close();
      host_.Quit(0);
      return;
    }
    case UpdateOutcome::kSystemManaged:
      ShowChoice(brannet_texts::SystemManaged(), false);
      break;
    case UpdateOutcome::kNoDownload:
      ShowChoice(brannet_texts::DownloadFailed(), true);
      break;
    case UpdateOutcome::kSignatureRefused:
      ShowChoice(brannet_texts::SignatureRefused(), true);
      break;
    case UpdateOutcome::kRollback:
      ShowChoice(brannet_texts::Rollback(QString::fromStdString(report.release.version)), false);
      break;
    // These two outcomes share one message without Retry. Retry is offered only for a failed
    // download, a refused signature, a linked config, a failed write and an unfinished swap.
    case UpdateOutcome::kBundleRefused:
    case UpdateOutcome::kVersionMismatch:
      ShowChoice(brannet_texts::BundleRefused(), false);
      break;
    case UpdateOutcome::kConfigIsLink:
      ShowChoice(brannet_texts::ConfigIsLink(), true);
      break;
    case UpdateOutcome::kWriteFailed:
      ShowChoice(brannet_texts::WriteFailed(), true);
      break;
    case UpdateOutcome::kUnfinished:
      ShowChoice(brannet_texts::Unfinished(), true);
      break;
  }
  emit finished(report.outcome);
}

// Use current takes the focus, so Return chooses it by default.
void BrannetWindow::ShowChoice(const QString& text, bool offer_retry) {
  message_->setText(text);
  retry_->setVisible(offer_retry);
  use_current_->show();
  use_current_->setFocus();
}

void BrannetWindow::OnRetry() {
  // Ignored while a job runs, so that two jobs never overlap.
  if (busy() || job_.closed()) return;
  message_->setText(brannet_texts::Downloading());
  retry_->hide();
  use_current_->hide();
  progress_->Restart();
  progress_->show();
  // The server config is read on the window thread and copied into the job.
  const ServerConfig servers = ReadServerConfig(paths_.File(kConfigFileName));
  // The download's result is not used here: Apply runs the whole check again on what it left. A
  // cancel returns without delivering anything.
  job_.Start([this, servers, report = progress_->Reporter()] {
    DownloadNewestVersion(paths_, servers, base_name_, options_, report);
    if (progress_->cancelled()) return;
    job_.Deliver([this] { Apply(); });
  });
}

void BrannetWindow::OnUseCurrent() {
  if (busy() || job_.closed()) return;
  // The tool program is found beside the launcher. If it cannot start, the error is shown and the
  // application quits with 1.
  const QString tool = QStringFromPath(paths_.File(ExecutableName(kToolProgramName)));
  if (!host_.StartProgram(tool)) {
    host_.ShowError(texts::CannotStart(tool));
    host_.Quit(1);
    return;
  }
  job_.Close();
  host_.Quit(0);
}

void BrannetWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // A close that follows a launch or Use current has already closed the job, so nothing more is
  // done.
  if (job_.closed()) return;
  // A download stops at its next progress report and a wait for the lock
  // gives up; an install in progress runs to its end (the destructor
  // waits), so the folder is never left half swapped by closing the window.
  job_.Close();
  host_.Quit(0);
}

}  // namespace tavrin
