#pragma once
// A GIF as a picture object of the canvas (object_picture.h): each image a
// frame of its own, drawn at its offset on a logical screen that starts
// fully clear. Only frame 1 is decoded up front, the later frames when they
// are asked for; the format table reaches this through its GIF row.

#include "tool/picture/object_picture.h"
#include "tool/picture/picture.h"

namespace tavrin {

// Frame 1 keeps its top-left keep_width x keep_height pixels (at least one).
// A GIF offers no more frames than fit limits::kMaxGifDecodedBytes all at
// once, so a player that keeps every frame stays within that bound.
Decoded<ObjectPicture> DecodeGifObject(ByteView bytes, int keep_width, int keep_height);

}  // namespace tavrin
