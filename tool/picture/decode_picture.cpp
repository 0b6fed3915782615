/*
 * Sends picture bytes to the format-table entry recognised from them. It offers whole, row-by-row,
 * top-left, size-only and checking decodes. A format without its own row or top-left decoder is
 * decoded whole, and the result is then fed out row by row or cut down. A recognised entry with no
 * decode function is treated like unknown bytes and gives NoFormatError.
 */
#include "tool/picture/decode_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "tool/picture/picture_formats.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

// A format DecodePicture reads (PNG is the canvas objects' own).
const PictureFormatEntry* DecodableFormat(ByteView bytes) {
  const PictureFormatEntry* format = FindPictureFormat(bytes);
  return format != nullptr && format->decode != nullptr ? format : nullptr;
}

// The top-left part of a picture decoded whole.
TopLeftPicture CutTopLeft(Picture&& whole, int keep_width, int keep_height) {
  TopLeftPicture part;
  part.full_width = whole.width;
  part.full_height = whole.height;
  // Clamping keeps at least one pixel and never more than the picture has. For example, a 300 x
  // 200 picture asked for 120 x 500 keeps 120 x 200.
  const int width = std::clamp(keep_width, 1, std::max(whole.width, 1));
  const int height = std::clamp(keep_height, 1, std::max(whole.height, 1));
  // When nothing is cut away, the decoded picture is moved over with no copy.
  if (width == whole.width && height == whole.height) {
    part.picture = std::move(whole);
    return part;
  }
  Picture& cut = part.picture;
  cut.format = whole.format;
  cut.width = width;
  cut.height = height;
  const auto w = static_cast<std::size_t>(width);
  const auto from_w = static_cast<std::size_t>(whole.width);
  cut.bgr.resize(w * static_cast<std::size_t>(height) * 3);
  // A mask is cut only if the picture has one, with one byte per pixel.
  if (whole.HasMask()) cut.mask.resize(w * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    // Source rows are from_w pixels wide. For example, with from_w 300 and w 120, row 2 copies 360
    // bytes from source offset 1800 into cut offset 720.
    std::memcpy(cut.bgr.data() + y * w * 3, whole.bgr.data() + y * from_w * 3, w * 3);
    if (whole.HasMask()) std::memcpy(cut.mask.data() + y * w, whole.mask.data() + y * from_w, w);
  }
  return part;
}

}  // namespace

Decoded<Picture> DecodePicture(ByteView bytes) {
  const PictureFormatEntry* format = DecodableFormat(bytes);
  if (format == nullptr) return NoFormatError(bytes);
  return format->decode(bytes);
}

Decoded<PictureSize> DecodePictureRows(ByteView bytes, RowSink& sink, Rgb under_mask) {
  const PictureFormatEntry* format = DecodableFormat(bytes);
  if (format == nullptr) return NoFormatError(bytes);
  if (format->decode_rows != nullptr) return format->decode_rows(bytes, sink);
  auto picture = format->decode(bytes);
  if (!picture) return picture.error();
  // The fallback lays any mask over under_mask first, so the sink receives plain BGR rows, top row
  // first.
  FlattenMaskInPlace(*picture, under_mask);
  sink.Begin(picture->width, picture->height);
  const std::size_t stride = static_cast<std::size_t>(picture->width) * 3;
  for (int y = 0; y < picture->height; ++y) {
    sink.Row(ByteView(picture->bgr).subspan(static_cast<std::size_t>(y) * stride, stride));
  }
  return PictureSize{picture->format, picture->width, picture->height};
}

Decoded<TopLeftPicture> DecodePictureTopLeft(ByteView bytes, int keep_width, int keep_height) {
  const PictureFormatEntry* format = DecodableFormat(bytes);
  if (format == nullptr) return NoFormatError(bytes);
  if (format->decode_top_left != nullptr) {
    return format->decode_top_left(bytes, keep_width, keep_height);
  }
  auto picture = format->decode(bytes);
  if (!picture) return picture.error();
  return CutTopLeft(std::move(*picture), keep_width, keep_height);
}

Decoded<PictureSize> ProbePicture(ByteView bytes) {
  const PictureFormatEntry* format = DecodableFormat(bytes);
  if (format == nullptr) return NoFormatError(bytes);
  return format->probe(bytes);
}

Decoded<PictureSize> CheckPicture(ByteView bytes) {
  // Keeping only 1 x 1 pixel still runs a top-left decode, which reports any decode error, while
  // the full size is taken from full_width and full_height.
  auto part = DecodePictureTopLeft(bytes, 1, 1);
  if (!part) return part.error();
  return PictureSize{part->picture.format, part->full_width, part->full_height};
}

Orientation PictureOrientation(ByteView bytes) {
  const PictureFormatEntry* format = FindPictureFormat(bytes);
  // Formats that have no orientation reader are treated as upright as stored.
  if (format == nullptr || format->orientation == nullptr) return Orientation::kAsStored;
  return format->orientation(bytes);
}

}  // namespace tavrin
