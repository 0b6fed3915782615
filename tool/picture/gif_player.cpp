#include "tool/picture/gif_player.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrin {
namespace {

constexpr int kShortDelayMs = 100;

bool RestoresArea(GifDisposal disposal) {
  return disposal == GifDisposal::kRestoreBackground || disposal == GifDisposal::kRestorePrevious;
}

}  // namespace

int GifDelayMs(int delay_cs) { return delay_cs <= 0 ? kShortDelayMs : delay_cs * 10; }

Decoded<GifPlayer> GifPlayer::Open(std::shared_ptr<const Bytes> bytes) {
  if (!bytes) return DecodeError::kTooShort;
  const ByteView view = *bytes;
  return OpenView(view, std::move(bytes));
}

Decoded<GifPlayer> GifPlayer::OpenBorrowed(ByteView bytes) { return OpenView(bytes, nullptr); }

Decoded<GifPlayer> GifPlayer::OpenView(ByteView bytes, std::shared_ptr<const Bytes> owner) {
  Decoded<GifFile> file = ParseGif(bytes);
  if (!file) return file.error();
  GifPlayer player(bytes, std::move(owner), std::move(*file));
  if (!player.DrawImage(0)) return DecodeError::kCorrupt;
  return player;
}

GifPlayer::GifPlayer(ByteView bytes, std::shared_ptr<const Bytes> owner, GifFile file)
    : bytes_(bytes), owner_(std::move(owner)), file_(std::move(file)) {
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
         static_cast<std::size_t>(area.left)) * 3;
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
         static_cast<std::size_t>(area.left)) * 3;
    std::memcpy(screen_.data() + to,
                saved_pixels_.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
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

bool GifPlayer::Step() {
  if (!Animated()) return false;
  const std::size_t next = (current_ + 1) % file_.images.size();
  if (DrawImage(next)) {
    current_ = next;
    return true;
  }
  // The animation ends at the last whole image. Image 0 always decodes
  // (Open drew it), so only a later image can be damaged here.
  if (next == 0) return false;
  file_.images.resize(next);
  if (!Animated()) return false;
  current_ = 0;
  DrawImage(0);
  return true;
}

void GifPlayer::Start(std::int64_t now_ms) { shown_since_ms_ = now_ms; }

bool GifPlayer::Advance(std::int64_t now_ms) {
  if (!Animated() || now_ms < NextDueMs()) return false;
  const std::int64_t due_ms = NextDueMs();
  if (!Step()) return false;  // a damaged image ended the animation
  shown_since_ms_ = now_ms - due_ms < CurrentDelayMs() ? due_ms : now_ms;
  return true;
}

}  // namespace tavrin
