#pragma once
// The snapshot file: the 24-bit BMP file image that every saved picture
// becomes. A 54-byte header (file header and 40-byte info header, no colour
// table), then the rows bottom row first, each pixel blue, green, red, each
// row padded to a multiple of 4 bytes. 100 x 100 gives 30054 bytes.

#include <cstddef>
#include <cstdint>

#include "tool/picture/orientation.h"
#include "tool/picture/picture.h"

namespace tavrin {

// `bgr` is a raster of 3 channels. Other channels, sizes that do not match
// its pixels or are not above 0 give empty bytes.
Bytes EncodeSnapshotBmp(ImageView bgr);

// The same file of the picture made upright (orientation.h): each row is
// gathered from the stored pixels straight into the file, so a large photo
// is held once as stored and once as the file, never also turned.
Bytes EncodeSnapshotBmp(ImageView bgr, Orientation orientation);

// The 54 bytes before the rows of such a file (empty where EncodeSnapshotBmp
// gives nothing for the size), and the bytes of one stored row, padding
// included: a writer may send the rows, bottom row first, on their own.
Bytes SnapshotBmpHeader(int width, int height);
std::size_t SnapshotBmpRowBytes(int width);

// The picture drawn over a solid colour: pixels under its mask take the
// colour, and the mask is gone. A picture without mask comes back as it is.
Picture FlattenMask(const Picture& picture, Rgb colour);
// The same on the picture itself, so that a large one is never held twice.
void FlattenMaskInPlace(Picture& picture, Rgb colour);

}  // namespace tavrin
