#pragma once
// Stretching a raster to another size without keeping its aspect ratio: the
// canvas's stretched background and the resize pane both use it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tool/picture/picture.h"

namespace tavrin {

enum class Resampling {
  // Each destination pixel is the exact area-weighted mean of the source
  // area it covers, rounded to nearest. Shrinking smooths; enlarging by a
  // whole factor repeats pixels, and by other factors blends only where a
  // destination pixel straddles two source pixels.
  kAverage,
  // Each destination pixel takes the source pixel under its centre:
  // sx = floor((dx + 0.5) * src_w / dst_w), and the same for rows.
  kNearest,
};

// `src` is stretched to dst_w x dst_h pixels of the same channels. The same
// size is a plain copy. Sizes below 1 or beyond the picture limits, channels
// outside 1..4 or pixels fewer than the view's size give an empty result.
std::vector<std::uint8_t> Stretch(ImageView src, int dst_w, int dst_h, Resampling mode);

// The same into `dst` (a raster that is drawn again and again need not be
// allocated again), whose pixels hold exactly its size in src.channels
// channels. False, and `dst` untouched, where Stretch gives an empty result,
// `dst` holds another number of bytes or has other channels.
bool StretchInto(ImageView src, MutableImageView dst, Resampling mode);

// Stretch for a picture whose rows arrive one at a time, top first: each row
// is folded into the destination as it arrives, so the source is never held
// whole (a large photo decoded row by row costs a row or two of sums). Once
// every row has been added, image() is byte for byte what Stretch gives for
// the whole picture.
class RowStretcher {
 public:
  // Sizes that Stretch refuses (see above) make a stretcher that is not
  // ok() and ignores its rows.
  RowStretcher(int src_w, int src_h, int channels, int dst_w, int dst_h, Resampling mode);

  bool ok() const { return !image_.empty(); }
  // The next source row: src_w * channels bytes; anything else, or a row
  // past the last, is ignored.
  void AddRow(std::span<const std::uint8_t> row);
  // True once every source row has been added.
  bool complete() const { return ok() && next_row_ == src_h_; }
  // The destination raster, dst_w x dst_h; rows not yet reached are 0.
  const std::vector<std::uint8_t>& image() const { return image_; }
  std::vector<std::uint8_t> TakeImage() { return std::move(image_); }

 private:
  struct Axis {
    std::vector<int> first;   // per destination pixel: first source index
    std::vector<int> count;   // per destination pixel: number of source pixels
    std::vector<int> offset;  // per destination pixel: start in `weight`
    std::vector<std::uint32_t> weight;
  };
  void AddAveraged(std::span<const std::uint8_t> row);
  void AddNearest(std::span<const std::uint8_t> row);
  void FinishAveragedRow(int dy, const std::uint32_t* sums);

  int src_w_ = 0;
  int src_h_ = 0;
  std::size_t channels_ = 3;
  int dst_w_ = 0;
  int dst_h_ = 0;
  Resampling mode_ = Resampling::kAverage;
  int next_row_ = 0;  // the source row AddRow takes next
  int open_row_ = 0;  // the first destination row not yet finished
  Axis cols_;
  Axis rows_;
  // Averaging: the weighted column sums of the destination rows still open,
  // `slots_` rows of src_w * channels, destination row d in slot d % slots_.
  std::vector<std::uint32_t> sums_;
  int slots_ = 0;
  std::vector<std::size_t> col_offset_;  // nearest: each column's source byte
  std::vector<std::uint8_t> image_;
};

}  // namespace tavrin
