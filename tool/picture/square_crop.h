#pragma once
// What the resize pane shows of a part of a picture, or of a picture made
// upright: a square (or the whole picture) of the upright picture averaged
// to 100 x 100 with the very integer averaging of the whole-picture stretch
// (resample.h), from the stored rows as they are decoded. Neither the
// upright picture nor the square is ever made whole: the stored rows the
// part covers are stretched as they are, and the small result is turned.
//
// That is exact: the averaging of a rectangle weighs each source pixel by
// integer overlaps that mirror with the rectangle and swap with its sides,
// so stretching the stored part and turning the result adds the same
// products as stretching the upright part.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tool/picture/orientation.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"

namespace tavrin {

// A square of pixels: its top-left corner and its side.
struct Square {
  int x = 0;
  int y = 0;
  int side = 0;

  friend bool operator==(const Square&, const Square&) = default;
};

// True when the square has a side of at least 1 and lies inside a width x
// height picture.
bool SquareInside(Square square, int width, int height);

// The largest square in the middle of a width x height picture (a
// remainder of one pixel goes right or down).
Square LargestCentredSquare(int width, int height);

// Takes a picture's stored rows (RowSink) and makes the dst_w x dst_h
// stretch of `part` of its upright picture: part is in upright
// coordinates, none means the whole picture.
class UprightStretcher final : public RowSink {
 public:
  UprightStretcher(Orientation orientation, std::optional<PixelRect> part, int dst_w, int dst_h,
                   Resampling mode);

  void Begin(int stored_width, int stored_height) override;
  void Row(std::span<const std::uint8_t> bgr) override;

  // After Begin: false when the part does not lie inside the upright
  // picture, or the sizes are beyond what the stretch takes; the rows are
  // then ignored.
  bool ok() const { return ok_; }
  // Every stored row has arrived.
  bool complete() const { return ok_ && next_row_ == stored_height_; }
  // The upright picture's size (after Begin).
  int upright_width() const { return upright_.width; }
  int upright_height() const { return upright_.height; }
  // dst_w x dst_h pixels, blue, green, red, rows from the top; empty unless
  // complete().
  std::vector<std::uint8_t> TakeImage();

 private:
  struct Pick {
    int stored_y;
    int stored_x;
    int to;  // destination pixel
  };

  Orientation orientation_;
  std::optional<PixelRect> part_;
  int dst_w_;
  int dst_h_;
  Resampling mode_;
  bool ok_ = false;
  int stored_width_ = 0;
  int stored_height_ = 0;
  int next_row_ = 0;
  PixelRect upright_;
  PixelRect stored_part_;
  // Averaging, and nearest pixel as stored: the stretch of the stored part.
  std::optional<RowStretcher> stretcher_;
  // Nearest pixel turned: which stored pixel each destination pixel takes,
  // in the order the rows arrive.
  std::vector<Pick> picks_;
  std::size_t next_pick_ = 0;
  std::vector<std::uint8_t> picked_;
};

// The part (a rectangle inside src) of a raster as stored, stretched into
// dst (3 channels); false, and dst untouched, when the part is not inside
// src or the sizes do not fit.
bool StretchPartInto(ImageView src, PixelRect part, MutableImageView dst, Resampling mode);

// The square of an upright picture averaged to 100 x 100; empty when the
// square is not inside it.
std::vector<std::uint8_t> CropToBox(ImageView picture, Square square);

}  // namespace tavrin
