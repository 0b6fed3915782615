/*
 * Tests BoxPicture, which decodes picture bytes and draws them into a 100 x 100 raster of three
 * bytes per pixel, over a background colour, by averaging or by nearest pixel. Small helpers build
 * BMPs, icons, JPEGs and GIFs in memory. Shown renders through BoxImage and checks the raster's
 * size, and PixelAt reads one pixel back in its stored blue-green-red order. The tests cover
 * squeezing, enlarging and unscaled display, undecodable input showing only the background, masked
 * icons, and JPEGs matching Stretch of their full decode. They also cover GIF stills, animations
 * advanced through player(), redrawing over a used raster, and QuickToDecode's judgement of
 * declared sizes.
 */
#include "tool/picture/box_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/gif_writer.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

using test::Bgr;
using test::Dib;
using test::gif_writer::GifImageSpec;
using test::gif_writer::Palette;
using test::gif_writer::Screen;
using test::gif_writer::SolidImage;
using test::gif_writer::WriteGif;

// No colour the test pictures use matches this background, so a pixel showing it cannot be
// mistaken for picture content; no Tone has an even red such as 10.
constexpr std::uint8_t kBackR = 10, kBackG = 120, kBackB = 230;

// The size check is an EXPECT rather than an ASSERT, so a test still gets the vector back and
// reports its own comparison as well.
std::vector<std::uint8_t> Shown(const BoxPicture& box, Resampling mode = Resampling::kAverage) {
  std::vector<std::uint8_t> image = box.BoxImage(Rgb{kBackR, kBackG, kBackB}, mode);
  EXPECT_EQ(image.size(), 100u * 100u * 3u);
  return image;
}

// Rows are 100 pixels of 3 bytes each, so pixel (2, 1) starts at byte (1 * 100 + 2) * 3 = 306; the
// bytes come back in stored order, blue first.
Bgr PixelAt(const std::vector<std::uint8_t>& image, int x, int y) {
  const auto i = static_cast<std::size_t>(y * 100 + x) * 3;
  return {image[i], image[i + 1], image[i + 2]};
}

// The raster stores blue first, so the background reads back as (B, G, R).
constexpr Bgr kBackground{kBackB, kBackG, kBackR};

// A 24-bit BMP whose pixel (x, y) has the colour colour(x, y), 0xRRGGBB.
template <class Colour>
Bytes Bmp24(int width, int height, Colour colour) {
  // The tests compare box rows directly against y, so pixels are listed with y = 0 as the top row,
  // left to right.
  Dib d;
  d.width = width;
  d.height = height;
  d.bpp = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) d.pixels.push_back(colour(x, y));
  }
  return test::BmpFile(d);
}

// The low byte is blue, so 0xFF0000 (red) becomes Bgr{0, 0, 255}.
Bgr Unpack(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb >> 16)};
}

// A colour for each small number, all different.
std::uint32_t Tone(int n) {
  // Red is 2n + 1, green 255 - 2n and blue 37n mod 256, so n = 3 gives 0x07F96F. For n from 0 to
  // 127 each channel fits in a byte and red alone tells the tones apart.
  return static_cast<std::uint32_t>(n * 2 + 1) << 16 |
         static_cast<std::uint32_t>(255 - n * 2) << 8 | static_cast<std::uint32_t>((n * 37) % 256);
}

// Box column x averages source columns 2x and 2x + 1, which share one tone, so the average is
// exact. The height stays at 100, and rows 0, 57 and 99 sample the top, middle and bottom.
TEST(BoxPicture, AWidePictureIsSqueezedAndNothingIsCutOff) {
  // 200 x 100, every pair of columns one tone: averaging two equal pixels
  // gives that tone, so box column x must show tone x, the last one included.
  const BoxPicture box(Bmp24(200, 100, [](int x, int) { return Tone(x / 2); }));
  // A BMP decodes to a single still, not an animation or a masked picture.
  ASSERT_EQ(box.kind(), BoxPicture::Kind::kStill);
  const auto image = Shown(box);
  for (int x = 0; x < 100; ++x) {
    for (int y : {0, 57, 99}) ASSERT_EQ(PixelAt(image, x, y), Unpack(Tone(x))) << x << "," << y;
  }
}

