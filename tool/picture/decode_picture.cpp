#include "tool/picture/decode_picture.h"

#include "tool/picture/bmp.h"
#include "tool/picture/gif.h"
#include "tool/picture/icon.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/pcx.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

constexpr std::size_t kMinPictureBytes = 6;

}  // namespace

Decoded<Picture> DecodePicture(ByteView bytes) {
  if (bytes.size() < kMinPictureBytes) return DecodeError::kTooShort;
  if (SniffBmp(bytes)) return DecodeBmp(bytes);
  if (SniffJpeg(bytes)) return DecodeJpeg(bytes);
  if (SniffIcon(bytes)) return DecodeIcon(bytes);
  if (SniffGif(bytes)) return DecodeGif(bytes);
  if (SniffPcx(bytes)) return DecodePcx(bytes);
  return DecodeError::kUnknownFormat;
}

Decoded<PictureSize> DecodePictureRows(ByteView bytes, RowSink& sink, Rgb under_mask) {
  if (bytes.size() < kMinPictureBytes) return DecodeError::kTooShort;
  if (SniffJpeg(bytes)) return DecodeJpegRows(bytes, sink);
  auto picture = DecodePicture(bytes);
  if (!picture) return picture.error();
  FlattenMaskInPlace(*picture, under_mask);
  sink.Begin(picture->width, picture->height);
  const std::size_t stride = static_cast<std::size_t>(picture->width) * 3;
  for (int y = 0; y < picture->height; ++y) {
    sink.Row(ByteView(picture->bgr).subspan(static_cast<std::size_t>(y) * stride, stride));
  }
  return PictureSize{picture->format, picture->width, picture->height};
}

Decoded<PictureSize> ProbePicture(ByteView bytes) {
  if (bytes.size() < kMinPictureBytes) return DecodeError::kTooShort;
  if (SniffBmp(bytes)) return ProbeBmp(bytes);
  if (SniffJpeg(bytes)) return ProbeJpeg(bytes);
  if (SniffGif(bytes)) return ProbeGif(bytes);
  if (SniffPcx(bytes)) return ProbePcx(bytes);
  if (SniffIcon(bytes)) {
    auto icon = DecodeIcon(bytes);
    if (!icon) return icon.error();
    return PictureSize{icon->format, icon->width, icon->height};
  }
  return DecodeError::kUnknownFormat;
}

Decoded<PictureSize> CheckPicture(ByteView bytes) {
  if (bytes.size() >= kMinPictureBytes && SniffJpeg(bytes)) {
    auto jpeg = DecodeJpegTopLeft(bytes, 1, 1);
    if (!jpeg) return jpeg.error();
    return PictureSize{PictureFormat::kJpeg, jpeg->full_width, jpeg->full_height};
  }
  if (bytes.size() >= kMinPictureBytes && SniffGif(bytes)) {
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
