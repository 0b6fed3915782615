#pragma once
// How a camera says its photo is meant to be seen: the stored pixels, and
// one of eight turns and mirrors that make them upright. Turning is
// lossless: every pixel of the upright picture is one stored pixel.
//
// Coordinates: the stored picture is W x H; the upright picture is W x H
// too, or H x W for the four orientations that swap the sides.

#include <cstdint>
#include <functional>
#include <vector>

#include "tool/picture/picture.h"

namespace tavrin {

// The values a camera writes (1 to 8), named by what makes the stored
// pixels upright.
enum class Orientation : std::uint8_t {
  kAsStored = 1,
  kMirrored = 2,  // left and right swapped
  kTurned180 = 3,
  kFlipped = 4,      // top and bottom swapped
  kTransposed = 5,   // mirrored about the top-left to bottom-right diagonal
  kTurnedRight = 6,  // turned a quarter clockwise
  kTransverse = 7,   // mirrored about the other diagonal
  kTurnedLeft = 8,   // turned a quarter counter-clockwise
};

// 1..8 as their orientation; any other value as stored.
Orientation OrientationFromValue(int value);

// True for the four orientations whose upright picture is H x W.
bool SwapsSides(Orientation orientation);

// A rectangle of pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The upright size of a stored width x height picture.
PixelRect UprightRect(int stored_width, int stored_height, Orientation orientation);

// The stored pixels of an upright rectangle (which must lie inside the
// upright picture): one rectangle, its sides swapped where the orientation
// swaps them.
PixelRect StoredRect(PixelRect upright, int stored_width, int stored_height,
                     Orientation orientation);

// The stored pixel that upright pixel (x, y) shows.
struct PixelPoint {
  int x = 0;
  int y = 0;
};
PixelPoint StoredPoint(int x, int y, int stored_width, int stored_height, Orientation orientation);

// The upright picture's rows written from `stored`, each to where
// row_at(y) points (width * channels bytes), in an order of its choosing:
// a writer lays them out where it wants them (a file's rows bottom first)
// without an upright copy of the picture in between. Nothing is written for
// a view whose pixels are fewer than its size.
void TurnRows(ImageView stored, Orientation orientation,
              const std::function<std::uint8_t*(int)>& row_at);

// `stored` made upright into a new raster of the same channels (rows from
// the top, no padding). A view whose pixels are fewer than its size gives
// an empty result.
std::vector<std::uint8_t> TurnImage(ImageView stored, Orientation orientation);

// The picture (and its mask) made upright in place: the mirrors swap pixels
// within rows or rows, and the quarter turns and diagonal mirrors move each
// pixel along its cycle of the permutation, so a large photo is never held
// twice (a bit per pixel records where the cycles have been). A picture
// whose pixels do not match its size is left as it is.
void TurnUpright(Picture& picture, Orientation orientation);

}  // namespace tavrin
