#include "tool/picture/object_picture.h"

#include <algorithm>
#include <cstring>

#include "tool/picture/decode_picture.h"
#include "tool/picture/picture_formats.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kOpaque = 0;

int Kept(int keep, int whole) { return std::clamp(keep, 1, std::max(whole, 1)); }

// DecodePicture's other formats, only as far as they are kept (a JPEG makes
// no other pixels): one opaque frame. An icon or a cursor is drawn over
// white first, so its transparent pixels are white.
Decoded<ObjectPicture> DecodeOpaqueObject(ByteView bytes, int keep_width, int keep_height) {
  ObjectPicture picture;
  auto decoded = DecodePictureTopLeft(bytes, keep_width, keep_height);
  if (!decoded) return decoded.error();
  picture.width = decoded->full_width;
  picture.height = decoded->full_height;
  const Picture& source = decoded->picture;
  const std::size_t pixels =
      static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
  if (source.width <= 0 || source.height <= 0 || source.bgr.size() != pixels * 3 ||
      (source.HasMask() && source.mask.size() != pixels)) {
    return DecodeError::kCorrupt;
  }
  picture.kept_width = Kept(keep_width, source.width);
  picture.kept_height = Kept(keep_height, source.height);
  picture.first.bgrt.resize(static_cast<std::size_t>(picture.kept_width) *
                            static_cast<std::size_t>(picture.kept_height) * 4);
  std::uint8_t* to = picture.first.bgrt.data();
  for (int y = 0; y < picture.kept_height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width);
    for (int x = 0; x < picture.kept_width; ++x, to += 4) {
      const std::size_t p = row + static_cast<std::size_t>(x);
      if (source.HasMask() && source.mask[p] != 0) {
        to[0] = to[1] = to[2] = 255;
      } else {
        std::memcpy(to, source.bgr.data() + p * 3, 3);
      }
      to[3] = kOpaque;
    }
  }
  return picture;
}

// A frame held whole, cut to its top-left kept part.
void KeepTopLeft(ObjectPicture& picture, int keep_width, int keep_height) {
  picture.kept_width = Kept(keep_width, picture.width);
  picture.kept_height = Kept(keep_height, picture.height);
  if (picture.kept_width == picture.width && picture.kept_height == picture.height) return;
  const auto row_bytes = static_cast<std::size_t>(picture.kept_width) * 4;
  std::vector<std::uint8_t> kept(row_bytes * static_cast<std::size_t>(picture.kept_height));
  for (int y = 0; y < picture.kept_height; ++y) {
    std::memcpy(kept.data() + static_cast<std::size_t>(y) * row_bytes,
                picture.first.bgrt.data() +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 4,
                row_bytes);
  }
  picture.first.bgrt = std::move(kept);
}

Decoded<ObjectPicture> DecodeFrameObject(const PictureFormatEntry& format, ByteView bytes,
                                         int keep_width, int keep_height) {
  auto decoded = format.decode_frame(bytes);
  if (!decoded) return decoded.error();
  if (decoded->frame.bgrt.size() != static_cast<std::size_t>(decoded->width) *
                                        static_cast<std::size_t>(decoded->height) * 4) {
    return DecodeError::kCorrupt;
  }
  ObjectPicture picture;
  picture.width = decoded->width;
  picture.height = decoded->height;
  picture.first = std::move(decoded->frame);
  KeepTopLeft(picture, keep_width, keep_height);
  return picture;
}

}  // namespace

Decoded<ObjectPicture> DecodeObjectPicture(ByteView bytes, int keep_width, int keep_height) {
  const PictureFormatEntry* format = FindPictureFormat(bytes);
  if (format == nullptr) return NoFormatError(bytes);
  if (format->decode_object != nullptr) return format->decode_object(bytes, keep_width, keep_height);
  if (format->decode_frame != nullptr) return DecodeFrameObject(*format, bytes, keep_width, keep_height);
  return DecodeOpaqueObject(bytes, keep_width, keep_height);
}

std::optional<Frame> ObjectFrame(const ObjectPicture& picture, std::size_t index) {
  if (index >= picture.frame_count) return std::nullopt;
  if (index == 0) return picture.first;
  if (!picture.later) return std::nullopt;
  return picture.later->FrameAt(index);
}

}  // namespace tavrin
