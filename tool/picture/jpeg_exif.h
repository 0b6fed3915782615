#pragma once
// The orientation a camera writes into a JPEG: the first APP1 block that
// starts with "Exif\0\0", its TIFF header (II or MM), the first image's
// directory, tag 0x0112 as one SHORT. Only the markers before the first
// scan are read.

#include "tool/picture/orientation.h"
#include "tool/picture/picture.h"

namespace tavrin {

// The tag's value; as stored for bytes that are not a JPEG, a JPEG without
// the tag, and anything malformed on the way (a block or an offset that
// reaches outside, another type or count, a value outside 1..8). Never an
// error: a photo that decodes is shown, at worst as stored.
Orientation ReadJpegOrientation(ByteView bytes);

}  // namespace tavrin