// Odd columns carry tone x / 2, and even ones carry Tone(127), which no box column expects, so any
// averaging would show up. Box column 5 has its centre at source (5 + 0.5) * 2 = 11, which holds
// Tone(5).
TEST(BoxPicture, NearestResamplingDropsPixels) {
  // Box column x takes the source column under its centre, 2x + 1.
  const BoxPicture box(Bmp24(200, 100, [](int x, int) { return Tone(x % 2 == 1 ? x / 2 : 127); }));
  const auto image = Shown(box, Resampling::kNearest);
  for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(image, x, 50), Unpack(Tone(x))) << x;
}

// Each source pixel covers a 2 x 2 block of the box, so box (3, 5) shows source (1, 2), which is
// Tone(3); no box pixel straddles a source edge, so both modes must agree.
TEST(BoxPicture, ASmallPictureIsEnlargedToFillTheBox) {
  const BoxPicture box(Bmp24(50, 50, [](int x, int y) { return Tone((x + y) % 100); }));
  for (Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
    const auto image = Shown(box, mode);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(PixelAt(image, x, y), Unpack(Tone((x / 2 + y / 2) % 100))) << x << "," << y;
      }
    }
  }
}

// At exactly 100 x 100 there is no resampling, so both modes must reproduce the decoded BGR byte
// for byte.
TEST(BoxPicture, AHundredByHundredPictureIsShownPixelForPixel) {
  Dib d;
  d.width = 100;
  d.height = 100;
  d.bpp = 24;
  d.pixels = test::PatternPixels(100, 100, 24);
  const Bytes bmp = test::BmpFile(d);
  const BoxPicture box(bmp);
  for (Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
    EXPECT_EQ(Shown(box, mode), test::ExpectedBgr(d));
  }
  // The box keeps the file's bytes unchanged alongside the decoded picture.
  EXPECT_EQ(box.bytes(), bmp);
}

TEST(BoxPicture, WithoutADecodablePictureOnlyTheBackgroundShows) {
  // A real PNG signature and IHDR start still gives kNone, like the garbage rows.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"five bytes", {'B', 'M', 1, 2, 3}},
      {"PNG", png},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'b', 'o', 'x'}},
      {"JPEG cut short", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}},
      {"GIF without images", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
  };
  // A default-constructed BoxPicture gives the reference output for "no picture".
  const std::vector<std::uint8_t> background =
      BoxPicture().BoxImage(Rgb{kBackR, kBackG, kBackB}, Resampling::kAverage);
  for (const auto& [name, bytes] : cases) {
    const BoxPicture box(bytes);
    EXPECT_EQ(box.kind(), BoxPicture::Kind::kNone) << name;
    EXPECT_NE(box.error(), DecodeError::kNone) << name;
    EXPECT_EQ(box.bytes(), bytes) << name << ": the bytes stay as they were given";
    ASSERT_EQ(Shown(box), background) << name;
  }
  // This checks that the reference really is the background in every pixel, so the per-case
  // comparisons cannot pass against some other fill.
  for (std::size_t i = 0; i < background.size(); i += 3) {
    ASSERT_EQ((Bgr{background[i], background[i + 1], background[i + 2]}), kBackground);
  }
}

// A 32 x 32 icon whose left half is clear (mask 1) and right half red.
Bytes HalfClearIcon(std::uint16_t type) {
  Dib d;
  d.width = 32;
  d.height = 32;
  d.bpp = 24;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The left half is black under mask 1, so if the mask were ignored it would show black
      // instead of the background.
      d.pixels.push_back(x < 16 ? 0x000000 : 0xFF0000);
      d.and_mask.push_back(x < 16 ? 1 : 0);
    }
  }
  return test::IconFile(type, {{32, 32, 0, test::IconDib(d)}});
}

