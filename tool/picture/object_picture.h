#pragma once
// Decoding of the canvas's picture objects. The format table
// (picture_formats.h) says how each format becomes an object:
//
// GIF: each image becomes a frame of its own, drawn at its offset on a
// logical screen that starts fully clear; only frame 1 is decoded up front
// (gif_object.h). PNG: through libpng, one frame. DecodePicture's other
// formats: one opaque frame (icons and cursors drawn over white), only its
// kept part decoded where the format can (DecodePictureTopLeft).

#include <cstddef>
#include <memory>
#include <optional>

#include "tool/picture/picture.h"

namespace tavrin {

// The frames after the first of a picture that has several, decoded when
// they are asked for; what the format keeps of its bytes for that is its
// own business.
class LaterFrames {
 public:
  virtual ~LaterFrames() = default;
  // Frame `index` (1 and up) whole; nothing when it cannot be decoded.
  virtual std::optional<Frame> FrameAt(std::size_t index) const = 0;
};

struct ObjectPicture {
  int width = 0;  // the whole picture's size: the object's area
  int height = 0;
  // Frame 1, the frame the tool shows: only its top-left kept_width x
  // kept_height pixels are held (all of them unless the decode was asked to
  // keep fewer), rows of kept_width pixels.
  int kept_width = 0;
  int kept_height = 0;
  Frame first;
  std::size_t frame_count = 1;               // a GIF's later images decode on demand
  std::shared_ptr<const LaterFrames> later;  // null with a single frame
};

// Empty bytes, and bytes that decode to nothing, give the reason.
//
// Frame 1 keeps its top-left keep_width x keep_height pixels (at least one;
// the whole frame when it is smaller): an object that never moves shows no
// more than that, and a large photo then costs little beyond its reading.
// A JPEG makes pixels only of those columns and rows; the other formats are
// decoded whole and cut. Whether a picture decodes at all never depends on
// what is kept.
Decoded<ObjectPicture> DecodeObjectPicture(ByteView bytes, int keep_width = 1 << 30,
                                           int keep_height = 1 << 30);

// The same for a canvas that shows photos upright: a JPEG whose camera tag
// says it is turned becomes the upright picture (its size swapped where the
// turn swaps it) and keeps the upright picture's top-left part. Only the
// stored pixels under that part are held, gathered from the stored rows as
// they are decoded and turned: a large photo is never held whole. Every
// other picture decodes as DecodeObjectPicture decodes it.
Decoded<ObjectPicture> DecodeUprightObjectPicture(ByteView bytes, int keep_width = 1 << 30,
                                                  int keep_height = 1 << 30);

// Frame `index` (0 = frame 1 as kept, later frames whole) of an object
// picture; nothing past the end or when that image of the GIF cannot be
// decoded.
//
// A GIF offers no more frames than fit limits::kMaxGifDecodedBytes all at
// once, so a player that keeps every frame stays within that bound.
std::optional<Frame> ObjectFrame(const ObjectPicture& picture, std::size_t index);

}  // namespace tavrin
