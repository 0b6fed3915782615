#pragma once
// Stretching a raster to another size without keeping its aspect ratio: the
// canvas's stretched background and the resize pane both use it.

#include <cstdint>
#include <span>
#include <vector>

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

// `src` holds src_w x src_h pixels of `channels` bytes each, rows from the
// top; the result holds dst_w x dst_h pixels in the same form. The same size
// is a plain copy. Sizes below 1 or beyond the picture limits, channels
// outside 1..4 or a `src` shorter than the raster give an empty result.
std::vector<std::uint8_t> Stretch(std::span<const std::uint8_t> src, int src_w, int src_h,
                                  int channels, int dst_w, int dst_h, Resampling mode);

// The same into `dst`, which holds exactly dst_w x dst_h pixels (a raster
// that is drawn again and again need not be allocated again). False, and
// `dst` untouched, where Stretch gives an empty result or `dst` is another
// size.
bool StretchInto(std::span<const std::uint8_t> src, int src_w, int src_h, int channels, int dst_w,
                 int dst_h, Resampling mode, std::span<std::uint8_t> dst);

}  // namespace tavrin