TEST(BoxPicture, IconsAndCursorsAreDrawnThroughTheirMask) {
  // Type 1 decodes as an icon and type 2 as a cursor, and both must honour the AND mask.
  for (const std::uint16_t type : {std::uint16_t{1}, std::uint16_t{2}}) {
    const BoxPicture box(HalfClearIcon(type));
    ASSERT_EQ(box.kind(), BoxPicture::Kind::kMasked) << type;
    for (Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
      // 16 of 32 columns are exactly 50 of 100: no box pixel straddles the edge.
      const auto image = Shown(box, mode);
      for (int y : {0, 50, 99}) {
        for (int x = 0; x < 100; ++x) {
          // Clear pixels show the box background rather than the black stored under them, and
          // 0xFF0000 reads back as Bgr{0, 0, 255}.
          ASSERT_EQ(PixelAt(image, x, y), (x < 50 ? kBackground : Bgr{0, 0, 255}))
              << "type " << type << " at " << x << "," << y;
        }
      }
    }
  }
}

// A photo-like RGB JPEG (smooth shading with some fine texture) of the
// given size, colour sampling and progression.
Bytes PhotoJpeg(const test::JpegSpec& shape) {
  const int width = shape.width;
  const int height = shape.height;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[static_cast<std::size_t>(y * width + x) * 3];
      // The product of sin and cos stays within [-1, 1], so red stays within 28..228 and never
      // wraps when cast.
      p[0] = static_cast<std::uint8_t>(128 + 100 * std::sin(x / 37.0) * std::cos(y / 23.0));
      // Green ramps from 0 at the left edge toward 255 at the right edge.
      p[1] = static_cast<std::uint8_t>(x * 255 / width);
      // Blue is a vertical ramp with a ripple of period about 31 pixels; it ranges over roughly
      // 30..239, within a byte.
      p[2] = static_cast<std::uint8_t>(y * 150 / height + 30 * std::sin((x + y) / 5.0) + 60);
    }
  }
  return test::EncodeJpeg(shape, rgb);
}

// The box shows a JPEG exactly as it shows the JPEG's decoded picture, at
// every size (shrunk by whole and by odd factors, enlarged, unscaled), with
// every colour sampling, baseline and progressive, averaging and nearest
// pixel alike: the rows are folded in as they are decoded, never a reduced
// decode.
TEST(BoxPicture, AJpegShowsExactlyItsDecodedPictureTable) {
  struct Size {
    int width, height;
  };
  // These sizes shrink by 1.5, by 4 and 3, and by uneven factors per axis, enlarge (9 x 5), leave
  // one picture unscaled, and mix widths that are not multiples of any block size.
  const Size sizes[] = {{150, 150}, {400, 300}, {801, 67}, {37, 250}, {100, 100}, {9, 5}};
  struct Sampling {
    const char* name;
    int h, v;
  };
  // h and v are the luma sampling factors: 1 x 1 keeps full colour resolution, 2 x 1 halves it
  // across, and 2 x 2 halves it both ways.
  const Sampling samplings[] = {{"4:4:4", 1, 1}, {"4:2:2", 2, 1}, {"4:2:0", 2, 2}};
  for (const Size& size : sizes) {
    for (const Sampling& sampling : samplings) {
      for (const bool progressive : {false, true}) {
        const test::JpegSpec shape{.width = size.width,
                                   .height = size.height,
                                   .progressive = progressive,
                                   .quality = 85,
                                   .luma_h = sampling.h,
                                   .luma_v = sampling.v};
        const Bytes jpeg = PhotoJpeg(shape);
        // The reference is the whole decode stretched with the same mode, so the box must match it
        // exactly.
        const Decoded<Picture> full = DecodeJpeg(jpeg);
        ASSERT_TRUE(full);
        const BoxPicture box(jpeg);
        ASSERT_EQ(box.kind(), BoxPicture::Kind::kStill);
        for (const Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
          EXPECT_EQ(Shown(box, mode), Stretch(full->view(), 100, 100, mode))
              << size.width << " x " << size.height << ", " << sampling.name
              << (progressive ? ", progressive" : ", baseline")
              << (mode == Resampling::kAverage ? ", averaging" : ", nearest pixel");
        }
      }
    }
  }
}

