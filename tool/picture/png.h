#pragma once
// PNG decoding for the canvas's picture objects, through libpng, from bytes
// in memory. One frame of blue, green, red and transparency (255 - alpha),
// shown at once (its delay is 0).
//
// Colour-key transparency (tRNS) is never used, for palettes nor for grey
// and colour pictures: pictures without an alpha channel come out opaque.

#include "tool/picture/picture.h"

namespace tavrin {

// Starts with the eight-byte PNG signature.
bool SniffPng(ByteView bytes);
Decoded<FramePicture> DecodePng(ByteView bytes);

}  // namespace tavrin
