#pragma once
// Picture sharing: objects whose bytes are identical hold one decoded
// picture. The badge procedures copy the background picture onto the canvas
// again and again, and this keeps a large photo decoded once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tool/picture/object_picture.h"
#include "tool/picture/picture.h"

namespace tavrin {

// A decoded picture shared by every object whose bytes were identical. The
// bytes stay with it so that a hash hit can be confirmed.
struct SharedPicture {
  std::shared_ptr<const void> owner;  // keeps `bytes` valid
  ByteView bytes;
  ObjectPicture picture;
  bool opaque = false;   // no pixel of frame 1 has a transparency byte above 0
  bool upright = false;  // decoded upright (DecodeUprightObjectPicture)
};

class SharedPictures {
 public:
  // The decoded picture of `bytes`, keeping at least keep_width x
  // keep_height of frame 1 (as far as the picture reaches); null for empty
  // bytes and for bytes that do not decode. A held picture that came from
  // the same bytes and keeps enough is returned again. When `bytes` are
  // exactly `owned` (the same memory), which `owner` keeps valid, they are
  // shared instead of copied. Upright: a photo is decoded upright as its
  // camera tag says, and only a picture decoded so serves again.
  std::shared_ptr<const SharedPicture> Load(ByteView bytes, int keep_width, int keep_height,
                                            ByteView owned,
                                            const std::shared_ptr<const void>& owner,
                                            bool upright = false);

  // A picture decoded ahead of time (by DecodeObjectPicture, kept whole)
  // for `bytes`, which stay valid as long as this table: Load of these very
  // bytes (the same memory, as the program's constant artwork is) returns
  // it without reading or decoding them. A picture that is not one whole
  // still frame is not taken.
  void Hold(ByteView bytes, ObjectPicture picture);

  // How many distinct decoded pictures some object still holds, with those
  // given to Hold.
  std::size_t DistinctCount() const;

 private:
  // Weak, so a picture goes when its last object lets it go.
  std::unordered_multimap<std::uint64_t, std::weak_ptr<const SharedPicture>> held_;
  std::size_t sweep_at_ = 16;  // size at which expired entries are dropped
  std::vector<std::shared_ptr<const SharedPicture>> given_;  // by Hold, kept for good
};

}  // namespace tavrin
