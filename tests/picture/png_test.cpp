/*
 * Checks DecodePng by writing PNGs of known pixels with png_writer::WritePng. It compares the
 * decoded B,G,R,T raster, where T is 255 minus alpha, with one computed while the stored samples
 * were made. Make packs samples into rows at any bit depth, the kind helpers choose the colour
 * type and pixel pattern, and small modifiers add a colour key, interlacing or a background
 * colour. Further tests compare the result with libpng's simplified reader, check palette indices
 * past the palette's end, run a table of damaged headers, and cut a file at every length.
 */
#include "tool/picture/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/picture/object_picture.h"
#include "tool/picture/png_writer.h"

namespace tavrin {
namespace {

using png_writer::PngSpec;
using png_writer::WritePng;
using Raster = std::vector<std::uint8_t>;

// ---- pictures of known pixels ----------------------------------------------

// Sample values that cover 0, 255 and much in between.
std::uint8_t Red(int x, int y) { return static_cast<std::uint8_t>(x * 37 + y * 3); }
std::uint8_t Green(int x, int y) { return static_cast<std::uint8_t>(y * 53 + x); }
std::uint8_t Blue(int x, int y) { return static_cast<std::uint8_t>((x ^ y) * 11); }
// Columns 0 and 1 give alpha 0 and 255, so both fully transparent and fully opaque pixels appear
// in every picture.
std::uint8_t Alpha(int x, int y) {
  return static_cast<std::uint8_t>(x == 0 ? 0 : x == 1 ? 255 : x * y * 29);
}

// A picture of `bits_per_sample`-bit samples whose stored row bytes and
// decoded B,G,R,T pixels come from `pixel`: given x and y it appends the
// stored samples (each below 1 << bits) and gives the expected pixel.
struct Made {
  PngSpec spec;
  // Four bytes per pixel (B, G, R, T) in row order, matching the layout of the decoded frame.
  Raster expected;
};
using PixelFn =
    std::function<std::array<std::uint8_t, 4>(int x, int y, std::vector<unsigned>& samples)>;

// At 16 bits each sample is stored high byte first. Below 8 bits, samples are shifted into acc
// from the most significant end and flushed every 8 bits. Each row starts with a fresh acc, and
// any leftover bits are moved to the top of one final byte. For example, 2-bit samples a, b, c
// make (a<<4|b<<2|c) << 2.
Made Make(int width, int height, int colour_type, int bits, const PixelFn& pixel) {
  Made made;
  made.spec.width = width;
  made.spec.height = height;
  made.spec.colour_type = colour_type;
  made.spec.bit_depth = bits;
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row;
    unsigned acc = 0;
    int filled = 0;
    for (int x = 0; x < width; ++x) {
      std::vector<unsigned> samples;
      auto bgrt = pixel(x, y, samples);
      made.expected.insert(made.expected.end(), bgrt.begin(), bgrt.end());
      for (unsigned s : samples) {
        if (bits == 16) {
          row.push_back(static_cast<std::uint8_t>(s >> 8));
          row.push_back(static_cast<std::uint8_t>(s));
        } else {
          acc = acc << bits | s;
          filled += bits;
          if (filled == 8) {
            row.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            filled = 0;
          }
        }
      }
    }
    if (filled > 0) row.push_back(static_cast<std::uint8_t>(acc << (8 - filled)));
    made.spec.rows.push_back(row);
  }
  return made;
}

// Takes arguments in R,G,B order but stores them as B,G,R,T, the decoder's byte order.
std::array<std::uint8_t, 4> Bgrt(int r, int g, int b, int t) {
  return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r),
          static_cast<std::uint8_t>(t)};
}

Made Rgba8(int w, int h) {
  // T is 255 - alpha, so opaque alpha 255 becomes T 0 and alpha 0 becomes T 255.
  return Make(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, [](int x, int y, auto& s) {
    s = {Red(x, y), Green(x, y), Blue(x, y), Alpha(x, y)};
    return Bgrt(Red(x, y), Green(x, y), Blue(x, y), 255 - Alpha(x, y));
  });
}

