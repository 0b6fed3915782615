/*
 * Tests DecodeObjectPicture and ObjectFrame. Bytes of a GIF, PNG, BMP or icon become a picture
 * whose first frame is ready at once as B,G,R,T rows, where T 255 marks a clear pixel. For GIFs,
 * later frames come from ObjectFrame on request. GIF inputs are built by WriteGif from a GifSpec,
 * so expected pixels follow from the spec and TestPalette through Opaque. Frame counts are held
 * under the decoded-memory cap, and a table checks which error each short or foreign input gives.
 */
#include "tool/picture/object_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gif_writer.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"
#include "tool/picture/png_writer.h"

namespace tavrin {
namespace {

using test::gif_writer::GifImageSpec;
using test::gif_writer::GifSpec;
using test::gif_writer::TestIndices;
using test::gif_writer::TestPalette;
using test::gif_writer::WriteGif;
using Raster = std::vector<std::uint8_t>;

// Opaque pixels carry T 0, as Opaque and the BMP and icon tests expect, so only 255 means clear.
constexpr std::uint8_t kClear = 255;

// The B,G,R,T pixel at (x, y) of a frame `width` wide.
Raster PixelAt(const Frame& frame, int width, int x, int y) {
  // Each pixel takes four bytes in row order, so (x, y) starts at (y * width + x) * 4; e.g. (8, 7)
  // on a 10-wide frame starts at byte 312.
  auto at = frame.bgrt.begin() + (y * width + x) * 4;
  return Raster(at, at + 4);
}

// Entry i of TestPalette, opaque.
Raster Opaque(int i) {
  // For example, i = 1 gives {0x5B, 254, 1, 0}, in B,G,R,T order.
  return {static_cast<std::uint8_t>(i ^ 0x5A), static_cast<std::uint8_t>(255 - i),
          static_cast<std::uint8_t>(i), 0};
}

// Three images on a 10 x 8 screen: a 4 x 3 at (5, 4) with transparent index
// 2 and delay 7, a full-screen one of index 1, and one reaching past the
// screen's bottom-right corner.
GifSpec ThreeImages() {
  GifSpec spec;
  spec.width = 10;
  spec.height = 8;
  spec.global_palette = TestPalette(4);
  GifImageSpec a;
  a.left = 5;
  a.top = 4;
  a.width = 4;
  a.height = 3;
  // Index 2 is transparent, so row 1 draws nothing and rows 0 and 2 draw only their other three
  // pixels.
  a.indices = {0, 1, 2, 3,  //
               2, 2, 2, 2,  //
               3, 2, 1, 0};
  a.graphic_control = true;
  a.delay_cs = 7;
  a.transparent_index = 2;
  GifImageSpec b;
  b.width = 10;
  b.height = 8;
  b.indices = Raster(80, 1);
  b.graphic_control = true;
  b.delay_cs = 25;
  b.disposal = 2;
  GifImageSpec c;
  // Spans x 8 to 10 and y 7 to 8 on a 10 x 8 screen, so only (8, 7) and (9, 7) land on it.
  c.left = 8;
  c.top = 7;
  c.width = 3;
  c.height = 2;
  c.indices = Raster(6, 3);
  spec.images = {a, b, c};
  return spec;
}

TEST(ObjectPictureGifTest, EachImageIsAFrameOnAClearScreen) {
  const Raster bytes = WriteGif(ThreeImages());
  auto picture = DecodeObjectPicture(bytes);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->width, 10);
  EXPECT_EQ(picture->height, 8);
  EXPECT_EQ(picture->frame_count, 3u);

