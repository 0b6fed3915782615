#pragma once
// One job of a window run off the window thread, so that the window keeps
// painting, shows progress and can still be closed. The work runs on a
// thread of its own and hands its result back through a queued call, which
// runs on the window's thread and is dropped when the window is gone.
// Closing the window cancels: the job's cancel step runs (a download's
// progress reporter starts answering false, say) and cancelled() turns true
// for work that waits; the thread is joined when the job goes.
//
// Everything but cancelled() and Deliver() belongs to the window's thread.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

namespace tavrin {

class BackgroundJob {
 public:
  // `window` takes the delivered calls. `cancel` makes running work stop at
  // its next chance; it must be safe while the work runs.
  BackgroundJob(QObject& window, std::function<void()> cancel);
  // Cancels running work and waits for its thread.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Runs `work` on a thread of its own, after the previous one has ended.
  void Start(std::function<void()> work);
  // From the work: runs `call` on the window's thread, queued behind what
  // the window has to do already.
  void Deliver(std::function<void()> call) const;

  // A thread has been started and not yet joined.
  bool running() const { return worker_.joinable(); }
  // Waits for the thread (nothing when called from the work itself).
  void Join();
  // Cancels running work for good (cancelled() turns true), then waits for
  // it: for the window's destructor, before the members the work uses go.
  void Stop();

  // The window is done: from now on closed() holds, cancelled() holds and
  // running work is cancelled.
  void Close();
  bool closed() const { return closed_; }
  // Safe from any thread.
  bool cancelled() const { return cancelled_; }

 private:
  QObject& window_;
  std::function<void()> cancel_;
  std::thread worker_;
  std::atomic<bool> cancelled_ = false;
  bool closed_ = false;
};

}  // namespace tavrin
