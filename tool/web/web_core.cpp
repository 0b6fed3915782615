#include "tool/web/web_core.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin::web {
namespace {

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

// A display of more than 16 bits per pixel: the canvas averages.
WebCanvas::WebCanvas() : canvas_(NewBadgeCanvas(kStockButtonFace, Resampling::kAverage)) {}

WebCanvas::WebCanvas(BadgeCanvasOptions options)
    : canvas_(NewBadgeCanvas(kStockButtonFace, Resampling::kAverage, options)) {}

DecodeError WebCanvas::SetPic(ByteView bytes) {
  const DecodeError why = CheckPicture(bytes).error();
  canvas_->SetPic(bytes);
  return why;
}

bool WebCanvas::Badge(int overlay) {
  const ByteView bytes = Overlay(overlay);
  if (bytes.empty()) return false;
  ApplyBadge(*canvas_, bytes);
  return true;
}

Bytes WebCanvas::Snapshot() const { return SnapshotBadgeCanvas(*canvas_); }

// The box draws over the stock button face and averages, as the canvas.
WebBox::WebBox() : woken_image_(std::size_t{kBoxSide} * kBoxSide * 3) {
  animation_.SetPicture(BoxPicture(SampleBox()));
}

DecodeError WebBox::Open(ByteView bytes) {
  animation_.SetPicture(BoxPicture());  // the old picture goes before the new one is decoded
  animation_.SetPicture(BoxPicture(bytes));
  const BoxPicture& picture = animation_.picture();
  return picture.kind() == BoxPicture::Kind::kNone ? picture.error() : DecodeError::kNone;
}

DecodeError WebBox::OpenShaped(ByteView bytes, BoxShape shape) {
  animation_.SetPicture(BoxPicture());
  animation_.SetPicture(BoxPicture(bytes, shape));
  const BoxPicture& picture = animation_.picture();
  return picture.kind() == BoxPicture::Kind::kNone ? picture.error() : DecodeError::kNone;
}

bool WebBox::Animated() const { return animation_.Animated(); }

Bytes WebBox::Snapshot() const { return SnapshotBoxImage(animation_.Image(), animation_.resampling()); }

std::int64_t WebBox::WaitMs() const { return animation_.WaitMs().value_or(-1); }

bool WebBox::Wake() { return animation_.Wake(woken_image_); }

void WebBox::Start(std::int64_t now_ms) {
  if (GifPlayer* player = animation_.player()) player->Start(now_ms);
}

bool WebBox::Advance(std::int64_t now_ms) {
  GifPlayer* player = animation_.player();
  return player != nullptr && player->Animated() && player->Advance(now_ms);
}

std::int64_t WebBox::NextDueMs() const {
  const GifPlayer* player = animation_.player();
  return player != nullptr && player->Animated() ? player->NextDueMs() : -1;
}

Bytes WebBox::Frames(int count) {
  Bytes frames;
  for (int i = 0; i < count; ++i) {
    const std::vector<std::uint8_t> image = animation_.Image();
    frames.insert(frames.end(), image.begin(), image.end());
    GifPlayer* player = animation_.player();
    const auto delay = static_cast<std::uint32_t>(player != nullptr ? player->CurrentDelayMs() : 0);
    for (int shift = 0; shift < 32; shift += 8) frames.push_back(static_cast<std::uint8_t>(delay >> shift));
    if (player == nullptr || !player->Step()) break;
  }
  return frames;
}

}  // namespace tavrin::web
