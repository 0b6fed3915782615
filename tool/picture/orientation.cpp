/*
 * Maps between a stored raster and its upright form for the eight orientations. MappingOf reduces
 * each orientation to a swap of x and y plus mirrors of the stored axes, and every other function
 * works from that one mapping. StoredPoint and StoredRect map coordinates. TurnRows copies into
 * rows the caller supplies, and TurnImage gives it a new buffer to fill. TurnUpright rewrites a
 * Picture in place: it mirrors for the four side-keeping orientations and follows permutation
 * cycles for the four that swap sides.
 */
#include "tool/picture/orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace tavrin {
namespace {

// Every orientation is, read from upright to stored: swap x and y (the
// orientations that swap the sides), then mirror the stored x, the stored
// y, or both.
struct Mapping {
  bool swap = false;
  bool mirror_x = false;
  bool mirror_y = false;
};

Mapping MappingOf(Orientation orientation) {
  switch (orientation) {
    case Orientation::kAsStored:
      return {false, false, false};
    case Orientation::kMirrored:
      return {false, true, false};
    case Orientation::kTurned180:
      return {false, true, true};
    case Orientation::kFlipped:
      return {false, false, true};
    case Orientation::kTransposed:
      return {true, false, false};
    case Orientation::kTurnedRight:
      return {true, false, true};
    case Orientation::kTransverse:
      return {true, true, true};
    case Orientation::kTurnedLeft:
      return {true, true, false};
  }
  // Reached only for a value outside the enumerators, which then maps like kAsStored.
  return {};
}

std::size_t Index(std::size_t x, std::size_t y, std::size_t width) { return y * width + x; }

// Reverses the pixel order of one row while keeping each pixel's channel bytes in order. Width
// must be at least one, because width - 1 is the first index taken from the right.
void ReverseRow(std::uint8_t* row, std::size_t width, std::size_t channels) {
  for (std::size_t a = 0, b = width - 1; a < b; ++a, --b) {
    std::swap_ranges(row + a * channels, row + (a + 1) * channels, row + b * channels);
  }
}

// The mirrors alone, in place on a raster of `channels` bytes per pixel.
void MirrorInPlace(std::uint8_t* pixels, std::size_t width, std::size_t height,
                   std::size_t channels, Mapping m) {
  const std::size_t stride = width * channels;
  if (m.mirror_y) {
    // Swaps whole rows from both ends toward the middle, and an odd middle row stays put. The two
    // mirrors touch separate axes, so applying y before x gives the same result as the other
    // order.
    for (std::size_t a = 0, b = height - 1; a < b; ++a, --b) {
      std::swap_ranges(pixels + a * stride, pixels + (a + 1) * stride, pixels + b * stride);
    }
  }
  if (m.mirror_x) {
    for (std::size_t y = 0; y < height; ++y) ReverseRow(pixels + y * stride, width, channels);
  }
}

// An orientation that swaps the sides, in place: upright pixel d takes
// stored pixel source(d); each cycle of that permutation is walked once,
// holding one pixel aside.
template <std::size_t kChannels>
void PermuteInPlace(std::uint8_t* pixels, int stored_width, int stored_height,
                    Orientation orientation, std::vector<bool>& done) {
  // The upright picture is stored_height wide, so an upright index d splits as x = d %
  // upright_width and y = d / upright_width, while the source index uses the stored width.
  const auto upright_width = static_cast<std::size_t>(stored_height);
  const std::size_t count = upright_width * static_cast<std::size_t>(stored_width);
  const auto sw = static_cast<std::size_t>(stored_width);
  // Reset on every call, so one vector can serve the colour pixels and then the mask.
  done.assign(count, false);
  // Example: a 3 x 2 stored picture turned right. Upright index 1 is (1, 0); the swap gives (0,
  // 1), and mirroring y gives (0, 0), which is stored index 0.
  auto source = [&](std::size_t d) {
    const PixelPoint p =
        StoredPoint(static_cast<int>(d % upright_width), static_cast<int>(d / upright_width),
                    stored_width, stored_height, orientation);
    return Index(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y), sw);
  };
  std::uint8_t held[kChannels];
  for (std::size_t start = 0; start < count; ++start) {
    if (done[start]) continue;
    std::memcpy(held, pixels + start * kChannels, kChannels);
    std::size_t at = start;
    for (;;) {
      done[at] = true;
      const std::size_t from = source(at);
      // The cycle closes when the next source is the start, whose pixel was overwritten first and
      // so comes from held. A fixed point, where source(start) == start, ends at once with held
      // written back.
      if (from == start) {
        std::memcpy(pixels + at * kChannels, held, kChannels);
        break;
      }
      // Position from is overwritten only on the next step, so its stored value is read here
      // before it is lost.
      std::memcpy(pixels + at * kChannels, pixels + from * kChannels, kChannels);
      at = from;
    }
  }
}

}  // namespace

Orientation OrientationFromValue(int value) {
  return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::kAsStored;
}

bool SwapsSides(Orientation orientation) { return MappingOf(orientation).swap; }

PixelRect UprightRect(int stored_width, int stored_height, Orientation orientation) {
  return SwapsSides(orientation) ? PixelRect{0, 0, stored_height, stored_width}
                                 : PixelRect{0, 0, stored_width, stored_height};
}

PixelRect StoredRect(PixelRect upright, int stored_width, int stored_height,
                     Orientation orientation) {
  const Mapping m = MappingOf(orientation);
  PixelRect r = m.swap ? PixelRect{upright.y, upright.x, upright.height, upright.width} : upright;
  // A rectangle mirrors as side - x - width, while a point mirrors as side - 1 - x. Example:
  // stored 4 x 2, turned right, upright column {0, 0, 1, 4} swaps to {0, 0, 4, 1}, then mirroring
  // y gives y = 2 - 0 - 1 = 1, the bottom stored row.
  if (m.mirror_x) r.x = stored_width - r.x - r.width;
  if (m.mirror_y) r.y = stored_height - r.y - r.height;
  return r;
}

