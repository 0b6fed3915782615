/*
 * Each Start numbers its request under the mutex and hands the bytes to a new worker thread, which
 * decodes them without the lock. The worker keeps the picture only if its number is still
 * `newest_`, and then wakes `Wait` and posts `kPictureLoadedMessage`. `Take` or `Wait` hands that
 * picture over once. `Cancel`, or a later `Start`, raises `newest_`, so a decode still running is
 * dropped. Finished workers are joined by the next `Start`, and the rest by the destructor.
 */
#include "tool/win32/box_loader.h"

#include <utility>

namespace tavrin::win32 {

BoxLoader::~BoxLoader() {
  Cancel();
  for (Worker& worker : workers_) worker.thread.join();
}

void BoxLoader::Start(Bytes&& bytes) {
  std::uint64_t request = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    request = ++newest_;
    waiting_ = true;
    result_.reset();
    // Workers that have ended are joined as new ones start.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->finished) {
        ++it;
        continue;
      }
      it->thread.join();  // it only has to return
      it = workers_.erase(it);
    }
  }
  Worker& worker = workers_.emplace_back();
  // Capturing `worker` by reference holds because a `std::list` element keeps its address while
  // other elements are added or erased.
  worker.thread = std::thread([this, request, &worker, bytes = std::move(bytes)]() mutable {
    BoxPicture picture(std::move(bytes));
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (request == newest_) {
        result_.emplace(std::move(picture));
        decoded_.notify_all();
        PostMessageW(window_, kPictureLoadedMessage, 0, 0);
      }
      worker.finished = true;
    }
    // A superseded picture goes here, off the window's thread.
  });
}

void BoxLoader::Cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++newest_;
  waiting_ = false;
  result_.reset();
}

std::optional<BoxPicture> BoxLoader::Take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!waiting_ || !result_) return std::nullopt;
  waiting_ = false;
  return std::exchange(result_, std::nullopt);
}

std::optional<BoxPicture> BoxLoader::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waiting_) return std::nullopt;
  // Sleeps until the newest request's worker stores its result; a superseded worker never sets
  // `result_`, so it cannot end this wait.
  decoded_.wait(lock, [this] { return result_.has_value(); });
  waiting_ = false;
  return std::exchange(result_, std::nullopt);
}

}  // namespace tavrin::win32
