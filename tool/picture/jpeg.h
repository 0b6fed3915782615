#pragma once
// JPEG through libjpeg-turbo: baseline and progressive; grey, three-component
// (YCbCr or RGB) and four-component (CMYK or YCCK, the inverted Adobe kind
// included) pictures all become 24-bit colour. Data that ends early or hits
// a marker mid-scan gives nothing rather than a half-grey picture.

#include "picture/picture.h"

namespace tavrin {

Decoded<Picture> DecodeJpeg(ByteView bytes);

// Decodes at the smallest of libjpeg's scales M/8 (M = 1 ... 8) whose output
// is still at least min_width x min_height, or at full size when the picture
// is smaller than that. The scaling happens inside the inverse DCT, so a
// large photo is reduced without ever being decoded at full size.
Decoded<Picture> DecodeJpegScaled(ByteView bytes, int min_width, int min_height);

}  // namespace tavrin
