// The picture box's GIF player on any bytes: images stepped through again
// and again with their disposal, transparency and places (off the screen
// too), by hand and by a clock that jumps, and each composition stretched
// into the box.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tool/picture/box_image.h"
#include "tool/picture/gif.h"
#include "tool/picture/gif_player.h"

namespace {

// Screens above this are still parsed but not played here: they only slow
// the fuzzer down, and the tests cover the largest ones.
constexpr std::size_t kMaxScreenPixels = std::size_t{1} << 18;
constexpr std::size_t kMaxSteps = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  const ByteView bytes(data, size);
  auto gif = ParseGif(bytes);
  if (!gif) return 0;
  const std::size_t screen_pixels =
      static_cast<std::size_t>(gif->screen_width) * static_cast<std::size_t>(gif->screen_height);
  if (screen_pixels > kMaxScreenPixels) return 0;
  for (const GifImage& image : gif->images) {
    if (static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) >
        kMaxScreenPixels * 4) {
      return 0;
    }
  }

  auto player = GifPlayer::OpenBorrowed(bytes);
  if (!player) return 0;
  if (player->composition().size() != screen_pixels * 3) __builtin_trap();

  // Twice round every image (a damaged one ends the animation early).
  const std::size_t steps = std::min(kMaxSteps, 2 * player->image_count() + 1);
  for (std::size_t i = 0; i < steps; ++i) {
    const bool stepped = player->Step();
    if (stepped != player->Animated() && stepped) __builtin_trap();
    if (player->current_image() >= player->image_count()) __builtin_trap();
    if (player->composition().size() != screen_pixels * 3) __builtin_trap();
    if (player->CurrentDelayMs() <= 0) __builtin_trap();
  }

  // A clock that comes on time, late, and far too late.
  std::int64_t now = 0;
  player->Start(now);
  for (std::size_t i = 0; i < 16; ++i) {
    now = player->NextDueMs() + static_cast<std::int64_t>(data[i % size]) * (i % 3 == 2 ? 1000 : 1);
    player->Advance(now);
    if (player->Animated() && player->NextDueMs() <= now) __builtin_trap();
  }

  // The box as the window shows it, stepping on.
  BoxPicture box(bytes);
  std::vector<std::uint8_t> image(std::size_t{kBoxSide} * kBoxSide * 3);
  for (int i = 0; i < 4; ++i) {
    box.DrawBoxImage(Rgb{1, 2, 3}, i % 2 ? Resampling::kNearest : Resampling::kAverage, image);
    if (GifPlayer* boxed = box.player()) boxed->Step();
  }
  return 0;
}
