#pragma once
// Picture sharing: objects whose bytes are identical hold one decoded
// picture. The badge procedures copy the background picture onto the canvas
// again and again, and this keeps a large photo decoded once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "tool/picture/object_picture.h"
#include "tool/picture/picture.h"

namespace tavrin {

// A decoded picture shared by every object whose bytes were identical. The
// bytes stay with it so that a hash hit can be confirmed.
struct SharedPicture {
  std::shared_ptr<const Bytes> bytes;
  ObjectPicture picture;
  bool opaque = false;  // no pixel of frame 1 has a transparency byte above 0
};

class SharedPictures {
 public:
  // The decoded picture of `bytes`, keeping at least keep_width x
  // keep_height of frame 1 (as far as the picture reaches); null for empty
  // bytes and for bytes that do not decode. A held picture that came from
  // the same bytes and keeps enough is returned again. When `owner` holds
  // exactly `bytes` (the same memory), it is shared instead of copied.
  std::shared_ptr<const SharedPicture> Load(ByteView bytes, int keep_width, int keep_height,
                                            const std::shared_ptr<const Bytes>& owner);

  // How many distinct decoded pictures some object still holds.
  std::size_t DistinctCount() const;

 private:
  // Weak, so a picture goes when its last object lets it go.
  std::unordered_multimap<std::uint64_t, std::weak_ptr<const SharedPicture>> held_;
  std::size_t sweep_at_ = 16;  // size at which expired entries are dropped
};

}  // namespace tavrin
