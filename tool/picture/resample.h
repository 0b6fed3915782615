#pragma once
// Stretching a raster to another size without keeping its aspect ratio: the
// canvas's stretched background and the resize pane both use it.

#include <cstdint>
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

}  // namespace tavrin