  // Frame 1: the first image where it is not transparent, clear elsewhere.
  const Frame& first = picture->first;
  // Delays are in hundredths of a second, so delay_cs 7 becomes 70 ms.
  EXPECT_EQ(first.delay_ms, 70);
  ASSERT_EQ(first.bgrt.size(), 10u * 8u * 4u);
  const GifImageSpec a = ThreeImages().images[0];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      Raster pixel = PixelAt(first, 10, x, y);
      bool inside = x >= 5 && x < 9 && y >= 4 && y < 7;
      // Offsets into the 4-wide image; e.g. (6, 4) is entry 1 of row 0, index 1, so it must be
      // Opaque(1).
      int index = inside ? a.indices[static_cast<std::size_t>((y - 4) * 4 + x - 5)] : -1;
      if (index < 0 || index == 2) {
        EXPECT_EQ(pixel[3], kClear) << x << "," << y;
      } else {
        EXPECT_EQ(pixel, Opaque(index)) << x << "," << y;
      }
    }
  }

  // Later frames are drawn alone on a clear screen, not over earlier ones.
  auto again = ObjectFrame(*picture, 0);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->bgrt, first.bgrt);
  auto second = ObjectFrame(*picture, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->delay_ms, 250);
  for (int p = 0; p < 80; ++p) ASSERT_EQ(PixelAt(*second, 10, p % 10, p / 10), Opaque(1)) << p;
  auto third = ObjectFrame(*picture, 2);
  ASSERT_TRUE(third);
  // Image c has no graphic control block, so it gets no delay.
  EXPECT_EQ(third->delay_ms, 0);
  for (int p = 0; p < 80; ++p) {
    Raster pixel = PixelAt(*third, 10, p % 10, p / 10);
    if (p == 7 * 10 + 8 || p == 7 * 10 + 9) {
      EXPECT_EQ(pixel, Opaque(3)) << p;  // the part on the screen
    } else {
      EXPECT_EQ(pixel[3], kClear) << p;
    }
  }
  // Only indices below frame_count yield a frame.
  EXPECT_FALSE(ObjectFrame(*picture, 3));
}

TEST(ObjectPictureGifTest, LaterImagesAreDecodedOnlyWhenAskedFor) {
  GifSpec spec = ThreeImages();
  // Making image 1 undecodable still lets the picture load with all three frames counted, because
  // only the first image is decoded up front.
  spec.images[1].min_code_size = 12;  // undecodable
  auto picture = DecodeObjectPicture(WriteGif(spec));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame_count, 3u);
  EXPECT_FALSE(ObjectFrame(*picture, 1));
  // Image 2 decodes even though image 1 failed, since each frame is drawn alone.
  EXPECT_TRUE(ObjectFrame(*picture, 2));

  // The picture keeps its own copy of the bytes.
  Raster bytes = WriteGif(ThreeImages());
  auto kept = DecodeObjectPicture(bytes);
  ASSERT_TRUE(kept);
  // Zeroing the caller's buffer after decoding shows ObjectFrame reads only the picture's own
  // copy.
  std::fill(bytes.begin(), bytes.end(), 0);
  auto second = ObjectFrame(*kept, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(PixelAt(*second, 10, 0, 0), Opaque(1));
}

TEST(ObjectPictureGifTest, FramesOfferedStayWithinTheDecodedMemoryCap) {
  // A 16384 x 1024 screen: 64 MiB a frame, so 16 frames fill the cap.
  GifSpec spec;
  spec.width = 16384;
  spec.height = 1024;
  spec.global_palette = TestPalette(4);
  GifImageSpec dot;
  dot.width = 1;
  dot.height = 1;
  dot.indices = {1};
  spec.images.assign(20, dot);
  auto picture = DecodeObjectPicture(WriteGif(spec));
  ASSERT_TRUE(picture);
  // 16384 * 1024 * 4 is 67,108,864 bytes, computed in 64 bits; frame_count must be the cap divided
  // by this, rounded down, leaving images past the cap unoffered.
  const std::uint64_t frame_bytes = std::uint64_t{16384} * 1024 * 4;
  EXPECT_EQ(picture->frame_count, limits::kMaxGifDecodedBytes / frame_bytes);
  EXPECT_LT(picture->frame_count, 20u);
  // The last frame under the cap still decodes; the index after it is refused.
  EXPECT_TRUE(ObjectFrame(*picture, picture->frame_count - 1));
  EXPECT_FALSE(ObjectFrame(*picture, picture->frame_count));
}