PixelPoint StoredPoint(int x, int y, int stored_width, int stored_height, Orientation orientation) {
  const Mapping m = MappingOf(orientation);
  PixelPoint p = m.swap ? PixelPoint{y, x} : PixelPoint{x, y};
  if (m.mirror_x) p.x = stored_width - 1 - p.x;
  if (m.mirror_y) p.y = stored_height - 1 - p.y;
  return p;
}

void TurnRows(ImageView stored, Orientation orientation,
              const std::function<std::uint8_t*(int)>& row_at) {
  // Degenerate sizes or channel counts write nothing and never call row_at.
  if (stored.width < 1 || stored.height < 1 || stored.channels < 1) return;
  const auto ch = static_cast<std::size_t>(stored.channels);
  const auto sw = static_cast<std::size_t>(stored.width);
  const auto sh = static_cast<std::size_t>(stored.height);
  // Dividing the buffer size rather than multiplying the sides tests size < width * height *
  // channels without the product overflowing.
  if (stored.pixels.size() / ch / sw < sh) return;
  const std::uint8_t* pixels = stored.pixels.data();
  const std::size_t stride = sw * ch;
  const Mapping m = MappingOf(orientation);
  if (!m.swap) {
    // Each upright row is one stored row, reversed or not.
    for (std::size_t y = 0; y < sh; ++y) {
      std::uint8_t* to = row_at(static_cast<int>(y));
      // Upright rows are asked for from y = 0 upward; with mirror_y they read stored rows from the
      // bottom.
      const std::uint8_t* from = pixels + (m.mirror_y ? sh - 1 - y : y) * stride;
      if (!m.mirror_x) {
        std::memcpy(to, from, stride);
      } else {
        for (std::size_t x = 0; x < sw; ++x) std::memcpy(to + x * ch, from + (sw - 1 - x) * ch, ch);
      }
    }
    return;
  }
  // Each upright row is a stored column. Upright rows are made a band at a
  // time, so that each stored row is read for a run of neighbouring
  // columns (a cache line or two) rather than one pixel at a time.
  constexpr std::size_t kBand = 16;
  const std::size_t upright_height = sw;  // upright rows: stored columns
  const std::size_t upright_width = sh;
  // Every pointer of a band is taken before the band is filled, so row_at must give up to 16 rows
  // that stay valid together.
  std::uint8_t* band[kBand];
  for (std::size_t y0 = 0; y0 < upright_height; y0 += kBand) {
    // The last band may be short: 40 upright rows give bands of 16, 16 and 8.
    const std::size_t rows = std::min(kBand, upright_height - y0);
    for (std::size_t j = 0; j < rows; ++j) band[j] = row_at(static_cast<int>(y0 + j));
    for (std::size_t x = 0; x < upright_width; ++x) {
      // Upright column x reads stored row x (counted from the bottom when mirror_y), and upright
      // row y0 + j reads stored column y0 + j (counted from the right when mirror_x), matching
      // StoredPoint.
      const std::uint8_t* from = pixels + (m.mirror_y ? sh - 1 - x : x) * stride;
      for (std::size_t j = 0; j < rows; ++j) {
        const std::size_t column = m.mirror_x ? sw - 1 - (y0 + j) : y0 + j;
        std::memcpy(band[j] + x * ch, from + column * ch, ch);
      }
    }
  }
}

std::vector<std::uint8_t> TurnImage(ImageView stored, Orientation orientation) {
  if (stored.width < 1 || stored.height < 1 || stored.channels < 1) return {};
  const auto ch = static_cast<std::size_t>(stored.channels);
  const std::size_t count =
      static_cast<std::size_t>(stored.width) * static_cast<std::size_t>(stored.height);
  if (stored.pixels.size() < count * ch) return {};
  const PixelRect up = UprightRect(stored.width, stored.height, orientation);
  // A quarter turn keeps the pixel count, so out is sized from the stored sides, and only the
  // stride uses the upright width.
  std::vector<std::uint8_t> out(count * ch);
  const std::size_t stride = static_cast<std::size_t>(up.width) * ch;
  TurnRows(stored, orientation,
           [&](int y) { return out.data() + static_cast<std::size_t>(y) * stride; });
  return out;
}

void TurnUpright(Picture& picture, Orientation orientation) {
  // kAsStored and empty pictures are left as they are. An empty mask is not size-checked because
  // it is not touched.
  if (orientation == Orientation::kAsStored || picture.width < 1 || picture.height < 1) return;
  const auto w = static_cast<std::size_t>(picture.width);
  const auto h = static_cast<std::size_t>(picture.height);
  if (picture.bgr.size() != w * h * 3 || (picture.HasMask() && picture.mask.size() != w * h))
    return;
  const Mapping m = MappingOf(orientation);
  if (!m.swap) {
    // Mirrors alone keep the sides, so width and height stay unchanged.
    MirrorInPlace(picture.bgr.data(), w, h, 3, m);
    if (picture.HasMask()) MirrorInPlace(picture.mask.data(), w, h, 1, m);
    return;
  }
  std::vector<bool> done;
  // Both permutations need the stored sides, so width and height are swapped only after the mask
  // has moved too.
  PermuteInPlace<3>(picture.bgr.data(), picture.width, picture.height, orientation, done);
  if (picture.HasMask())
    PermuteInPlace<1>(picture.mask.data(), picture.width, picture.height, orientation, done);
  std::swap(picture.width, picture.height);
}

}  // namespace tavrin
