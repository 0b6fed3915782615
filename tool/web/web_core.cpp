/*
 * Wraps the badge canvas and the resize pane's picture box for the page. WebCanvas pairs each
 * SetPic with a CheckPicture, so the page can name why a picture was refused while the canvas
 * still takes the bytes. WebBox shares the opened bytes with its animation and keeps the shape,
 * the chosen square, that each picture is built with. When cropping, it also captures a preview of
 * the upright photo from the same decode through PreviewSink. Snapshot, wait, wake and the play
 * calls all read the animation's current picture.
 */
#include "tool/web/web_core.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/orientation.h"
#include "tool/picture/snapshot_bmp.h"
#include "tool/picture/square_crop.h"

namespace tavrin::web {
namespace {

ByteView Overlay(int number) {
  // Numbers outside 0 to 3 give empty bytes, which Badge treats as no such badge.
  switch (number) {
    case 0:
      return PhoneOverlay();
    case 1:
      return RedDiamondOverlay();
    case 2:
      return MemberOverlay();
    case 3:
      return SvipOverlay();
    default:
      return {};
  }
}

}  // namespace

std::optional<int> OverlayNumber(std::string_view name) {
  // The index of the first matching name is the overlay number; none when no name matches.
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
  // The bytes are set whatever the check said, so a refused picture still replaces the old one.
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

namespace {

// The upright picture's rows averaged to fit a square, sized once the
// stored size is known.
class PreviewSink final : public RowSink {
 public:
  PreviewSink(Orientation orientation, int max_side)
      : orientation_(orientation), max_side_(max_side) {}
  void Begin(int width, int height) override {
    // The longer upright side becomes max_side and the other keeps the ratio: for example, 3000 x
    // 4000 with 512 gives 384 x 512. The 64-bit product keeps large sides from overflowing, and
    // the floor of 1 gives a very thin picture at least one pixel. With a zero size no stretcher
    // is made, and complete() stays false.
    const PixelRect upright = UprightRect(width, height, orientation_);
    const int longest = std::max(upright.width, upright.height);
    if (longest <= 0) return;
    width_ = std::max(
        1, static_cast<int>(static_cast<std::int64_t>(upright.width) * max_side_ / longest));
    height_ = std::max(
        1, static_cast<int>(static_cast<std::int64_t>(upright.height) * max_side_ / longest));
    stretcher_.emplace(orientation_, std::nullopt, width_, height_, Resampling::kAverage);
    stretcher_->Begin(width, height);
  }
  void Row(std::span<const std::uint8_t> bgr) override {
    if (stretcher_) stretcher_->Row(bgr);
  }
  bool complete() const { return stretcher_ && stretcher_->complete(); }
  // The pixels as the page draws them: red, green, blue, alpha.
  Bytes Take(int& width, int& height) {
    // Callers check complete() first, since stretcher_ is used here without a check.
    const std::vector<std::uint8_t> bgr = stretcher_->TakeImage();
    Bytes rgba(bgr.size() / 3 * 4);
    for (std::size_t from = 0, to = 0; from + 2 < bgr.size(); from += 3, to += 4) {
      rgba[to] = bgr[from + 2];
      rgba[to + 1] = bgr[from + 1];
      rgba[to + 2] = bgr[from];
      rgba[to + 3] = 255;
    }
    width = width_;
    height = height_;
    return rgba;
  }

 private:
  Orientation orientation_;
  int max_side_;
  int width_ = 0;
  int height_ = 0;
  std::optional<UprightStretcher> stretcher_;
};

}  // namespace

// The box draws over the stock button face and averages, as the canvas.
WebBox::WebBox()
    : bytes_(std::make_shared<const Bytes>(SampleBox().begin(), SampleBox().end())),
      woken_image_(std::size_t{kBoxSide} * kBoxSide * 3) {
  animation_.SetPicture(BoxPicture(bytes_, shape_));
}

DecodeError WebBox::Open(ByteView bytes) {
  animation_.SetPicture(BoxPicture());  // the old picture goes before the new one is decoded
  // bytes_ drops its share of the old bytes before the new copy is made.
  bytes_.reset();
  preview_.clear();
  bytes_ = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
  // A square never carries over; each new picture gets its own centred square, or none.
  shape_.square.reset();
  // cropping_ is set by Show. With it set, the new picture opens on its largest centred square;
  // without it, the whole picture is shown.
  if (cropping_) {
    // Decoded once: the square from the header's size, unless the decode
    // tells another.
    const Decoded<PictureSize> size = ProbePicture(*bytes_);
    if (size) {
      // For example, a 4000 x 3000 photo whose orientation swaps the sides is 3000 x 4000 upright,
      // giving the square at 0, 500 with side 3000.
      const PixelRect upright = UprightRect(size->width, size->height, PictureOrientation(*bytes_));
      if (upright.width > 0 && upright.height > 0)
        shape_.square = LargestCentredSquare(upright.width, upright.height);
    }
    // The photo to choose on comes from the same decode.
    PreviewSink sink(PictureOrientation(*bytes_), kPreviewSide);
    // Only this copy carries the sink as `also`, so shape_ keeps no pointer to the sink, which
    // ends with this block.
    BoxShape shape = shape_;
    shape.also = &sink;
    animation_.SetPicture(BoxPicture(bytes_, shape));
    if (sink.complete()) preview_ = sink.Take(preview_width_, preview_height_);
    // The probe may have failed, or the decode may show a size other than the header's. The square
    // is then worked out again from the shown size and the picture rebuilt, at the cost of a
    // second decode.
    if (animation_.picture().square_outside() || (!shape_.square && ShownWidth() > 0)) {
      shape_.square = LargestCentredSquare(ShownWidth(), ShownHeight());
      animation_.SetPicture(BoxPicture());
      animation_.SetPicture(BoxPicture(bytes_, shape_));
    }
    // With no picture shown there is no square, so the shape reports no picture.
    if (ShownWidth() <= 0) shape_.square.reset();
  } else {
    animation_.SetPicture(BoxPicture(bytes_, shape_));
  }
  return animation_.picture().kind() == BoxPicture::Kind::kNone ? animation_.picture().error()
                                                                : DecodeError::kNone;
}

bool WebBox::Show(std::optional<Square> square) {
  // A square needs a shown picture and must lie inside it; no square is always accepted.
  if (square && (ShownWidth() <= 0 || !SquareInside(*square, ShownWidth(), ShownHeight())))
    return false;
  // Set even when the square is unchanged, so the next Open follows the latest choice.
  cropping_ = square.has_value();
  // An equal square skips the rebuild and its decode.
  if (square == shape_.square) return true;
  shape_.square = square;
  animation_.SetPicture(BoxPicture());
  animation_.SetPicture(BoxPicture(bytes_, shape_));
  return true;
}

Bytes WebBox::Preview(int max_side, int& width, int& height) const {
  width = 0;
  height = 0;
  if (ShownWidth() <= 0) return {};
  // Only a kPreviewSide request is served from the preview kept by Open; other sides decode the
  // bytes again.
  if (max_side < 1 || max_side > 4096 || !bytes_) return {};
  if (max_side == kPreviewSide && !preview_.empty()) {
    width = preview_width_;
    height = preview_height_;
    return preview_;
  }
  // The preview uses the current picture's orientation and is drawn over the stock button face.
  PreviewSink sink(animation_.picture().orientation(), max_side);
  if (!DecodePictureRows(*bytes_, sink, kStockButtonFace) || !sink.complete()) return {};
  return sink.Take(width, height);
}

bool WebBox::Animated() const { return animation_.Animated(); }

Bytes WebBox::Snapshot() const {
  return SnapshotBoxImage(animation_.Image(), animation_.resampling());
}

// -1 when nothing plays.
std::int64_t WebBox::WaitMs() const { return animation_.WaitMs().value_or(-1); }

// woken_image_ is one kBoxSide x kBoxSide buffer, made once and reused by every wake.
bool WebBox::Wake() { return animation_.Wake(woken_image_); }

void WebBox::Start(std::int64_t now_ms) {
  if (GifPlayer* player = animation_.player()) player->Start(now_ms);
}

bool WebBox::Advance(std::int64_t now_ms) {
  GifPlayer* player = animation_.player();
  // A still picture never advances, even with a player.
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
    // The delay goes out little-endian: 100 ms gives 100, 0, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
      frames.push_back(static_cast<std::uint8_t>(delay >> shift));
    // The loop stops early without a player or when Step fails, so fewer than count images can
    // come back.
    if (player == nullptr || !player->Step()) break;
  }
  return frames;
}

}  // namespace tavrin::web
