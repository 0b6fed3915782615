#include "tool/picture/bmp.h"

#include "common/checked_math.h"
#include "tool/picture/byte_reader.h"
#include "tool/picture/dib.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

constexpr std::size_t kFileHeaderSize = 14;  // "BM", file size, 2 reserved, pixel offset

// The file header and the info header, with the sides checked against the
// limits: everything DecodeBmp knows before it looks at a pixel.
struct BmpHeaders {
  std::uint32_t pixel_offset = 0;
  DibHeader dib;
  int width = 0;
  int height = 0;
  bool bottom_up = false;
};

Decoded<BmpHeaders> ReadBmpHeaders(ByteView bytes) {
  if (!SniffBmp(bytes)) return DecodeError::kUnknownFormat;
  ByteReader r(bytes, 2);
  r.U32();  // file size: often wrong, the pixel offset and the sides say more
  r.U32();  // two reserved words
  BmpHeaders headers;
  headers.pixel_offset = r.U32();
  if (!r.ok()) return DecodeError::kTruncated;

  auto dib = ReadDibHeader(bytes.subspan(kFileHeaderSize));
  if (!dib) return dib.error();
  headers.dib = *dib;
  headers.bottom_up = dib->height > 0;
  const std::int64_t width = dib->width;
  const std::int64_t height = headers.bottom_up ? dib->height : -dib->height;
  if (width <= 0 || height <= 0) return DecodeError::kCorrupt;
  if (!limits::SizeWithinLimits(static_cast<std::uint64_t>(width),
                                static_cast<std::uint64_t>(height))) {
    return DecodeError::kTooLarge;
  }
  headers.width = static_cast<int>(width);
  headers.height = static_cast<int>(height);
  return headers;
}

}  // namespace

bool SniffBmp(ByteView bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

Decoded<PictureSize> ProbeBmp(ByteView bytes) {
  auto headers = ReadBmpHeaders(bytes);
  if (!headers) return headers.error();
  return PictureSize{PictureFormat::kBmp, headers->width, headers->height};
}

Decoded<Picture> DecodeBmp(ByteView bytes) {
  auto headers = ReadBmpHeaders(bytes);
  if (!headers) return headers.error();
  const ByteView dib = bytes.subspan(kFileHeaderSize);
  const DibHeader* header = &headers->dib;
  const std::uint32_t pixel_offset = headers->pixel_offset;
  const bool bottom_up = headers->bottom_up;
  const int width = headers->width;
  const int height = headers->height;
  auto palette = ReadDibPalette(dib, *header);
  if (!palette) return palette.error();

  // Rows start at the stored offset, which must lie past the headers.
  if (pixel_offset < kFileHeaderSize + header->header_size) return DecodeError::kCorrupt;
  const int w = width;
  const int h = height;
  const std::size_t rows_size = DibStride(header->bits_per_pixel, w) * static_cast<std::size_t>(h);
  const auto rows_end = CheckedAdd(pixel_offset, rows_size);
  if (!rows_end || *rows_end > bytes.size()) return DecodeError::kTruncated;

  Picture picture;
  picture.format = PictureFormat::kBmp;
  picture.width = w;
  picture.height = h;
  picture.bgr.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  DecodeDibRows(bytes.subspan(pixel_offset, rows_size), header->bits_per_pixel, *palette, w, h,
                bottom_up, picture.bgr.data());
  return picture;
}

}  // namespace tavrin