Made Rgb8(int w, int h) {
  return Make(w, h, PNG_COLOR_TYPE_RGB, 8, [](int x, int y, auto& s) {
    s = {Red(x, y), Green(x, y), Blue(x, y)};
    return Bgrt(Red(x, y), Green(x, y), Blue(x, y), 0);
  });
}

// A palette picture of `bits` whose every entry is marked fully transparent
// in tRNS: the entries' alpha is not used, so it comes out opaque.
Made Palette(int w, int h, int bits) {
  // Index (x*7 + y*3) % entries reaches every entry. Each entry's colour is built from its index,
  // so a wrong lookup shows up as a wrong colour.
  const int entries = 1 << bits;
  Made made = Make(w, h, PNG_COLOR_TYPE_PALETTE, bits, [&](int x, int y, auto& s) {
    int i = (x * 7 + y * 3) % entries;
    s = {static_cast<unsigned>(i)};
    return Bgrt(i * 5, 255 - i, i ^ 0x33, 0);
  });
  for (int i = 0; i < entries; ++i) {
    made.spec.palette.push_back({static_cast<png_byte>(i * 5), static_cast<png_byte>(255 - i),
                                 static_cast<png_byte>(i ^ 0x33)});
  }
  // A tRNS chunk with alpha 0 for every entry. The expected T of 0 checks that the decoder ignores
  // it.
  made.spec.palette_alpha.assign(static_cast<std::size_t>(entries), 0);
  return made;
}

Made Grey(int w, int h, int bits) {
  // Samples of 8 bits or fewer are widened by v * 255 / top; for example, 2-bit v 2 gives 2 * 255
  // / 3 = 170. At 16 bits, adding x changes the low byte, and the expected grey is the high byte
  // of the final sample.
  const unsigned top = (1u << bits) - 1;
  return Make(w, h, PNG_COLOR_TYPE_GRAY, bits, [=](int x, int y, auto& s) {
    unsigned v = static_cast<unsigned>(x * 5 + y * 3) % (top + 1);
    if (bits == 16) v = v * 257 + static_cast<unsigned>(x);  // the low byte is dropped
    s = {v};
    int grey = bits == 16 ? static_cast<int>(v >> 8) : static_cast<int>(v * 255 / top);
    return Bgrt(grey, grey, grey, 0);
  });
}

// The 16-bit samples carry low bytes 0x7F and 0xFF, which the decoder must drop rather than round
// with.
Made GreyAlpha(int w, int h, int bits) {
  return Make(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, bits, [=](int x, int y, auto& s) {
    unsigned g = Green(x, y);
    unsigned a = Alpha(x, y);
    s = bits == 16 ? std::vector<unsigned>{g << 8 | 0x7F, a << 8 | 0xFF}
                   : std::vector<unsigned>{g, a};
    return Bgrt(static_cast<int>(g), static_cast<int>(g), static_cast<int>(g),
                255 - static_cast<int>(a));
  });
}

// Low bytes of 0xFF, 0, 0x80 and 0x7F would change the result if the decoder rounded instead of
// taking the high byte.
Made Rgba16(int w, int h) {
  return Make(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, [](int x, int y, auto& s) {
    s = {Red(x, y) * 256u + 0xFF, Green(x, y) * 256u, Blue(x, y) * 256u + 0x80,
         Alpha(x, y) * 256u + 0x7F};
    return Bgrt(Red(x, y), Green(x, y), Blue(x, y), 255 - Alpha(x, y));
  });
}

Made Rgb16(int w, int h) {
  return Make(w, h, PNG_COLOR_TYPE_RGB, 16, [](int x, int y, auto& s) {
    // Multiplying by 257 copies the high byte into the low byte, and multiplying by 256 leaves it
    // zero. Either way the high byte is the 8-bit colour.
    s = {Red(x, y) * 257u, Green(x, y) * 257u, Blue(x, y) * 256u};
    return Bgrt(Red(x, y), Green(x, y), Blue(x, y), 0);
  });
}

struct KindCase {
  std::string name;
  std::function<Made()> make;
};

// Keeps the parameter's bytes (pointers among them) out of the test's name.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class PngKindTest : public ::testing::TestWithParam<KindCase> {};

