/*
 * Crops and stretches a part of a picture that may be stored turned; the part is given in upright
 * coordinates. UprightStretcher is used as Begin with the stored size, then Row for each stored
 * row top first, then TakeImage. Averaging, or no turn, feeds the stored part through a
 * RowStretcher and turns the result at the end. The nearest-pixel mode with a turn plans every
 * destination pixel's stored source in Begin, then copies pixels as their rows arrive.
 * StretchPartInto drives this over a raster in memory, and CropToBox uses it for a 100 x 100 box.
 */
#include "tool/picture/square_crop.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tavrin {
namespace {

constexpr int kCropSide = 100;

bool RectInside(PixelRect r, int width, int height) {
  // The sums are taken in 64 bits so that x + width cannot overflow int.
  return r.width >= 1 && r.height >= 1 && r.x >= 0 && r.y >= 0 &&
         std::int64_t{r.x} + r.width <= width && std::int64_t{r.y} + r.height <= height;
}

// The source pixel under a destination pixel's centre, as the stretch's
// nearest-pixel mode takes it: floor((d + 0.5) * src / dst).
int Centre(int d, int src, int dst) {
  // Source 3, destination 2: d = 0 gives 1 * 3 / 4 = 0, d = 1 gives 3 * 3 / 4 = 2.
  return static_cast<int>((2 * std::int64_t{d} + 1) * src / (2 * std::int64_t{dst}));
}

}  // namespace

bool SquareInside(Square square, int width, int height) {
  return RectInside({square.x, square.y, square.side, square.side}, width, height);
}

Square LargestCentredSquare(int width, int height) {
  const int side = std::max(0, std::min(width, height));
  // The leftover is halved, rounding up. For 5 x 2, side 2 gives x = (5 - 2 + 1) / 2 = 2 and y =
  // 0.
  return {(width - side + 1) / 2, (height - side + 1) / 2, side};
}

UprightStretcher::UprightStretcher(Orientation orientation, std::optional<PixelRect> part,
                                   int dst_w, int dst_h, Resampling mode)
    : orientation_(orientation), part_(part), dst_w_(dst_w), dst_h_(dst_h), mode_(mode) {}

// Must come before any Row. Each call starts the state over for the given stored size, and any
// refusal leaves ok() false.
void UprightStretcher::Begin(int stored_width, int stored_height) {
  ok_ = false;
  stored_width_ = stored_width;
  stored_height_ = stored_height;
  next_row_ = 0;
  upright_ = UprightRect(stored_width, stored_height, orientation_);
  // Without a part the whole upright picture is taken.
  const PixelRect part = part_.value_or(upright_);
  if (!RectInside(part, upright_.width, upright_.height) || dst_w_ < 1 || dst_h_ < 1) return;
  stored_part_ = StoredRect(part, stored_width, stored_height, orientation_);
  const bool swap = SwapsSides(orientation_);
  if (mode_ == Resampling::kAverage || orientation_ == Orientation::kAsStored) {
    // The stored part stretched to the destination's size as stored (its
    // sides swapped where the orientation swaps them), turned at the end.
    stretcher_.emplace(stored_part_.width, stored_part_.height, 3, swap ? dst_h_ : dst_w_,
                       swap ? dst_w_ : dst_h_, mode_);
    ok_ = stretcher_->ok();
    return;
  }
  // Nearest pixel: each destination pixel takes the upright part's pixel
  // under its centre, wherever that lies among the stored rows. (Mirroring
  // the nearest-pixel stretch of the stored part would round the other way
  // where a centre falls exactly between two pixels.)
  const std::uint64_t count =
      std::uint64_t{static_cast<std::uint32_t>(dst_w_)} * static_cast<std::uint32_t>(dst_h_);
  // Destinations above 2^26 pixels are refused before the plan is built.
  if (count > (std::uint64_t{1} << 26)) return;
  picks_.clear();
  picks_.reserve(static_cast<std::size_t>(count));
  for (int dy = 0; dy < dst_h_; ++dy) {
    const int uy = part.y + Centre(dy, part.height, dst_h_);
    for (int dx = 0; dx < dst_w_; ++dx) {
      const int ux = part.x + Centre(dx, part.width, dst_w_);
      const PixelPoint p = StoredPoint(ux, uy, stored_width, stored_height, orientation_);
      // Each plan entry records the stored row, the stored column and the destination pixel's
      // index.
      picks_.push_back({p.y, p.x, dy * dst_w_ + dx});
    }
  }
  // Sorting by stored row makes each row's entries one run, which Row walks forward once as rows
  // arrive top first.
  std::stable_sort(picks_.begin(), picks_.end(),
                   [](const Pick& a, const Pick& b) { return a.stored_y < b.stored_y; });
  next_pick_ = 0;
  picked_.assign(static_cast<std::size_t>(count) * 3, 0);
  ok_ = true;
}

