#pragma once
// Icons and cursors: a directory of images, each a device-independent
// bitmap of 1, 4, 8, 24 or 32 bits per pixel followed by its AND mask. One
// image is decoded: the first whose directory entry gives the width 32 and
// 16 colours or more, else the last entry. An entry that holds PNG data
// gives nothing.
//
// The picture carries the mask (1 = transparent); its format is kIcon or
// kCursor as the directory says.

#include "tool/picture/picture.h"

namespace tavrin {

// 00 00 01 00 (icon) or 00 00 02 00 (cursor), then an image count above 0.
bool SniffIcon(ByteView bytes);
Decoded<Picture> DecodeIcon(ByteView bytes);
// The chosen image's format (icon or cursor) and size, and every check
// DecodeIcon makes, from the directory and that image's header and colour
// table alone: no pixel is decoded.
Decoded<PictureSize> ProbeIcon(ByteView bytes);

}  // namespace tavrin
