#pragma once
// Pictures for the canvas tests, built from pixels the test knows.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/canvas/cartoon_box.h"
#include "tool/picture/picture.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}
}  // namespace tavrin

namespace tavrin::test {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A 24-bit BMP whose pixel (x, y) is colour(x, y).
inline Bytes Bmp(int w, int h, const std::function<Rgb(int, int)>& colour) {
  std::vector<std::uint8_t> bgr;
  bgr.reserve(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      bgr.insert(bgr.end(), {c.b, c.g, c.r});
    }
  }
  return EncodeSnapshotBmp({bgr, w, h});
}

inline Bytes SolidBmp(int w, int h, Rgb c) {
  return Bmp(w, h, [c](int, int) { return c; });
}

// Every pixel different from its neighbours, so that a shifted, scaled or
// cut copy shows.
inline Rgb PatternColour(int x, int y) {
  return {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5 + 3),
          static_cast<std::uint8_t>(x * 3 + y * 11)};
}
inline Bytes PatternBmp(int w, int h) { return Bmp(w, h, PatternColour); }

// An 8-bit RGBA PNG (colour type 6) whose pixel (x, y) is colour(x, y).
inline Bytes RgbaPng(int w, int h, const std::function<Rgba(int, int)>& colour) {
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < w; ++x) {
      const Rgba c = colour(x, y);
      raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packed_size);
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);

  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&png](const char* type, const Bytes& data) {
    auto u32 = [&png](std::uint32_t v) {
      png.insert(png.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    };
    u32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    u32(static_cast<std::uint32_t>(
        crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
  };
  const auto uw = static_cast<std::uint32_t>(w);
  const auto uh = static_cast<std::uint32_t>(h);
  chunk("IHDR", {static_cast<std::uint8_t>(uw >> 24), static_cast<std::uint8_t>(uw >> 16),
                 static_cast<std::uint8_t>(uw >> 8), static_cast<std::uint8_t>(uw),
                 static_cast<std::uint8_t>(uh >> 24), static_cast<std::uint8_t>(uh >> 16),
                 static_cast<std::uint8_t>(uh >> 8), static_cast<std::uint8_t>(uh), 8, 6, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

inline Bytes SolidPng(int w, int h, Rgba c) {
  return RgbaPng(w, h, [c](int, int) { return c; });
}

// Pixel (x, y) of a composed w-wide image (blue, green, red).
inline Rgb At(const std::vector<std::uint8_t>& image, int w, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(y * w + x) * 3;
  return {image[i + 2], image[i + 1], image[i]};
}

}  // namespace tavrin::test
