#pragma once
// A progress bar that a download on a worker thread can feed. The worker
// calls the reporter for every chunk; the bar hears of it through at most one
// queued call at a time and reads the latest figures when that call runs, so
// a fast download never floods the window's event queue. The reporter also
// carries cancelling: once Cancel() is called it answers false and the
// download stops at its next report.

#include <QProgressBar>
#include <atomic>
#include <cstdint>

#include "launcher/core/download.h"

namespace tavrin {

class DownloadProgressBar : public QProgressBar {
 public:
  explicit DownloadProgressBar(QWidget* parent = nullptr);

  // Busy (no size known yet), and no longer cancelled: call on the window's
  // thread before a download starts.
  void Restart();
  // Safe from any thread.
  void Cancel() { cancel_ = true; }
  bool cancelled() const { return cancel_; }

  // For the worker thread. The bar must outlive the download.
  DownloadProgress Reporter();

 private:
  void ShowLatest();

  std::atomic<bool> cancel_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> posted_{false};
};

}  // namespace tavrin
