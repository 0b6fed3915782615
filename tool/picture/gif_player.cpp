#include "tool/picture/gif_player.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

constexpr int kShortDelayMs = 100;

bool RestoresArea(GifDisposal disposal) {
  return disposal == GifDisposal::kRestoreBackground || disposal == GifDisposal::kRestorePrevious;
}

// How long one pass over all the images lasts.
std::int64_t RoundMs(const std::vector<GifImage>& images) {
  std::int64_t total = 0;
  for (const GifImage& image : images) total += GifDelayMs(image.delay_cs);
  return total;
}

}  // namespace

int GifDelayMs(int delay_cs) { return delay_cs <= 0 ? kShortDelayMs : delay_cs * 10; }

Decoded<GifPlayer> GifPlayer::Open(std::shared_ptr<const Bytes> bytes) {
  if (!bytes) return DecodeError::kTooShort;
  const ByteView view = *bytes;
  return OpenView(view, std::move(bytes));
}

Decoded<GifPlayer> GifPlayer::OpenBorrowed(ByteView bytes) { return OpenView(bytes, nullptr); }

Decoded<GifPlayer> OpenGifPlayer(ByteView bytes, std::shared_ptr<const Bytes> owner) {
  return owner ? GifPlayer::Open(std::move(owner)) : GifPlayer::OpenBorrowed(bytes);
}

Decoded<GifPlayer> GifPlayer::OpenView(ByteView bytes, std::shared_ptr<const Bytes> owner) {
  Decoded<GifFile> file = ParseGif(bytes);
  if (!file) return file.error();
  GifPlayer player(bytes, std::move(owner), std::move(*file));
  if (!player.DrawImage(0)) return DecodeError::kCorrupt;
  return player;
}

GifPlayer::GifPlayer(ByteView bytes, std::shared_ptr<const Bytes> owner, GifFile file)
    : bytes_(bytes), owner_(std::move(owner)), file_(std::move(file)) {
  round_ms_ = RoundMs(file_.images);
  // ParseGif keeps the screen within the size limits, so this cannot overflow.
  screen_.assign(static_cast<std::size_t>(file_.screen_width) *
                     static_cast<std::size_t>(file_.screen_height) * 3,
                 0xFF);
}

int GifPlayer::CurrentDelayMs() const { return GifDelayMs(file_.images[current_].delay_cs); }

GifPlayer::Area GifPlayer::ScreenArea(const GifImage& image) const {
  // Coordinates are 16-bit in the file, so the sums below cannot overflow.
  const int left = std::clamp(image.left, 0, width());
  const int top = std::clamp(image.top, 0, height());
  const int right = std::clamp(image.left + image.width, left, width());
  const int bottom = std::clamp(image.top + image.height, top, height());
  // An image wholly off the screen covers nothing: no rows, no columns.
  if (right == left || bottom == top) return {};
  return {left, top, right - left, bottom - top};
}

void GifPlayer::SaveArea(Area area) {
  saved_area_ = area;
  const auto row_bytes = static_cast<std::size_t>(area.width) * 3;
  saved_pixels_.resize(row_bytes * static_cast<std::size_t>(area.height));
  for (int y = 0; y < area.height; ++y) {
    const std::size_t from =
        (static_cast<std::size_t>(area.top + y) * static_cast<std::size_t>(width()) +
         static_cast<std::size_t>(area.left)) *
        3;
    std::memcpy(saved_pixels_.data() + static_cast<std::size_t>(y) * row_bytes,
                screen_.data() + from, row_bytes);
  }
}

void GifPlayer::RestoreSavedArea() {
  const Area area = saved_area_;
  const auto row_bytes = static_cast<std::size_t>(area.width) * 3;
  for (int y = 0; y < area.height; ++y) {
    const std::size_t to =
        (static_cast<std::size_t>(area.top + y) * static_cast<std::size_t>(width()) +
         static_cast<std::size_t>(area.left)) *
        3;
    std::memcpy(screen_.data() + to, saved_pixels_.data() + static_cast<std::size_t>(y) * row_bytes,
                row_bytes);
  }
}

