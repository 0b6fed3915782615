#pragma once
// Decoding of the canvas's picture objects.
//
// GIF: each image becomes a frame of its own, drawn at its offset on a
// logical screen that starts fully clear; only frame 1 is decoded up front.
// PNG: through libpng, one frame. Anything else: DecodePicture, one opaque
// frame (icons and cursors drawn over white).

#include <cstddef>
#include <memory>
#include <optional>

#include "picture/gif.h"
#include "picture/picture.h"

namespace tavrin {

struct ObjectPicture {
  int width = 0;
  int height = 0;
  Frame first;                  // frame 1: the frame the tool shows
  std::size_t frame_count = 1;  // a GIF's later images decode on demand
  std::shared_ptr<const Bytes> source;  // GIF bytes kept for the later frames
  std::shared_ptr<const GifFile> gif;   // and their structure, read once
};

// Empty bytes, and bytes that decode to nothing, give the reason.
Decoded<ObjectPicture> DecodeObjectPicture(ByteView bytes);

// Frame `index` (0 = frame 1) of an object picture; nothing past the end or
// when that image of the GIF cannot be decoded.
//
// A GIF offers no more frames than fit limits::kMaxGifDecodedBytes all at
// once, so a player that keeps every frame stays within that bound.
std::optional<Frame> ObjectFrame(const ObjectPicture& picture, std::size_t index);

}  // namespace tavrin
