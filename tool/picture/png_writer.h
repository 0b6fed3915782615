#pragma once
// PNG files of known pixels, written by libpng into memory: for the program
// that draws the shipped overlays, the tests and the benchmarks.

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

// Its own namespace: the picture tests share one binary with other writers.
namespace tavrin::png_writer {

struct PngSpec {
  int width = 1;
  int height = 1;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int bit_depth = 8;
  bool interlaced = false;
  // Rows as the PNG stores them: packed samples, 16-bit ones big-endian.
  std::vector<std::vector<std::uint8_t>> rows;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> palette_alpha;  // tRNS of a palette picture
  bool colour_key = false;                  // tRNS of a grey or colour picture
  png_color_16 key{};
  bool background = false;  // a bKGD chunk
  png_color_16 background_colour{};
  int compression_level = -1;  // zlib's 0..9; -1 for libpng's default
};

namespace detail {

inline void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
inline void Flush(png_structp) {}

// libpng jumps back here on an error; only plain locals in this frame.
inline bool Write(const PngSpec* spec, std::vector<std::uint8_t>* out, png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, Flush);
  if (spec->compression_level >= 0) png_set_compression_level(png, spec->compression_level);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec->width),
               static_cast<png_uint_32>(spec->height), spec->bit_depth, spec->colour_type,
               spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec->palette.empty()) {
    png_set_PLTE(png, info, spec->palette.data(), static_cast<int>(spec->palette.size()));
  }
  if (!spec->palette_alpha.empty()) {
    png_set_tRNS(png, info, spec->palette_alpha.data(),
                 static_cast<int>(spec->palette_alpha.size()), nullptr);
  }
  if (spec->colour_key) png_set_tRNS(png, info, nullptr, 0, &spec->key);
  if (spec->background) png_set_bKGD(png, info, &spec->background_colour);
  png_write_info(png, info);
  if (spec->interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace detail

inline std::vector<std::uint8_t> WritePng(const PngSpec& spec) {
  std::vector<std::uint8_t> out;
  std::vector<std::vector<std::uint8_t>> rows = spec.rows;
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  if (!detail::Write(&spec, &out, pointers.data())) out.clear();
  return out;
}

// 8-bit R, G, B, A rows from the top, `width * 4` bytes each; only IHDR,
// IDAT and IEND. Empty when libpng fails.
inline std::vector<std::uint8_t> WriteRgbaPng(const std::uint8_t* rgba, int width, int height,
                                              int compression_level = -1) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.compression_level = compression_level;
  const auto stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * stride;
    spec.rows.emplace_back(row, row + stride);
  }
  return WritePng(spec);
}

}  // namespace tavrin::png_writer