// DecodeObjectPicture must see one frame of the same bytes, and the single frame's delay must be
// 0.
TEST_P(PngKindTest, DecodesToBlueGreenRedAndTransparency) {
  const Made made = GetParam().make();
  const Raster bytes = WritePng(made.spec);
  ASSERT_FALSE(bytes.empty());
  auto picture = DecodePng(bytes);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->width, made.spec.width);
  EXPECT_EQ(picture->height, made.spec.height);
  auto object = DecodeObjectPicture(bytes);
  ASSERT_TRUE(object) << DecodeErrorText(object.error());
  EXPECT_EQ(object->frame_count, 1u);
  EXPECT_EQ(picture->frame.delay_ms, 0);
  EXPECT_EQ(picture->frame.bgrt, made.expected);
}

// The key equals pixel (0,0)'s colour, yet Rgb8's expected T of 0 is kept, so the matching pixel
// must still come out opaque.
Made WithColourKey(Made made) {
  made.spec.colour_key = true;
  made.spec.key = {0, static_cast<png_uint_16>(Red(0, 0)), static_cast<png_uint_16>(Green(0, 0)),
                   static_cast<png_uint_16>(Blue(0, 0)), 0};
  return made;
}

Made Interlaced(Made made) {
  made.spec.interlaced = true;
  return made;
}

Made WithBackground(Made made) {
  made.spec.background = true;
  // Unlike Rgba8's expected pixels, the bKGD colour set here is never blended in.
  made.spec.background_colour = {0, 10, 200, 30, 0};
  return made;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngKindTest,
    ::testing::Values(
        // The kinds the overlays and the canvas rely on.
        KindCase{"rgba8", [] { return Rgba8(9, 7); }}, KindCase{"rgb8", [] { return Rgb8(9, 7); }},
        KindCase{"rgb8_colour_key_not_used", [] { return WithColourKey(Rgb8(5, 3)); }},
        KindCase{"palette1_alpha_not_used", [] { return Palette(11, 3, 1); }},
        KindCase{"palette4_alpha_not_used", [] { return Palette(11, 3, 4); }},
        KindCase{"palette8_alpha_not_used", [] { return Palette(11, 3, 8); }},
        KindCase{"grey1", [] { return Grey(13, 2, 1); }},
        KindCase{"grey4", [] { return Grey(13, 2, 4); }},
        KindCase{"grey8", [] { return Grey(13, 2, 8); }},
        KindCase{"grey8_colour_key_not_used",
                 [] {
                   Made m = Grey(4, 2, 8);
                   m.spec.colour_key = true;
                   // Grey stores 0 at pixel (0,0), so the key matches that pixel, while the
                   // expected raster still says opaque.
                   m.spec.key.gray = 0;
                   return m;
                 }},
        KindCase{"rgba8_interlaced", [] { return Interlaced(Rgba8(13, 11)); }},
        // Kinds left to us: 2-bit palette and grey widened, 16 bits cut to
        // their high byte, grey with alpha honoured, bKGD not composed.
        KindCase{"palette2", [] { return Palette(11, 3, 2); }},
        KindCase{"grey2", [] { return Grey(13, 2, 2); }},
        KindCase{"grey16", [] { return Grey(7, 3, 16); }},
        KindCase{"grey_alpha8", [] { return GreyAlpha(7, 3, 8); }},
        KindCase{"grey_alpha16", [] { return GreyAlpha(7, 3, 16); }},
        KindCase{"rgba16", [] { return Rgba16(7, 3); }},
        KindCase{"rgb16", [] { return Rgb16(7, 3); }},
        KindCase{"rgba8_background_ignored", [] { return WithBackground(Rgba8(6, 4)); }},
        KindCase{"palette2_interlaced", [] { return Interlaced(Palette(17, 9, 2)); }}),
    [](const ::testing::TestParamInfo<KindCase>& row) { return row.param.name; });

