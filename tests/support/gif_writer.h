#pragma once
// A small GIF writer for building test pictures inline: a real LZW encoder,
// animations with their timing and disposal, and ways to damage what it
// writes (raw code streams, missing blocks).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Its own namespace: the picture tests share one binary, and other writers
// there have types of the same names.
namespace tavrin::test::gif_writer {

using GifBytes = std::vector<std::uint8_t>;

// Packs codes least significant bit first, widening them exactly when a
// decoder's table reaches the next power of two.
inline GifBytes PackCodes(const std::vector<std::uint32_t>& codes, int min_code_size) {
  const std::uint32_t clear = 1u << min_code_size;
  GifBytes out;
  std::uint32_t next = clear + 2;
  int width = min_code_size + 1;
  bool first = true;
  std::uint64_t acc = 0;
  int bits = 0;
  for (std::uint32_t code : codes) {
    acc |= std::uint64_t{code & ((1u << width) - 1)} << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
    if (code == clear) {
      next = clear + 2;
      width = min_code_size + 1;
      first = true;
      continue;
    }
    if (code == clear + 1) continue;
    if (!first && next < 4096) ++next;
    if (next == (1u << width) && width < 12) ++width;
    first = false;
  }
  if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

// LZW codes of `indices`: a clear code first, the end code last. With
// clear_when_full the table starts over when it is full; without, the
// encoder keeps using the full table.
inline std::vector<std::uint32_t> LzwCodes(std::span<const std::uint8_t> indices, int min_code_size,
                                           bool clear_when_full = true) {
  const std::uint32_t clear = 1u << min_code_size;
  std::vector<std::uint32_t> codes{clear};
  std::unordered_map<std::uint32_t, std::uint32_t> table;  // prefix << 8 | byte -> code
  std::uint32_t next = clear + 2;
  std::optional<std::uint32_t> w;
  for (std::uint8_t c : indices) {
    if (!w) {
      w = c;
      continue;
    }
    auto found = table.find(*w << 8 | c);
    if (found != table.end()) {
      w = found->second;
      continue;
    }
    codes.push_back(*w);
    if (next < 4096) {
      table[*w << 8 | c] = next++;
    } else if (clear_when_full) {
      codes.push_back(clear);
      table.clear();
      next = clear + 2;
    }
    w = c;
  }
  if (w) codes.push_back(*w);
  codes.push_back(clear + 1);
  return codes;
}

// Rows of an image in the order an interlaced GIF stores them.
inline std::vector<std::uint8_t> InterlaceRows(std::span<const std::uint8_t> rows, int width,
                                               int height) {
  std::vector<std::uint8_t> out;
  const int start[] = {0, 4, 2, 1};
  const int step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) {
      auto row = rows.subspan(static_cast<std::size_t>(y * width), static_cast<std::size_t>(width));
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}

struct GifImageSpec {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width * height, rows from the top
  bool interlaced = false;
  std::vector<std::uint8_t> local_palette;  // R,G,B triples; empty: none
  bool graphic_control = false;
  int delay_cs = 0;
  int disposal = 0;
  int transparent_index = -1;
  int min_code_size = -1;  // -1: from the palette size, at least 2
  bool clear_when_full = true;
  std::optional<std::vector<std::uint32_t>> codes;  // a code stream of the test's own
  std::optional<GifBytes> data;                     // or the packed bytes themselves
  bool terminate_data = true;                       // the zero sub-block after the data
};

struct GifSpec {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> global_palette;  // R,G,B triples; empty: none
  std::vector<GifImageSpec> images;
  std::vector<GifBytes> extensions_before_first;  // whole extension blocks
  bool gif87 = false;
  bool trailer = true;
};

namespace detail {

inline void Put16(GifBytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Colour-table size field: 2^(n+1) entries hold the palette, padded with black.
inline int TableBits(std::size_t entries) {
  int n = 0;
  while ((std::size_t{2} << n) < entries) ++n;
  return n;
}

inline void PutTable(GifBytes& out, const std::vector<std::uint8_t>& rgb) {
  std::size_t entries = rgb.size() / 3;
  std::size_t padded = std::size_t{2} << TableBits(entries);
  out.insert(out.end(), rgb.begin(), rgb.end());
  out.resize(out.size() + (padded - entries) * 3, 0);
}

inline void PutSubBlocks(GifBytes& out, const GifBytes& data, bool terminate) {
  for (std::size_t i = 0; i < data.size(); i += 255) {
    std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  if (terminate) out.push_back(0);
}

}  // namespace detail

inline GifBytes WriteGif(const GifSpec& spec) {
  using namespace detail;
  GifBytes out;
  std::string signature = spec.gif87 ? "GIF87a" : "GIF89a";
  out.insert(out.end(), signature.begin(), signature.end());
  Put16(out, spec.width);
  Put16(out, spec.height);
  std::uint8_t flags = 0x70;  // 8 bits of colour resolution
  if (!spec.global_palette.empty()) {
    flags |= static_cast<std::uint8_t>(0x80 | TableBits(spec.global_palette.size() / 3));
  }
  out.push_back(flags);
  out.push_back(0);  // background colour index
  out.push_back(0);  // aspect ratio
  if (!spec.global_palette.empty()) PutTable(out, spec.global_palette);
  for (const GifBytes& extension : spec.extensions_before_first) {
    out.insert(out.end(), extension.begin(), extension.end());
  }

  for (const GifImageSpec& image : spec.images) {
    if (image.graphic_control) {
      out.insert(out.end(), {0x21, 0xF9, 0x04});
      out.push_back(static_cast<std::uint8_t>(((image.disposal & 7) << 2) |
                                              (image.transparent_index >= 0 ? 1 : 0)));
      Put16(out, image.delay_cs);
      out.push_back(
          static_cast<std::uint8_t>(image.transparent_index >= 0 ? image.transparent_index : 0));
      out.push_back(0);
    }
    out.push_back(0x2C);
    Put16(out, image.left);
    Put16(out, image.top);
    Put16(out, image.width);
    Put16(out, image.height);
    std::uint8_t image_flags = image.interlaced ? 0x40 : 0;
    if (!image.local_palette.empty()) {
      image_flags |= static_cast<std::uint8_t>(0x80 | TableBits(image.local_palette.size() / 3));
    }
    out.push_back(image_flags);
    if (!image.local_palette.empty()) PutTable(out, image.local_palette);

    const auto& palette = image.local_palette.empty() ? spec.global_palette : image.local_palette;
    int min_code_size = image.min_code_size;
    if (min_code_size < 0) min_code_size = std::max(2, TableBits(palette.size() / 3) + 1);
    out.push_back(static_cast<std::uint8_t>(min_code_size));

    GifBytes data;
    if (image.data) {
      data = *image.data;
    } else if (image.codes) {
      data = PackCodes(*image.codes, min_code_size);
    } else {
      auto stored = image.interlaced ? InterlaceRows(image.indices, image.width, image.height)
                                     : image.indices;
      data = PackCodes(LzwCodes(stored, min_code_size, image.clear_when_full), min_code_size);
    }
    PutSubBlocks(out, data, image.terminate_data);
  }
  if (spec.trailer) out.push_back(0x3B);
  return out;
}

// A palette of n entries whose colours differ from each other and from
// white, black and each other channel-wise: entry i is (i, 255 - i, i ^ 0x5A).
inline std::vector<std::uint8_t> TestPalette(int n) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < n; ++i) {
    rgb.push_back(static_cast<std::uint8_t>(i));
    rgb.push_back(static_cast<std::uint8_t>(255 - i));
    rgb.push_back(static_cast<std::uint8_t>(i ^ 0x5A));
  }
  return rgb;
}

// A colour table's bytes from its colours, written as R,G,B triples.
inline std::vector<std::uint8_t> Palette(
    std::initializer_list<std::array<std::uint8_t, 3>> colours) {
  std::vector<std::uint8_t> rgb;
  for (const auto& colour : colours) rgb.insert(rgb.end(), colour.begin(), colour.end());
  return rgb;
}

// A plain screen: its sides, its global colour table and its images.
inline GifSpec Screen(int width, int height, std::vector<std::uint8_t> global_palette,
                      std::vector<GifImageSpec> images) {
  GifSpec spec;
  spec.width = width;
  spec.height = height;
  spec.global_palette = std::move(global_palette);
  spec.images = std::move(images);
  return spec;
}

// Indices that give LZW real work: runs, repeats and noise mixed, below
// `colours`, the same for the same seed.
inline std::vector<std::uint8_t> TestIndices(int width, int height, int colours,
                                             std::uint32_t seed = 1) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < out.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    std::size_t x = i % static_cast<std::size_t>(width);
    std::size_t y = i / static_cast<std::size_t>(width);
    std::uint32_t v =
        (state >> 24) % 4 == 0 ? state >> 16 : static_cast<std::uint32_t>(x / 7 + y / 5);
    out[i] = static_cast<std::uint8_t>(v % static_cast<std::uint32_t>(colours));
  }
  return out;
}

// An image of one index everywhere, with a graphic control block that gives
// its delay and disposal: one step of an animation.
inline GifImageSpec SolidImage(int left, int top, int width, int height, std::uint8_t index,
                               int disposal = 0, int delay_cs = 10) {
  GifImageSpec image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.indices.assign(static_cast<std::size_t>(width * height), index);
  image.graphic_control = true;
  image.delay_cs = delay_cs;
  image.disposal = disposal;
  return image;
}

}  // namespace tavrin::test::gif_writer
