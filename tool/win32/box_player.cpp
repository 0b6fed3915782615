#include "tool/win32/box_player.h"

#include <utility>

namespace tavrin::win32 {

BoxPlayer::BoxPlayer(HWND box, Rgb background, Resampling resampling)
    : box_(box),
      background_(background),
      resampling_(resampling),
      image_(picture_.BoxImage(background, resampling)) {}

BoxPlayer::~BoxPlayer() { Stop(); }

std::int64_t BoxPlayer::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void BoxPlayer::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  stop_ = false;
}

void BoxPlayer::SetPicture(Bytes&& bytes) {
  Stop();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    picture_ = BoxPicture();  // the old picture goes before the new one is decoded
  }
  SetPicture(BoxPicture(std::move(bytes)));
}

void BoxPlayer::SetBackground(Rgb background) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    background_ = background;
    picture_.DrawBoxImage(background_, resampling_, image_);
  }
  InvalidateRect(box_, nullptr, FALSE);
}

void BoxPlayer::SetPicture(BoxPicture&& picture) {
  Stop();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    picture_ = std::move(picture);
    image_ = picture_.BoxImage(background_, resampling_);
    if (GifPlayer* player = picture_.player()) player->Start(NowMs());
  }
  InvalidateRect(box_, nullptr, FALSE);
  if (picture_.kind() == BoxPicture::Kind::kAnimation) worker_ = std::thread([this] { Play(); });
}

std::vector<std::uint8_t> BoxPlayer::Image() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return image_;
}

void BoxPlayer::Play() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    GifPlayer* player = picture_.player();
    if (player == nullptr || !player->Animated()) return;
    const auto due = std::chrono::steady_clock::time_point(std::chrono::milliseconds(player->NextDueMs()));
    if (wake_.wait_until(lock, due, [this] { return stop_; })) return;
    if (player->Advance(NowMs())) {
      picture_.DrawBoxImage(background_, resampling_, image_);
      PostMessageW(box_, kFrameMessage, 0, 0);
    }
  }
}

}  // namespace tavrin::win32