void UprightStretcher::Row(std::span<const std::uint8_t> bgr) {
  // Rows past the last, or not stored_width * 3 bytes long, are ignored.
  if (!ok_ || next_row_ >= stored_height_ ||
      bgr.size() != static_cast<std::size_t>(stored_width_) * 3) {
    return;
  }
  const int y = next_row_++;
  if (stretcher_) {
    // Rows outside the stored part are skipped, and only the part's columns reach the
    // RowStretcher.
    if (y >= stored_part_.y && y < stored_part_.y + stored_part_.height) {
      stretcher_->AddRow(bgr.subspan(static_cast<std::size_t>(stored_part_.x) * 3,
                                     static_cast<std::size_t>(stored_part_.width) * 3));
    }
    return;
  }
  for (; next_pick_ < picks_.size() && picks_[next_pick_].stored_y == y; ++next_pick_) {
    const Pick& pick = picks_[next_pick_];
    std::memcpy(picked_.data() + static_cast<std::size_t>(pick.to) * 3,
                bgr.data() + static_cast<std::size_t>(pick.stored_x) * 3, 3);
  }
}

std::vector<std::uint8_t> UprightStretcher::TakeImage() {
  // Until every stored row has arrived, the result is empty.
  if (!complete()) return {};
  if (!stretcher_) return std::move(picked_);
  std::vector<std::uint8_t> stored = stretcher_->TakeImage();
  if (orientation_ == Orientation::kAsStored) return stored;
  const bool swap = SwapsSides(orientation_);
  // The stored result has the stored part's sides, swapped where the orientation swaps them;
  // TurnImage brings it to dst_w x dst_h upright.
  return TurnImage({stored, swap ? dst_h_ : dst_w_, swap ? dst_w_ : dst_h_, 3}, orientation_);
}

bool StretchPartInto(ImageView src, PixelRect part, MutableImageView dst, Resampling mode) {
  const auto w = static_cast<std::size_t>(std::max(src.width, 0));
  // A negative size counts as 0, so the destination must hold exactly its size, while the source
  // must hold at least its size.
  if (src.channels != 3 || dst.channels != 3 ||
      src.pixels.size() < w * static_cast<std::size_t>(std::max(src.height, 0)) * 3 ||
      dst.pixels.size() != static_cast<std::size_t>(std::max(dst.width, 0)) *
                               static_cast<std::size_t>(std::max(dst.height, 0)) * 3) {
    return false;
  }
  // As stored, this always goes through the RowStretcher path.
  UprightStretcher stretcher(Orientation::kAsStored, part, dst.width, dst.height, mode);
  stretcher.Begin(src.width, src.height);
  if (!stretcher.ok()) return false;
  for (int y = 0; y < src.height; ++y)
    stretcher.Row(src.pixels.subspan(static_cast<std::size_t>(y) * w * 3, w * 3));
  const std::vector<std::uint8_t> image = stretcher.TakeImage();
  if (image.size() != dst.pixels.size()) return false;
  std::memcpy(dst.pixels.data(), image.data(), image.size());
  return true;
}

std::vector<std::uint8_t> CropToBox(ImageView picture, Square square) {
  // The box is filled in place, and on any refusal the result is empty rather than a box of zeros.
  std::vector<std::uint8_t> box(std::size_t{kCropSide} * kCropSide * 3);
  if (!StretchPartInto(picture, {square.x, square.y, square.side, square.side},
                       {box, kCropSide, kCropSide, 3}, Resampling::kAverage)) {
    return {};
  }
  return box;
}

}  // namespace tavrin
