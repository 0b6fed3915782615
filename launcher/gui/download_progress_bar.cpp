#include "launcher/gui/download_progress_bar.h"

#include <algorithm>

namespace tavrin {

DownloadProgressBar::DownloadProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 0);
}

void DownloadProgressBar::Restart() {
  cancel_ = false;
  done_ = 0;
  total_ = 0;
  setRange(0, 0);
}

DownloadProgress DownloadProgressBar::Reporter() {
  return [this](std::uint64_t done, std::uint64_t total) {
    if (cancel_) return false;
    done_ = done;
    total_ = total;
    if (!posted_.exchange(true)) {
      QMetaObject::invokeMethod(
          this, [this] { ShowLatest(); }, Qt::QueuedConnection);
    }
    return true;
  };
}

void DownloadProgressBar::ShowLatest() {
  posted_ = false;
  const std::uint64_t done = done_;
  const std::uint64_t total = total_;
  if (total == 0) return;  // size still unknown: stay busy
  // The bar counts in thousandths so that large files fit an int.
  setRange(0, 1000);
  setValue(static_cast<int>(std::min(done, total) * 1000 / total));
}

}  // namespace tavrin