// A JPEG whose data is damaged below its first rows shows nothing, as it
// decodes to nothing, though the box had begun folding its rows in.
TEST(BoxPicture, AJpegDamagedFurtherDownShowsOnlyTheBackground) {
  const Bytes jpeg = PhotoJpeg({.width = 300, .height = 200});
  // Keeping half the file preserves the headers and the first rows but cuts the scan data partway.
  const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
  const BoxPicture box(cut);
  EXPECT_EQ(box.kind(), BoxPicture::Kind::kNone);
  // The cut surfaces as kTruncated, and the rows already folded in are discarded rather than
  // shown.
  EXPECT_EQ(box.error(), DecodeError::kTruncated);
  EXPECT_EQ(Shown(box), BoxPicture().BoxImage(Rgb{kBackR, kBackG, kBackB}, Resampling::kAverage));
}

// A 2 x 1 screen: red, then blue over its right half.
Bytes RedThenBlueGif() {
  // The first image fills the 2 x 1 screen with index 0 (red), and the second puts index 1 (blue)
  // at (1, 0) only.
  return WriteGif(Screen(2, 1, Palette({{255, 0, 0}, {0, 0, 255}}),
                         {SolidImage(0, 0, 2, 1, 0), SolidImage(1, 0, 1, 1, 1)}));
}

TEST(BoxPicture, AGifOfOneImageIsAStillOnWhite) {
  // The image covers the middle of a 4 x 4 screen; its transparent pixel
  // and the uncovered border show the white the composition starts with,
  // not the box's background.
  GifImageSpec frame = SolidImage(1, 1, 2, 2, 0);
  // With index 1 transparent, the top-left and bottom-right pixels are red, and the other two let
  // the white composition through.
  frame.indices = {0, 1, 1, 0};
  frame.transparent_index = 1;
  const BoxPicture box(WriteGif(Screen(4, 4, Palette({{255, 0, 0}, {0, 255, 0}}), {frame})));
  ASSERT_EQ(box.kind(), BoxPicture::Kind::kStill);
  // Each screen pixel becomes 25 box pixels, so (10, 10) is border, (30, 30) is screen (1, 1) in
  // red, (60, 30) and (30, 60) are transparent, and (60, 60) is red; nearest pixel avoids blending
  // at those edges.
  const auto image = Shown(box, Resampling::kNearest);
  const Bgr white{255, 255, 255}, red{0, 0, 255};
  EXPECT_EQ(PixelAt(image, 10, 10), white);
  EXPECT_EQ(PixelAt(image, 30, 30), red);
  EXPECT_EQ(PixelAt(image, 60, 30), white);
  EXPECT_EQ(PixelAt(image, 30, 60), white);
  EXPECT_EQ(PixelAt(image, 60, 60), red);
}

TEST(BoxPicture, AnAnimatedGifShowsItsCurrentComposition) {
  // The box is not const because Step advances the player it owns.
  BoxPicture box(RedThenBlueGif());
  ASSERT_EQ(box.kind(), BoxPicture::Kind::kAnimation);
  ASSERT_NE(box.player(), nullptr);
  const Bgr red{0, 0, 255}, blue{255, 0, 0};
  // Before any Step, only the first image is composed, so even the right edge is red.
  EXPECT_EQ(PixelAt(Shown(box), 99, 0), red);
  // After one Step, the second image paints screen pixel (1, 0) blue, which is box columns 50 to
  // 99.
  ASSERT_TRUE(box.player()->Step());
  const auto image = Shown(box);
  EXPECT_EQ(PixelAt(image, 0, 99), red);
  EXPECT_EQ(PixelAt(image, 49, 50), red);
  EXPECT_EQ(PixelAt(image, 50, 50), blue);
  EXPECT_EQ(PixelAt(image, 99, 0), blue);
}

