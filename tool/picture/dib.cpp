#include "tool/picture/dib.h"

#include <algorithm>
#include <cstring>

#include "tool/picture/byte_reader.h"

namespace tavrin {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;  // the old header: 16-bit sides, no compression
constexpr std::uint32_t kInfoHeaderSize = 40;  // and every later header starts like it
constexpr std::uint32_t kCompressionNone = 0;

bool IsReadDepth(int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

void DecodeIndexedRow(const std::uint8_t* src, int bits_per_pixel, const DibPalette& palette,
                      int width, std::uint8_t* out) {
  const auto put = [&](unsigned index) {
    std::memcpy(out, &palette[index * 3], 3);
    out += 3;
  };
  const auto w = static_cast<std::size_t>(width);
  switch (bits_per_pixel) {
    case 8:
      for (std::size_t x = 0; x < w; ++x) put(src[x]);
      break;
    case 4:  // high nibble first
      for (std::size_t x = 0; x < w; ++x) put((unsigned{src[x / 2]} >> (x % 2 ? 0 : 4)) & 0x0Fu);
      break;
    case 1:  // most significant bit first
      for (std::size_t x = 0; x < w; ++x) put((unsigned{src[x / 8]} >> (7 - x % 8)) & 1u);
      break;
    default:
      break;
  }
}

}  // namespace

Decoded<DibHeader> ReadDibHeader(ByteView dib) {
  ByteReader r(dib);
  DibHeader h;
  h.header_size = r.U32();
  if (!r.ok()) return DecodeError::kTruncated;
  std::uint32_t compression = kCompressionNone;
  if (h.header_size == kCoreHeaderSize) {
    h.width = r.U16();
    h.height = r.U16();
    r.U16();  // planes: writers disagree, nothing depends on it
    h.bits_per_pixel = r.U16();
    h.palette_entry_size = 3;
  } else if (h.header_size >= kInfoHeaderSize) {
    // Versions 4 and 5 (108 and 124 bytes) only add colour masks and colour
    // space data, which an uncompressed bitmap does not use.
    h.width = r.I32();
    h.height = r.I32();
    r.U16();  // planes
    h.bits_per_pixel = r.U16();
    compression = r.U32();
    r.Skip(12);  // image size (often 0 or wrong), horizontal and vertical resolution
    h.colours_used = r.U32();
    r.U32();  // important colours
  } else {
    return DecodeError::kCorrupt;
  }
  if (!r.ok()) return DecodeError::kTruncated;
  if (compression != kCompressionNone || !IsReadDepth(h.bits_per_pixel)) {
    return DecodeError::kUnsupported;
  }
  return h;
}

Decoded<DibPalette> ReadDibPalette(ByteView dib, const DibHeader& header) {
  DibPalette palette{};                           // black past the stored table
  if (header.bits_per_pixel > 8) return palette;  // any table there is only a display hint
  const std::uint32_t full = 1u << header.bits_per_pixel;
  const std::uint32_t stored =
      header.colours_used == 0 ? full : std::min(header.colours_used, full);
  if (header.header_size > dib.size()) return DecodeError::kTruncated;
  ByteReader r(dib, header.header_size);
  const auto table = r.Bytes(std::size_t{stored} * header.palette_entry_size);
  if (!r.ok()) return DecodeError::kTruncated;
  for (std::size_t i = 0; i < stored; ++i) {
    std::memcpy(&palette[i * 3], &table[i * header.palette_entry_size], 3);
  }
  return palette;
}

std::uint64_t DibPaletteBytes(const DibHeader& header) {
  std::uint64_t entries = header.colours_used;
  if (entries == 0 && header.bits_per_pixel <= 8) entries = 1u << header.bits_per_pixel;
  return entries * header.palette_entry_size;
}

std::size_t DibStride(int bits_per_pixel, int width) {
  const auto bits = static_cast<std::size_t>(bits_per_pixel) * static_cast<std::size_t>(width);
  return (bits + 31) / 32 * 4;
}

void DecodeDibRows(ByteView rows, int bits_per_pixel, const DibPalette& palette, int width,
                   int height, bool bottom_up, std::uint8_t* bgr) {
  const std::size_t stride = DibStride(bits_per_pixel, width);
  const auto w = static_cast<std::size_t>(width);
  const std::size_t out_stride = w * 3;
  const auto h = static_cast<std::size_t>(height);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = rows.data() + (bottom_up ? h - 1 - y : y) * stride;
    std::uint8_t* out = bgr + y * out_stride;
    switch (bits_per_pixel) {
      case 24:  // stored blue, green, red: the row is already ours
        std::memcpy(out, src, out_stride);
        break;
      case 32:  // blue, green, red and an unused byte
        for (std::size_t x = 0; x < w; ++x) {
          out[3 * x] = src[4 * x];
          out[3 * x + 1] = src[4 * x + 1];
          out[3 * x + 2] = src[4 * x + 2];
        }
        break;
      default:
        DecodeIndexedRow(src, bits_per_pixel, palette, width, out);
        break;
    }
  }
}

}  // namespace tavrin
