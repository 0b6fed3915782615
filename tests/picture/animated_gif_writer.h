#pragma once
// A small GIF writer for the picture box tests: a global colour table, and
// per image its place, delay, disposal, transparent index and indices.
//
// The LZW data uses a minimum code size of 8 and sends only literal codes,
// with a clear code every 250 of them, so the code width stays at 9 bits and
// any correct decoder reads it back.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/picture.h"

namespace tavrin::testing {

struct GifFrameSpec {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay_cs = 10;
  int disposal = 0;
  int transparent = -1;                 // -1: no transparent index
  std::vector<std::uint8_t> indices;    // width * height, rows from the top
  int min_code_size = 8;                // other values make damaged data
};

struct GifSpec {
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette_rgb;  // 1 .. 256 entries
  std::vector<GifFrameSpec> frames;
};

inline void GifAppendU16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline Bytes GifLzwLiterals(const std::vector<std::uint8_t>& indices) {
  constexpr unsigned kClear = 256;
  constexpr unsigned kEnd = 257;
  Bytes packed;
  std::uint32_t bits = 0;
  int bit_count = 0;
  auto put = [&](unsigned code) {
    bits |= code << bit_count;
    bit_count += 9;
    while (bit_count >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      bit_count -= 8;
    }
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % 250 == 0) put(kClear);
    put(indices[i]);
  }
  put(kEnd);
  if (bit_count > 0) packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  return packed;
}

inline Bytes GifFileBytes(const GifSpec& spec) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  GifAppendU16(b, spec.width);
  GifAppendU16(b, spec.height);
  int table_bits = 1;  // a table holds 2^table_bits entries
  while ((std::size_t{1} << table_bits) < spec.palette_rgb.size()) ++table_bits;
  b.push_back(static_cast<std::uint8_t>(0x80 | (table_bits - 1)));
  b.push_back(0);  // background colour index
  b.push_back(0);  // aspect ratio
  for (std::size_t i = 0; i < (std::size_t{1} << table_bits); ++i) {
    const auto c = i < spec.palette_rgb.size() ? spec.palette_rgb[i] : std::array<std::uint8_t, 3>{};
    b.insert(b.end(), c.begin(), c.end());
  }
  for (const GifFrameSpec& f : spec.frames) {
    // Graphic control extension.
    b.insert(b.end(), {0x21, 0xF9, 0x04});
    b.push_back(static_cast<std::uint8_t>((f.disposal & 7) << 2 | (f.transparent >= 0 ? 1 : 0)));
    GifAppendU16(b, f.delay_cs);
    b.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
    b.push_back(0);
    // Image descriptor, no local table, not interlaced.
    b.push_back(0x2C);
    GifAppendU16(b, f.left);
    GifAppendU16(b, f.top);
    GifAppendU16(b, f.width);
    GifAppendU16(b, f.height);
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(f.min_code_size));
    const Bytes data = GifLzwLiterals(f.indices);
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - at);
      b.push_back(static_cast<std::uint8_t>(n));
      b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    b.push_back(0);  // block terminator
  }
  b.push_back(0x3B);
  return b;
}

// A frame of one index everywhere.
inline GifFrameSpec SolidGifFrame(int left, int top, int width, int height, std::uint8_t index,
                                  int disposal = 0, int delay_cs = 10) {
  GifFrameSpec f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.disposal = disposal;
  f.delay_cs = delay_cs;
  f.indices.assign(static_cast<std::size_t>(width * height), index);
  return f;
}

}  // namespace tavrin::testing
