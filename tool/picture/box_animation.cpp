/*
 * Runs the picture box's animation against a clock that the caller supplies. SetPicture replaces
 * the picture, resets the pacing and restarts the player. WakeAtMs and WaitMs tell a front end
 * when to call Wake. Wake advances the GIF player to the image now due, composes the box only when
 * that image changed, and reports the time spent to the HalfCore pace. Step moves one image by
 * hand. Compose and Image draw through BoxPicture with the current background and resampling.
 */
#include "tool/picture/box_animation.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tavrin {

std::int64_t SteadyClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

BoxAnimation::BoxAnimation(const AnimationClock& clock, Rgb background, Resampling resampling)
    : clock_(&clock), background_(background), resampling_(resampling) {}

void BoxAnimation::SetPicture(BoxPicture&& picture) {
  picture_ = BoxPicture();  // the old picture goes before the new one takes its place
  picture_ = std::move(picture);
  // A fresh pace, so the rest owed for the old picture's work is not applied to the new one.
  pace_ = HalfCore();
  Restart();
}

void BoxAnimation::SetLook(Rgb background, Resampling resampling) {
  background_ = background;
  resampling_ = resampling;
}

std::size_t BoxAnimation::current_image() const {
  const GifPlayer* shown = player();
  return shown != nullptr ? shown->current_image() : 0;
}

void BoxAnimation::Compose(std::span<std::uint8_t> image) const {
  picture_.DrawBoxImage(background_, resampling_, image);
}

std::vector<std::uint8_t> BoxAnimation::Image() const {
  return picture_.BoxImage(background_, resampling_);
}

void BoxAnimation::Restart() {
  if (GifPlayer* playing = player()) playing->Start(clock_->NowMs());
}

std::optional<std::int64_t> BoxAnimation::WakeAtMs() const {
  const GifPlayer* playing = player();
  if (playing == nullptr || !playing->Animated()) return std::nullopt;
  // The player's due time, moved later by WorkAtMs when the last work has not yet been rested.
  return pace_.WorkAtMs(playing->NextDueMs());
}

std::optional<std::int64_t> BoxAnimation::WaitMs() const {
  const std::optional<std::int64_t> at = WakeAtMs();
  if (!at) return std::nullopt;
  // For example, a wake at 1050 read at 1070 gives 0: a late wake runs at once and shows whatever
  // image is due by then.
  return std::max<std::int64_t>(0, *at - clock_->NowMs());
}

bool BoxAnimation::Wake(std::span<std::uint8_t> image) {
  GifPlayer* playing = player();
  if (playing == nullptr || !playing->Animated()) return false;
  // The time is read before Advance and Compose, so the work reported to the pace includes
  // composing.
  const std::int64_t started_ms = clock_->NowMs();
  const bool changed = playing->Advance(started_ms);
  if (changed) Compose(image);
  pace_.Worked(started_ms, clock_->NowMs());
  return changed;
}

bool BoxAnimation::Step() {
  GifPlayer* playing = player();
  if (playing == nullptr || !playing->Step()) return false;
  // The stepped image's time is counted from now; otherwise the next Wake could skip straight past
  // it.
  playing->Start(clock_->NowMs());
  return true;
}

}  // namespace tavrin
