#pragma once
// BMP: an uncompressed bitmap of 1, 4, 8, 24 or 32 bits per pixel, rows
// stored bottom row first (positive height) or top row first (negative
// height). Run-length, bit-field and every other compression, and 16 bits
// per pixel, are refused.

#include "tool/picture/picture.h"

namespace tavrin {

// Starts with "BM".
bool SniffBmp(ByteView bytes);
Decoded<Picture> DecodeBmp(ByteView bytes);
// The file and info headers alone: the size DecodeBmp would give if the
// rows are all there.
Decoded<PictureSize> ProbeBmp(ByteView bytes);

}  // namespace tavrin
