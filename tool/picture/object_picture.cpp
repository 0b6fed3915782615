#include "picture/object_picture.h"

#include <algorithm>
#include <cstring>

#include "picture/decode_picture.h"
#include "picture/limits.h"
#include "picture/png.h"

namespace tavrin {
namespace {

constexpr std::uint8_t kFullyClear = 255;
constexpr std::uint8_t kOpaque = 0;

bool StartsWith(ByteView bytes, const void* prefix, std::size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

bool IsGif(ByteView bytes) {
  return bytes.size() > 5 && (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6));
}

bool IsPng(ByteView bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() > 7 && StartsWith(bytes, kSignature, sizeof kSignature);
}

// One image of a GIF on its own logical screen, cleared to fully clear
// pixels; the image's transparent colour leaves them clear.
Decoded<Frame> GifFrame(ByteView bytes, const GifFile& gif, std::size_t index) {
  const GifImage& image = gif.images[index];
  auto indices = DecodeGifIndices(bytes, image);
  if (!indices) return indices.error();

  Frame frame;
  frame.delay_ms = image.delay_cs * 10;
  const std::size_t pixels =
      static_cast<std::size_t>(gif.screen_width) * static_cast<std::size_t>(gif.screen_height);
  frame.bgrt.assign(pixels * 4, 0);
  for (std::size_t p = 0; p < pixels; ++p) frame.bgrt[p * 4 + 3] = kFullyClear;
  DrawGifImageBgrt(bytes, image, *indices, frame.bgrt, gif.screen_width, gif.screen_height);
  return frame;
}

Decoded<ObjectPicture> DecodeGifObject(ByteView bytes) {
  auto gif = ParseGif(bytes);
  if (!gif) return gif.error();

  auto first = GifFrame(bytes, *gif, 0);
  if (!first) return first.error();

  ObjectPicture picture;
  picture.width = gif->screen_width;
  picture.height = gif->screen_height;
  picture.first = std::move(*first);
  const std::uint64_t frame_bytes = picture.first.bgrt.size();
  picture.frame_count = static_cast<std::size_t>(std::min<std::uint64_t>(
      gif->images.size(), std::max<std::uint64_t>(1, limits::kMaxGifDecodedBytes / frame_bytes)));
  if (picture.frame_count > 1) {
    picture.source = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    picture.gif = std::make_shared<const GifFile>(std::move(*gif));
  }
  return picture;
}

// Everything else through DecodePicture: one opaque frame. An icon or a
// cursor is drawn over white first, so its transparent pixels are white.
Decoded<ObjectPicture> DecodeOpaqueObject(ByteView bytes) {
  auto decoded = DecodePicture(bytes);
  if (!decoded) return decoded.error();
  const Picture& source = *decoded;

  ObjectPicture picture;
  picture.width = source.width;
  picture.height = source.height;
  const std::size_t pixels =
      static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
  if (source.bgr.size() != pixels * 3 || (source.HasMask() && source.mask.size() != pixels)) {
    return DecodeError::kCorrupt;
  }
  picture.first.bgrt.resize(pixels * 4);
  std::uint8_t* to = picture.first.bgrt.data();
  for (std::size_t p = 0; p < pixels; ++p, to += 4) {
    if (source.HasMask() && source.mask[p] != 0) {
      to[0] = to[1] = to[2] = 255;
    } else {
      std::memcpy(to, source.bgr.data() + p * 3, 3);
    }
    to[3] = kOpaque;
  }
  return picture;
}

}  // namespace

Decoded<ObjectPicture> DecodeObjectPicture(ByteView bytes) {
  if (IsGif(bytes)) return DecodeGifObject(bytes);
  if (IsPng(bytes)) return DecodePngObject(bytes);
  return DecodeOpaqueObject(bytes);
}

std::optional<Frame> ObjectFrame(const ObjectPicture& picture, std::size_t index) {
  if (index >= picture.frame_count) return std::nullopt;
  if (index == 0) return picture.first;
  if (!picture.source || !picture.gif || index >= picture.gif->images.size()) return std::nullopt;
  auto frame = GifFrame(*picture.source, *picture.gif, index);
  if (!frame) return std::nullopt;
  return std::move(*frame);
}

}  // namespace tavrin