bool GifPlayer::DrawImage(std::size_t index) {
  const GifImage& image = file_.images[index];
  Decoded<std::span<const std::uint8_t>> indices = DecodeGifIndicesInto(bytes_, image, scratch_);
  if (!indices) return false;
  // The previous image asked for its area back (disposal 2 and 3 alike).
  if (restore_pending_) {
    RestoreSavedArea();
    restore_pending_ = false;
  }
  if (RestoresArea(image.disposal)) {
    SaveArea(ScreenArea(image));
    restore_pending_ = true;
  }
  DrawGifImage(bytes_, image, *indices, {screen_, width(), height(), 3});
  return true;
}

bool GifPlayer::CoversAll(std::size_t index) const {
  const GifImage& image = file_.images[index];
  return image.left == 0 && image.top == 0 && image.width >= width() && image.height >= height() &&
         image.transparent_index < 0 && !RestoresArea(image.disposal);
}

bool GifPlayer::Step() {
  if (!Animated()) return false;
  const std::size_t next = (current_ + 1) % file_.images.size();
  if (DrawImage(next)) {
    current_ = next;
    if (next == file_.images.size() - 1) all_whole_ = true;
    return true;
  }
  // The animation ends at the last whole image. Image 0 always decodes
  // (Open drew it), so only a later image can be damaged here.
  if (next == 0) return false;
  file_.images.resize(next);
  all_whole_ = true;  // every image left has been drawn
  round_ms_ = RoundMs(file_.images);
  if (!Animated()) return false;
  current_ = 0;
  DrawImage(0);
  return true;
}

void GifPlayer::Start(std::int64_t now_ms) { shown_since_ms_ = now_ms; }

std::size_t GifPlayer::ImagesDue(std::int64_t now_ms, std::int64_t& began_ms) const {
  const std::size_t count = file_.images.size();
  std::int64_t since = shown_since_ms_;
  std::size_t steps = 0;
  // Rounds beyond the first need not be walked: a round leaves the same
  // composition whether it is played once or many times over (each pixel
  // ends as the last image that paints it left it, or as it was), so the
  // walk keeps one round and the time of the others.
  if (now_ms - since >= 2 * round_ms_) since += ((now_ms - since) / round_ms_ - 1) * round_ms_;
  std::size_t index = current_;
  for (;;) {
    const std::int64_t next_ms = since + GifDelayMs(file_.images[index].delay_cs);
    if (next_ms > now_ms) break;
    since = next_ms;
    index = (index + 1) % count;
    ++steps;
  }
  began_ms = since;
  return steps;
}

bool GifPlayer::Advance(std::int64_t now_ms) {
  if (!Animated() || now_ms < NextDueMs()) return false;
  std::int64_t began_ms = 0;
  std::size_t steps = ImagesDue(now_ms, began_ms);
  const std::size_t count = file_.images.size();
  bool changed = false;
  // Composing may start at the last image on the way that covers
  // everything. Until every image has been drawn once none is passed over,
  // so that a damaged one still ends the animation where it stands.
  if (all_whole_) {
    for (std::size_t back = 0; back < std::min(steps, count); ++back) {
      const std::size_t index = (current_ + steps - back) % count;
      if (!CoversAll(index)) continue;
      if (DrawImage(index)) {  // it has decoded before, so it does again
        changed = true;
        current_ = index;
        steps = back;
      }
      break;
    }
  }
  std::uint64_t drawn_pixels = 0;
  for (; steps > 0; --steps) {
    if (drawn_pixels >= kAdvancePixels) {
      // Too far behind to catch up in one go: the image reached shows now.
      shown_since_ms_ = now_ms;
      return true;
    }
    if (!Step()) {  // a damaged image left a still picture
      return changed;
    }
    changed = true;
    if (file_.images.size() != count) {
      // A damaged image ended the animation: the first shows from now.
      shown_since_ms_ = now_ms;
      return true;
    }
    const GifImage& image = file_.images[current_];
    drawn_pixels += std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height));
  }
  shown_since_ms_ = began_ms;
  return changed;
}

}  // namespace tavrin
