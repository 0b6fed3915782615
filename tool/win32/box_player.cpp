/*
 * Every change of picture or background first stops the worker, so the window thread alone touches
 * `animation_` and `composing_`. Each change then composes the due image, swaps it into `shown_`
 * under `shown_mutex_` and posts `kFrameMessage`. An animated picture gets a worker running
 * `Play`, which sleeps on `wake_` until the loop's wait ends or `Stop` sets `stop_`. Painting
 * calls `Image`, which only copies `shown_` under its lock.
 */
#include "tool/win32/box_player.h"

#include <chrono>
#include <optional>
#include <utility>

namespace tavrin::win32 {

BoxPlayer::BoxPlayer(HWND box, Rgb background, Resampling resampling)
    : box_(box),
      animation_(clock_, background, resampling),
      composing_(animation_.Image()),
      shown_(composing_) {}

BoxPlayer::~BoxPlayer() { Stop(); }

void BoxPlayer::Stop() {
  {
    const std::lock_guard<std::mutex> lock(stop_mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  // The worker has been joined, so resetting the flag without the lock lets the next worker play.
  stop_ = false;
}

void BoxPlayer::Show() {
  {
    const std::lock_guard<std::mutex> lock(shown_mutex_);
    // After the swap, `composing_` holds the previous image; the next `Compose` or `Wake` writes
    // over it.
    shown_.swap(composing_);
  }
  PostMessageW(box_, kFrameMessage, 0, 0);
}

void BoxPlayer::SetPicture(Bytes&& bytes) {
  Stop();
  animation_.SetPicture(BoxPicture());  // the old picture goes before the new one is decoded
  SetPicture(BoxPicture(std::move(bytes)));
}

void BoxPlayer::SetPicture(BoxPicture&& picture) {
  Stop();
  animation_.SetPicture(std::move(picture));
  ShowAndPlay();
}

void BoxPlayer::SetBackground(Rgb background) {
  Stop();
  animation_.SetLook(background, animation_.resampling());
  ShowAndPlay();
}

void BoxPlayer::ShowAndPlay() {
  animation_.Compose(composing_);
  Show();
  if (animation_.Animated()) worker_ = std::thread([this] { Play(); });
}

std::vector<std::uint8_t> BoxPlayer::Image() const {
  const std::lock_guard<std::mutex> lock(shown_mutex_);
  return shown_;
}

void BoxPlayer::Play() {
  std::unique_lock<std::mutex> lock(stop_mutex_);
  for (;;) {
    const std::optional<std::int64_t> wait_ms = animation_.WaitMs();
    if (!wait_ms) return;  // a damaged image ended the animation
    if (wake_.wait_for(lock, std::chrono::milliseconds(*wait_ms), [this] { return stop_; })) return;
    // The lock is released while composing, so `Stop` can set `stop_` meanwhile; the next
    // `wait_for` then returns at once.
    lock.unlock();
    if (animation_.Wake(composing_)) Show();
    lock.lock();
  }
}

}  // namespace tavrin::win32
