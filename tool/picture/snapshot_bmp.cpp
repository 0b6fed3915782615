/*
 * Builds 24-bit BMP file images from rasters of blue, green and red. SnapshotBmpHeader writes the
 * 54 header bytes. Each encoder allocates the whole file and copies every source row below the
 * header in reverse order, padded to SnapshotBmpRowBytes. The turned encoder has TurnRows write
 * each upright row straight into its slot in the file. FlattenMask paints masked pixels one colour
 * and drops the mask.
 */
#include "tool/picture/snapshot_bmp.h"

#include <algorithm>
#include <cstring>

#include "common/checked_math.h"

namespace tavrin {
namespace {

constexpr std::size_t kHeaderSize = 54;  // 14-byte file header + 40-byte info header

// Little-endian, as every BMP field is stored; only the low 16 bits of v are kept.
void PutU16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t v) {
  PutU16(at, v & 0xFFFF);
  PutU16(at + 2, v >> 16);
}

}  // namespace

Bytes SnapshotBmpHeader(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // The raster's w * h * 3 bytes must be representable before any size derived from it is trusted.
  if (!CheckedMul(w, h, 3)) return {};
  const auto image_size = CheckedMul(SnapshotBmpRowBytes(width), h);
  // Every size field of the header is 32 bits.
  if (!image_size || *image_size > 0xFFFFFFFFu - kHeaderSize) return {};

  Bytes header(kHeaderSize);
  std::uint8_t* p = header.data();
  p[0] = 'B';
  p[1] = 'M';
  // Whole file size, for example 100 x 100: rows of 300 bytes make 30000, plus 54 gives 30054.
  PutU32(p + 2, static_cast<std::uint32_t>(kHeaderSize + *image_size));
  PutU32(p + 6, 0);             // two reserved words
  PutU32(p + 10, kHeaderSize);  // offset of the pixel rows
  PutU32(p + 14, 40);           // info header size
  PutU32(p + 18, static_cast<std::uint32_t>(width));
  PutU32(p + 22, static_cast<std::uint32_t>(height));  // positive: bottom row first
  PutU16(p + 26, 1);                                   // planes
  PutU16(p + 28, 24);                                  // bits per pixel
  PutU32(p + 30, 0);                                   // no compression
  PutU32(p + 34, static_cast<std::uint32_t>(*image_size));
  // Resolutions, colours used and important colours stay 0.
  return header;
}

std::size_t SnapshotBmpRowBytes(int width) {
  // Bits are rounded up to a multiple of 32. Width 5 gives 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes: 15 of pixels and 1 of padding.
  return width <= 0 ? 0 : (24 * static_cast<std::size_t>(width) + 31) / 32 * 4;
}

Bytes EncodeSnapshotBmp(ImageView bgr) {
  if (bgr.channels != 3) return {};
  const Bytes header = SnapshotBmpHeader(bgr.width, bgr.height);
  if (header.empty()) return {};
  const auto w = static_cast<std::size_t>(bgr.width);
  const auto h = static_cast<std::size_t>(bgr.height);
  // The raster must hold exactly its size; extra bytes are refused too.
  if (w * h * 3 != bgr.pixels.size()) return {};
  const std::size_t row = SnapshotBmpRowBytes(bgr.width);

  Bytes file(kHeaderSize + row * h);  // padding bytes stay 0
  std::uint8_t* p = file.data();
  std::memcpy(p, header.data(), kHeaderSize);
  const std::size_t src_row = w * 3;
  for (std::size_t y = 0; y < h; ++y) {
    // Top row y goes to file row h - 1 - y, because a positive height in the header means bottom
    // row first; only src_row bytes are copied, so the padding keeps its zeros.
    std::memcpy(p + kHeaderSize + (h - 1 - y) * row, bgr.pixels.data() + y * src_row, src_row);
  }
  return file;
}

Bytes EncodeSnapshotBmp(ImageView bgr, Orientation orientation) {
  if (orientation == Orientation::kAsStored) return EncodeSnapshotBmp(bgr);
  if (bgr.channels != 3 || bgr.width < 1 || bgr.height < 1) return {};
  // The header takes the upright size, whose sides are swapped for turning orientations, while the
  // byte check below uses the stored size.
  const PixelRect up = UprightRect(bgr.width, bgr.height, orientation);
  const Bytes header = SnapshotBmpHeader(up.width, up.height);
  if (header.empty()) return {};
  if (static_cast<std::size_t>(bgr.width) * static_cast<std::size_t>(bgr.height) * 3 !=
      bgr.pixels.size())
    return {};
  const auto h = static_cast<std::size_t>(up.height);
  const std::size_t row = SnapshotBmpRowBytes(up.width);
  Bytes file(kHeaderSize + row * h);  // padding bytes stay 0
  std::memcpy(file.data(), header.data(), kHeaderSize);
  std::uint8_t* rows = file.data() + kHeaderSize;
  TurnRows(bgr, orientation,
           [&](int y) { return rows + (h - 1 - static_cast<std::size_t>(y)) * row; });
  return file;
}

Picture FlattenMask(const Picture& picture, Rgb colour) {
  Picture flat = picture;
  FlattenMaskInPlace(flat, colour);
  return flat;
}

void FlattenMaskInPlace(Picture& picture, Rgb colour) {
  // Only pixels that have both a mask entry and three colour bytes are visited, so a mask of
  // another length never reads or writes past either buffer.
  const std::size_t pixels = std::min(picture.mask.size(), picture.bgr.size() / 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    // A nonzero mask entry marks a pixel under the mask.
    if (picture.mask[i] == 0) continue;
    picture.bgr[3 * i] = colour.b;
    picture.bgr[3 * i + 1] = colour.g;
    picture.bgr[3 * i + 2] = colour.r;
  }
  picture.mask.clear();
  // Frees the mask's storage as well as emptying it.
  picture.mask.shrink_to_fit();
}

}  // namespace tavrin
