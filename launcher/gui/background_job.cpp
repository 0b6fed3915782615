/*
 * Runs a window's work on a std::thread and posts results back as queued calls on the window's
 * object. Stop and Close both run the cancel step, but only Stop and the destructor wait for the
 * thread.
 */
#include "launcher/gui/background_job.h"

#include <utility>

namespace tavrin {

BackgroundJob::BackgroundJob(QObject& window, std::function<void()> cancel)
    : window_(window), cancel_(std::move(cancel)) {}

BackgroundJob::~BackgroundJob() { Stop(); }

void BackgroundJob::Start(std::function<void()> work) {
  // Assigning to a thread that is still joinable would call std::terminate, so the previous one is
  // joined first.
  Join();
  worker_ = std::thread(std::move(work));
}

void BackgroundJob::Deliver(std::function<void()> call) const {
  QMetaObject::invokeMethod(&window_, std::move(call), Qt::QueuedConnection);
}

void BackgroundJob::Join() {
  // A thread cannot join itself, so a Join from inside the work returns at once.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void BackgroundJob::Stop() {
  if (!worker_.joinable()) return;
  cancelled_ = true;
  if (cancel_) cancel_();
  Join();
}

void BackgroundJob::Close() {
  closed_ = true;
  cancelled_ = true;
  if (cancel_) cancel_();
}

}  // namespace tavrin
