#include "tool/web/web_core.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/files/snapshot.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin::web {
namespace {

// The button-face colour of a stock desktop theme, as dremlin-cli and the
// window draw it.
constexpr Rgb kButtonFace{240, 240, 240};

ByteView Overlay(int number) {
  switch (number) {
    case 0: return PhoneOverlay();
    case 1: return RedDiamondOverlay();
    case 2: return MemberOverlay();
    case 3: return SvipOverlay();
    default: return {};
  }
}

}  // namespace

std::optional<int> OverlayNumber(std::string_view name) {
  for (std::size_t i = 0; i < kOverlayNames.size(); ++i) {
    if (kOverlayNames[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

WebCanvas::WebCanvas() : canvas_(kSide, kSide, kButtonFace) {
  // A display of more than 16 bits per pixel: the canvas averages.
  canvas_.SetResampling(Resampling::kAverage);
  StartBadgeCanvas(canvas_);
}

WebCanvas::WebCanvas(BadgeCanvasOptions options) : canvas_(kSide, kSide, kButtonFace) {
  canvas_.SetResampling(Resampling::kAverage);
  StartBadgeCanvas(canvas_, options);
}

DecodeError WebCanvas::SetPic(ByteView bytes) {
  const DecodeError why = CheckPicture(bytes).error();
  canvas_.SetPic(bytes);
  return why;
}

bool WebCanvas::Badge(int overlay) {
  const ByteView bytes = Overlay(overlay);
  if (bytes.empty()) return false;
  ApplyBadge(canvas_, bytes);
  return true;
}

Bytes WebCanvas::Snapshot() const { return SnapshotBadgeCanvas(canvas_); }

WebBox::WebBox() : picture_(SampleBox()) {}

DecodeError WebBox::Open(ByteView bytes) {
  picture_ = BoxPicture();  // the old picture goes before the new one is decoded
  picture_ = BoxPicture(bytes);
  return picture_.kind() == BoxPicture::Kind::kNone ? picture_.error() : DecodeError::kNone;
}

DecodeError WebBox::OpenShaped(ByteView bytes, BoxShape shape) {
  picture_ = BoxPicture();
  picture_ = BoxPicture(bytes, shape);
  return picture_.kind() == BoxPicture::Kind::kNone ? picture_.error() : DecodeError::kNone;
}

bool WebBox::Animated() const { return picture_.kind() == BoxPicture::Kind::kAnimation; }

Bytes WebBox::Snapshot() const {
  return SnapshotControl({picture_.BoxImage(kButtonFace, Resampling::kAverage), kBoxSide, kBoxSide},
                         kSide, kSide, Resampling::kAverage);
}

void WebBox::Start(std::int64_t now_ms) {
  if (GifPlayer* player = picture_.player()) player->Start(now_ms);
}

bool WebBox::Advance(std::int64_t now_ms) {
  GifPlayer* player = picture_.player();
  return player != nullptr && player->Animated() && player->Advance(now_ms);
}

std::int64_t WebBox::NextDueMs() const {
  const GifPlayer* player = picture_.player();
  return player != nullptr && player->Animated() ? player->NextDueMs() : -1;
}

Bytes WebBox::Frames(int count) {
  Bytes frames;
  for (int i = 0; i < count; ++i) {
    const std::vector<std::uint8_t> image = picture_.BoxImage(kButtonFace, Resampling::kAverage);
    frames.insert(frames.end(), image.begin(), image.end());
    GifPlayer* player = picture_.player();
    const auto delay = static_cast<std::uint32_t>(player != nullptr ? player->CurrentDelayMs() : 0);
    for (int shift = 0; shift < 32; shift += 8) frames.push_back(static_cast<std::uint8_t>(delay >> shift));
    if (player == nullptr || !player->Step()) break;
  }
  return frames;
}

}  // namespace tavrin::web