// libpng gives BGRA. Flipping each fourth byte to 255 - alpha turns it into the decoder's B,G,R,T
// layout.
TEST(PngTest, MatchesLibpngsSimplifiedReader) {
  for (const Made& made : {Rgba8(31, 17), Interlaced(Rgba8(31, 17)), Rgb8(8, 8)}) {
    const Raster bytes = WritePng(made.spec);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_BGRA;
    Raster reference(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr));
    for (std::size_t i = 3; i < reference.size(); i += 4)
      reference[i] = static_cast<std::uint8_t>(255 - reference[i]);

    auto picture = DecodePng(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame.bgrt, reference);
  }
}

// With the palette cut to two entries and tRNS cleared, indices 2 and 3 have no colour and must
// decode to black with T 0. Four 2-bit indices fill the row's single byte, and pixel p sits at
// bits 6 - 2p; x 1 and 2 hold indices 3 and 2.
TEST(PngTest, PaletteIndexBeyondThePaletteIsBlack) {
  Made made = Palette(4, 1, 2);
  made.spec.palette.resize(2);  // indices 2 and 3 have no entry
  made.spec.palette_alpha.clear();
  for (std::size_t p = 0; p < 4; ++p) {
    unsigned index = made.spec.rows[0][0] >> (6 - 2 * p) & 3;
    if (index >= 2) std::fill_n(made.expected.begin() + static_cast<std::ptrdiff_t>(p * 4), 3, 0);
  }
  auto picture = DecodePng(WritePng(made.spec));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame.bgrt, made.expected);
}

// ---- damaged and hostile files -----------------------------------------------

// Rewrites IHDR's size and its CRC, so libpng reads the new size as valid.
Raster WithSize(Raster bytes, std::uint32_t width, std::uint32_t height) {
  // Writes v big-endian, as PNG stores its integers.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  // IHDR's data runs from offset 16 (width, then height at 20) for 13 bytes, and its CRC at 29
  // covers the chunk type at 12 plus that data, 17 bytes.
  put(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
  return bytes;
}

// Width 16385 and 16384 x 16384 are too large, but 16384 x 4096 passes the size check and fails
// only on its small body. Flipping byte 19 changes the width without updating the CRC. Byte 24 is
// the bit depth, and WithSize then fixes the CRC so only the depth is wrong. Seven bytes cannot
// hold the 8-byte signature, while the signature alone is truncated.
TEST(PngTest, HostileTable) {
  const Raster good = WritePng(Rgba8(9, 7).spec);
  auto flip = [](Raster b, std::size_t at) {
    b[at] ^= 0x40;
    return b;
  };
  struct Row {
    const char* name;
    Raster bytes;
    DecodeError error;
  };
  const Row rows[] = {
      {"width 0", WithSize(good, 0, 7), DecodeError::kCorrupt},
      {"width 16385", WithSize(good, 16385, 7), DecodeError::kTooLarge},
      {"16384 x 16384", WithSize(good, 16384, 16384), DecodeError::kTooLarge},
      {"16384 x 4096 on a tiny body", WithSize(good, 16384, 4096), DecodeError::kTruncated},
      {"larger than its data", WithSize(good, 9, 900), DecodeError::kCorrupt},
      {"IHDR damaged", flip(good, 19), DecodeError::kCorrupt},
      {"image data damaged", flip(good, good.size() - 20), DecodeError::kCorrupt},
      {"bit depth 3",
       [&] {
         Raster b = good;
         b[24] = 3;
         return WithSize(b, 9, 7);
       }(),
       DecodeError::kCorrupt},
      {"signature alone", Raster(good.begin(), good.begin() + 8), DecodeError::kTruncated},
      {"seven bytes", Raster(good.begin(), good.begin() + 7), DecodeError::kTooShort},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecodePng(row.bytes).error(), row.error) << row.name;
  }
}

// A PNG cut at every length gives nothing, or, once all its image data is
// there, the whole picture (the chunks after the image data are not read).
TEST(PngTest, CutAtEveryLength) {
  // A cut may succeed only after the last image data, so any picture returned must be complete and
  // exact.
  for (const Made& made : {Rgba8(9, 7), Interlaced(Palette(10, 10, 4))}) {
    const Raster bytes = WritePng(made.spec);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      auto picture =
          DecodePng(Raster(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
      if (picture) {
        EXPECT_EQ(picture->frame.bgrt, made.expected) << n;
      }
    }
  }
}

}  // namespace
}  // namespace tavrin
