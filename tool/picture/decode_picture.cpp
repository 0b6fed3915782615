#include "picture/decode_picture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "picture/bmp.h"
#include "picture/gif.h"
#include "picture/icon.h"
#include "picture/jpeg.h"
#include "picture/pcx.h"

namespace tavrin {
namespace {

constexpr std::size_t kMinPictureBytes = 6;

bool StartsWith(ByteView bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// 00 00 01 00 (icon) or 00 00 02 00 (cursor), then an image count above 0.
bool IsIconDirectory(ByteView bytes) {
  return bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0 &&
         (bytes[4] != 0 || bytes[5] != 0);
}

}  // namespace

Decoded<Picture> DecodePicture(ByteView bytes) {
  if (bytes.size() < kMinPictureBytes) return DecodeError::kTooShort;
  if (StartsWith(bytes, "BM")) return DecodeBmp(bytes);
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes);
  if (IsIconDirectory(bytes)) return DecodeIcon(bytes);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return DecodeGif(bytes);
  if (bytes[0] == 0x0A) return DecodePcx(bytes);
  return DecodeError::kUnknownFormat;
}

Decoded<PictureSize> CheckPicture(ByteView bytes) {
  if (bytes.size() >= kMinPictureBytes && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    auto jpeg = DecodeJpegTopLeft(bytes, 1, 1);
    if (!jpeg) return jpeg.error();
    return PictureSize{PictureFormat::kJpeg, jpeg->full_width, jpeg->full_height};
  }
  if (bytes.size() >= kMinPictureBytes && (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))) {
    auto gif = ParseGif(bytes);
    if (!gif) return gif.error();
    auto first = DecodeGifIndices(bytes, gif->images.front());
    if (!first) return first.error();
    return PictureSize{PictureFormat::kGif, gif->screen_width, gif->screen_height};
  }
  auto picture = DecodePicture(bytes);
  if (!picture) return picture.error();
  return PictureSize{picture->format, picture->width, picture->height};
}

}  // namespace tavrin