TEST(ObjectPictureTest, RoutingAndFailuresTable) {
  const Raster gif = WriteGif(ThreeImages());
  png_writer::PngSpec png_spec;
  png_spec.rows = {{1, 2, 3, 4}};
  const Raster png = png_writer::WritePng(png_spec);
  GifSpec bad_first = ThreeImages();
  bad_first.images[0].min_code_size = 12;

  struct Row {
    const char* name;
    Raster bytes;
    DecodeError error;
  };
  // Under six bytes is too short; six GIF bytes name the format but stop before the screen size,
  // so truncated; seven PNG bytes don't complete the eight-byte signature, so unknown; the full
  // signature with nothing after is truncated.
  const Row rows[] = {
      {"empty", {}, DecodeError::kTooShort},
      {"GIF89 (five bytes)", Raster(gif.begin(), gif.begin() + 5), DecodeError::kTooShort},
      {"GIF89a alone", Raster(gif.begin(), gif.begin() + 6), DecodeError::kTruncated},
      {"first GIF image undecodable", WriteGif(bad_first), DecodeError::kCorrupt},
      {"PNG signature's first seven bytes", Raster(png.begin(), png.begin() + 7),
       DecodeError::kUnknownFormat},
      {"PNG signature alone", Raster(png.begin(), png.begin() + 8), DecodeError::kTruncated},
      {"unknown bytes", Raster{'h', 'e', 'l', 'l', 'o', '!', '!'}, DecodeError::kUnknownFormat},
      {"PNG", png, DecodeError::kNone},
      {"GIF", gif, DecodeError::kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecodeObjectPicture(row.bytes).error(), row.error) << row.name;
  }
  auto from_png = DecodeObjectPicture(png);
  ASSERT_TRUE(from_png);
  // The pixel's bytes 1, 2, 3, 4 come out reversed as 3, 2, 1, with T equal to 255 minus the
  // fourth byte, 251.
  EXPECT_EQ(from_png->first.bgrt, (Raster{3, 2, 1, 255 - 4}));
  EXPECT_EQ(from_png->frame_count, 1u);
  EXPECT_FALSE(ObjectFrame(*from_png, 1));
}

TEST(ObjectPictureTest, OtherPicturesBecomeOneOpaqueFrame) {
  test::Dib dib;
  dib.width = 5;
  dib.height = 3;
  dib.bpp = 24;
  dib.pixels = test::PatternPixels(5, 3, 24);
  const Raster bmp = test::BmpFile(dib);
  auto picture = DecodeObjectPicture(bmp);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->width, 5);
  EXPECT_EQ(picture->height, 3);
  EXPECT_EQ(picture->frame_count, 1u);
  const Raster bgr = test::ExpectedBgr(dib);
  Raster expected;
  // Each 3-byte BGR pixel gains T 0, because the BMP has nothing clear.
  for (std::size_t p = 0; p < bgr.size(); p += 3)
    expected.insert(expected.end(), {bgr[p], bgr[p + 1], bgr[p + 2], 0});
  EXPECT_EQ(picture->first.bgrt, expected);
}

TEST(ObjectPictureTest, IconsAndCursorsAreDrawnOverWhite) {
  test::Dib dib;
  dib.width = 4;
  dib.height = 4;
  dib.bpp = 8;
  dib.palette = test::PatternPalette(16);
  dib.pixels = test::PatternPixels(4, 4, 4);
  dib.and_mask = {1, 0, 0, 1,  //
                  0, 0, 0, 0,  //
                  0, 1, 1, 0,  //
                  0, 0, 0, 1};
  // ICO type 1 is an icon and type 2 a cursor; both must flatten alike.
  for (std::uint16_t type : {std::uint16_t{1}, std::uint16_t{2}}) {
    const Raster file = test::IconFile(type, {{4, 4, 16, test::IconDib(dib)}});
    auto decoded = DecodePicture(file);
    ASSERT_TRUE(decoded) << type;
    ASSERT_TRUE(decoded->HasMask());
    auto picture = DecodeObjectPicture(file);
    ASSERT_TRUE(picture) << type;
    for (std::size_t p = 0; p < 16; ++p) {
      Raster expected = {decoded->bgr[p * 3], decoded->bgr[p * 3 + 1], decoded->bgr[p * 3 + 2], 0};
      // Pixels whose AND-mask bit is set become opaque white rather than clear; the rest keep the
      // decoded colour with T 0.
      if (dib.and_mask[p]) expected = {255, 255, 255, 0};
      EXPECT_EQ(Raster(picture->first.bgrt.begin() + static_cast<std::ptrdiff_t>(p * 4),
                       picture->first.bgrt.begin() + static_cast<std::ptrdiff_t>(p * 4 + 4)),
                expected)
          << "type " << type << " pixel " << p;
    }
  }
}

}  // namespace
}  // namespace tavrin