TEST(BoxPicture, DrawingIntoAUsedRasterLeavesNothingOfItsFormerImage) {
  BoxPicture animation(RedThenBlueGif());
  const BoxPicture still(Bmp24(3, 2, [](int x, int y) { return Tone(x + 3 * y); }));
  const BoxPicture none;
  ASSERT_EQ(animation.kind(), BoxPicture::Kind::kAnimation);
  ASSERT_EQ(still.kind(), BoxPicture::Kind::kStill);

  // The fill 0x5C shows up if any byte is left undrawn.
  std::vector<std::uint8_t> raster(100u * 100u * 3u, 0x5C);
  auto draw_and_compare = [&raster](const BoxPicture& box, const char* name) {
    // DrawBoxImage writes into the given raster in place; matching Shown after every call, with
    // each draw over the last one's output, proves that every byte is rewritten.
    box.DrawBoxImage(Rgb{kBackR, kBackG, kBackB}, Resampling::kAverage, raster);
    EXPECT_EQ(raster, Shown(box)) << name;
  };
  draw_and_compare(animation, "first image");
  ASSERT_TRUE(animation.player()->Step());
  draw_and_compare(animation, "second image");
  draw_and_compare(still, "still");
  draw_and_compare(none, "no picture");

  // A raster of the wrong size, 100 x 99, is left untouched.
  std::vector<std::uint8_t> wrong(100u * 99u * 3u, 0x5C);
  still.DrawBoxImage(Rgb{kBackR, kBackG, kBackB}, Resampling::kAverage, wrong);
  EXPECT_EQ(wrong, std::vector<std::uint8_t>(100u * 99u * 3u, 0x5C));
}

// These marker bytes locate the baseline frame header in the encoded JPEG.
constexpr std::array<std::uint8_t, 2> kSof0 = {0xFF, 0xC0};

TEST(BoxPicture, QuickToDecodeReadsOnlyTheDeclaredSizeTable) {
  auto gif = [](int screen_w, int screen_h, int image_w, int image_h) {
    return WriteGif(Screen(screen_w, screen_h, Palette({{0, 0, 0}, {255, 255, 255}}),
                           {SolidImage(0, 0, image_w, image_h, 1)}));
  };
  // The file is taken by value and overwritten at the given offset, so a header can declare
  // another size while the data stays as encoded.
  auto declared = [](Bytes file, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
  };
  // Twelve bytes of 9 are the 2 x 2 pixels at 3 bytes each.
  const Bytes small_bmp = EncodeSnapshotBmp({std::vector<std::uint8_t>(12, 9), 2, 2});
  const Bytes jpeg = test::EncodeJpeg({.width = 64, .height = 48});
  // The frame header's height and width, big-endian after its length and precision.
  const std::size_t sof = static_cast<std::size_t>(
      std::search(jpeg.begin(), jpeg.end(), kSof0.begin(), kSof0.end()) - jpeg.begin());
  struct Row {
    const char* name;
    Bytes bytes;
    bool quick;
  };
  // At offset 18 the BMP stores its width and height as 32-bit little-endian values, so 0x07D0 =
  // 2000 and 0x03E8 = 1000. The negative height 0xFFFFFC00 = -1024 marks a top-down BMP, and 1024
  // x 1024 still counts as quick. The GIF rows show that the first image's size counts, not only
  // the screen's. The JPEG frame header holds height 0x0BB8 = 3000 and then width 0x0FA0 = 4000. A
  // file over 1 MB is not quick whatever it holds.
  const Row rows[] = {
      {"empty", {}, true},
      {"no picture", {'h', 'e', 'l', 'l', 'o', '!', '!'}, true},
      {"small BMP", small_bmp, true},
      {"BMP declaring 2000 x 1000", declared(small_bmp, 18, {0xD0, 0x07, 0, 0, 0xE8, 0x03, 0, 0}),
       false},
      {"BMP declaring 1024 x -1024, top-down",
       declared(small_bmp, 18, {0, 4, 0, 0, 0, 0xFC, 0xFF, 0xFF}), true},
      {"small GIF", gif(10, 10, 10, 10), true},
      {"GIF screen of 16384 x 4096", gif(16384, 4096, 1, 1), false},
      {"GIF first image past a small screen", gif(4, 4, 2000, 1000), false},
      {"small JPEG", jpeg, true},
      {"JPEG declaring 4000 x 3000", declared(jpeg, sof + 5, {0x0B, 0xB8, 0x0F, 0xA0}), false},
      {"more than 1 MB", Bytes((std::size_t{1} << 20) + 1, 0x42), false},
  };
  for (const Row& row : rows) EXPECT_EQ(QuickToDecode(row.bytes), row.quick) << row.name;
}

}  // namespace
}  // namespace tavrin
