#pragma once
// The device-independent bitmap: info header, colour table and pixel rows.
// A BMP file holds one after its file header and every bitmap entry of an
// icon or cursor holds one, so bmp.cpp and icon.cpp share these readers.
// Internal to the picture library: callers include bmp.h or icon.h.

#include <array>
#include <cstddef>
#include <cstdint>

#include "tool/picture/picture.h"

namespace tavrin {

// The fields of a bitmap info header that decoding needs.
struct DibHeader {
  std::uint32_t header_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative means top row first
  int bits_per_pixel = 0;   // 1, 4, 8, 24 or 32
  std::uint32_t colours_used = 0;
  std::size_t palette_entry_size = 4;  // 3 in the old 12-byte header
};

// Reads the info header at the start of `dib`. Refuses compression and
// depths other than 1, 4, 8, 24 and 32; sizes are left to the caller, who
// knows what the height means (icons store twice their height).
Decoded<DibHeader> ReadDibHeader(ByteView dib);

// 256 colours, three bytes each (blue, green, red).
using DibPalette = std::array<std::uint8_t, 256 * 3>;

// The colour table that follows the header in `dib`. An index past the
// stored table reads as black: such files exist, and black is what the
// zero-filled rest of a table would give.
Decoded<DibPalette> ReadDibPalette(ByteView dib, const DibHeader& header);

// Bytes the stored colour table takes after the header (an icon's rows
// follow it directly). Up to 2^32 entries of 4 bytes: no overflow in 64 bits.
std::uint64_t DibPaletteBytes(const DibHeader& header);

// Bytes in one stored row: bits_per_pixel * width rounded up to 4 bytes.
// Only for widths within limits::kMaxSide, where nothing can overflow.
std::size_t DibStride(int bits_per_pixel, int width);

// Turns `height` stored rows (`rows` holds at least stride * height bytes)
// into 24-bit pixels, top row first, at `bgr` (width * height * 3 bytes).
void DecodeDibRows(ByteView rows, int bits_per_pixel, const DibPalette& palette, int width,
                   int height, bool bottom_up, std::uint8_t* bgr);

}  // namespace tavrin
