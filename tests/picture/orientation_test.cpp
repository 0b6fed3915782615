// A photo's orientation tag, turning pictures upright, and the upright and
// square stretches of the resize pane.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/gif_writer.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/box_image.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/jpeg_exif.h"
#include "tool/picture/orientation.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"
#include "tool/picture/square_crop.h"

namespace tavrin {
namespace {

using test::App1Block;
using test::EncodeJpeg;
using test::ExifPayload;
using test::ExifSpec;
using test::ExifTiff;
using test::TaggedJpeg;
using test::WithBlocks;

constexpr Orientation kAll[] = {
    Orientation::kAsStored,   Orientation::kMirrored,   Orientation::kTurned180,
    Orientation::kFlipped,    Orientation::kTransposed, Orientation::kTurnedRight,
    Orientation::kTransverse, Orientation::kTurnedLeft,
};

// One grey level per pixel, spelled as letters: "abc/def".
std::vector<std::uint8_t> Letters(const std::string& rows) {
  std::vector<std::uint8_t> pixels;
  for (char c : rows) {
    if (c != '/')
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c),
                                   static_cast<std::uint8_t>(c)});
  }
  return pixels;
}

// Pixels that differ everywhere and are not smooth: every rounding shows.
std::vector<std::uint8_t> Noise(int width, int height, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height) * 3);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::uint8_t& p : pixels) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p = static_cast<std::uint8_t>(x >> 24);
  }
  return pixels;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rectangle `r` of a raster of 3 channels, copied.
std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& pixels, int width, PixelRect r) {
  std::vector<std::uint8_t> out;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const auto from = pixels.begin() + (static_cast<std::ptrdiff_t>(y) * width + r.x) * 3;
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(r.width) * 3);
  }
  return out;
}

// The stored rows of a raster handed to a stretcher one at a time.
std::vector<std::uint8_t> Feed(UprightStretcher& stretcher, const std::vector<std::uint8_t>& stored,
                               int width, int height) {
  stretcher.Begin(width, height);
  for (int y = 0; y < height; ++y) {
    stretcher.Row(std::span<const std::uint8_t>(stored).subspan(
        static_cast<std::size_t>(y * width) * 3, static_cast<std::size_t>(width) * 3));
  }
  return stretcher.TakeImage();
}

// Each orientation spelled out on a stored picture of three by two pixels,
// as a camera means it.
TEST(TurnUpright, TurnsAndMirrorsAsEachValueSays) {
  const struct {
    Orientation orientation;
    int width;
    const char* upright;
  } rows[] = {
      {Orientation::kAsStored, 3, "abc/def"},    {Orientation::kMirrored, 3, "cba/fed"},
      {Orientation::kTurned180, 3, "fed/cba"},   {Orientation::kFlipped, 3, "def/abc"},
      {Orientation::kTransposed, 2, "ad/be/cf"}, {Orientation::kTurnedRight, 2, "da/eb/fc"},
      {Orientation::kTransverse, 2, "fc/eb/da"}, {Orientation::kTurnedLeft, 2, "cf/be/ad"},
  };
  for (const auto& row : rows) {
    const int value = static_cast<int>(row.orientation);
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bgr = Letters("abc/def");
    picture.mask = {0, 1, 0, 0, 0, 1};  // under b and f
    EXPECT_EQ(TurnImage(picture.view(), row.orientation), Letters(row.upright)) << value;
    TurnUpright(picture, row.orientation);
    EXPECT_EQ(picture.width, row.width) << value;
    EXPECT_EQ(picture.height, 6 / row.width) << value;
    EXPECT_EQ(picture.bgr, Letters(row.upright)) << value;
    // The mask goes with its pixels.
    for (std::size_t i = 0; i < picture.mask.size(); ++i) {
      const char letter = static_cast<char>(picture.bgr[i * 3]);
      EXPECT_EQ(picture.mask[i], letter == 'b' || letter == 'f' ? 1 : 0) << value << " at " << i;
    }
    EXPECT_EQ(UprightRect(3, 2, row.orientation), (PixelRect{0, 0, row.width, 6 / row.width}))
        << value;
  }
}

// In place, through the cycles of the permutation, on sizes whose cycles
// are long and uneven.
TEST(TurnUpright, InPlaceGivesWhatANewRasterGives) {
  const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {13, 7}, {64, 3}, {257, 131}};
  for (const auto& size : sizes) {
    for (const Orientation orientation : kAll) {
      Picture picture;
      picture.width = size[0];
      picture.height = size[1];
      picture.bgr = Noise(size[0], size[1], static_cast<std::uint32_t>(size[0] * 31 + size[1]));
      const std::vector<std::uint8_t> expected = TurnImage(picture.view(), orientation);
      TurnUpright(picture, orientation);
      EXPECT_EQ(picture.bgr, expected)
          << size[0] << "x" << size[1] << " value " << static_cast<int>(orientation);
    }
  }
}

// Photos the tests make and tag: the tag is read in both byte orders, the
// pixels decode as stored whatever it says, and the upright picture is the
// stored one turned.
TEST(ReadJpegOrientation, ReadsEveryValueInBothByteOrders) {
  const Bytes photo = EncodeJpeg({.width = 13, .height = 7});
  const auto stored = DecodePicture(photo);
  ASSERT_TRUE(stored);
  EXPECT_EQ(ReadJpegOrientation(photo), Orientation::kAsStored);
  for (const bool big_endian : {false, true}) {
    for (const Orientation orientation : kAll) {
      const int value = static_cast<int>(orientation);
      const Bytes tagged = TaggedJpeg(photo, value, big_endian);
      EXPECT_EQ(ReadJpegOrientation(tagged), orientation) << value << (big_endian ? " MM" : " II");
      EXPECT_EQ(PictureOrientation(tagged), orientation) << value;
      auto decoded = DecodePicture(tagged);
      ASSERT_TRUE(decoded) << value;
      EXPECT_EQ(decoded->bgr, stored->bgr) << value;
      TurnUpright(*decoded, orientation);
      EXPECT_EQ(decoded->bgr, TurnImage(stored->view(), orientation)) << value;
    }
  }
}

// Anything malformed is as stored; the picture decodes as it always did.
TEST(ReadJpegOrientation, MalformedBlocksAreAsStored) {
  const Bytes photo = EncodeJpeg({.width = 9, .height = 5});
  const auto exif = [](ExifSpec spec) { return App1Block(ExifPayload(ExifTiff(spec))); };
  const Bytes tiff6 = ExifTiff({.value = 6});
  Bytes cut_block = App1Block(ExifPayload(tiff6));
  cut_block.resize(cut_block.size() - 8);  // its length now reaches into the next block
  cut_block[2] = 0;
  cut_block[3] = static_cast<std::uint8_t>(cut_block.size() - 2);  // the directory's end cut off
  Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/'};
  const struct {
    const char* name;
    Bytes blocks;
    Orientation expected;
  } rows[] = {
      {"a LONG", exif({.value = 6, .type = 4}), Orientation::kAsStored},
      {"count 2", exif({.value = 6, .count = 2}), Orientation::kAsStored},
      {"value 0", exif({.value = 0}), Orientation::kAsStored},
      {"value 9", exif({.value = 9}), Orientation::kAsStored},
      {"value 0x106 (a byte order mixed up)", exif({.value = 0x0106}), Orientation::kAsStored},
      {"directory past the block", exif({.value = 6, .directory = 4000}), Orientation::kAsStored},
      {"directory inside the header", exif({.value = 6, .directory = 4}), Orientation::kAsStored},
      {"more entries than the block holds", exif({.value = 6, .entries = 400}),
       Orientation::kAsStored},
      {"no entries", exif({.value = 6, .entries = 0}), Orientation::kAsStored},
      {"magic 43", exif({.value = 6, .magic = 43}), Orientation::kAsStored},
      {"directory cut off", cut_block, Orientation::kAsStored},
      {"no TIFF header", App1Block({'E', 'x', 'i', 'f', 0, 0, 'I', 'M', 42, 0}),
       Orientation::kAsStored},
      {"Exif without its two zeros", App1Block({'E', 'x', 'i', 'f', 'I', 'I', 42, 0, 8, 0, 0, 0}),
       Orientation::kAsStored},
      {"a block longer than the file",
       {0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0},
       Orientation::kAsStored},
      {"a length below 2", {0xFF, 0xE1, 0x00, 0x01}, Orientation::kAsStored},
      // The first Exif block decides, also when it says as stored; another
      // APP1 before it is passed over.
      {"first block 3, second 6", exif({.value = 3}) + exif({.value = 6}), Orientation::kTurned180},
      {"first block malformed, second 6", exif({.value = 6, .count = 2}) + exif({.value = 6}),
       Orientation::kAsStored},
      {"XMP first, then Exif 8", App1Block(xmp) + exif({.value = 8}), Orientation::kTurnedLeft},
      {"the orientation after other entries", exif({.value = 5, .entries_before = 5}),
       Orientation::kTransposed},
  };
  for (const auto& row : rows) {
    const Bytes tagged = WithBlocks(photo, row.blocks);
    EXPECT_EQ(ReadJpegOrientation(tagged), row.expected) << row.name;
  }
  // A block after the first scan is not looked at.
  Bytes late = photo;
  late.resize(late.size() - 2);
  const Bytes block = exif({.value = 6});
  late.insert(late.end(), block.begin(), block.end());
  late.insert(late.end(), {0xFF, 0xD9});
  EXPECT_EQ(ReadJpegOrientation(late), Orientation::kAsStored);
  // Only JPEG carries the tag: the same block can mean nothing elsewhere.
  test::Dib dib;
  dib.width = 2;
  dib.height = 2;
  dib.pixels = {1, 2, 3, 4};
  EXPECT_EQ(PictureOrientation(test::BmpFile(dib)), Orientation::kAsStored);
  EXPECT_EQ(ReadJpegOrientation({}), Orientation::kAsStored);
  EXPECT_EQ(ReadJpegOrientation(Bytes{0xFF, 0xD8}), Orientation::kAsStored);
}

// The stretch of the upright picture is the stored picture's stretch
// turned, to the bit: for every orientation, sizes odd, even, tiny and
// wider than tall, both ways of resampling, whole pictures and squares of
// them.
TEST(UprightStretcher, GivesTheStretchOfTheUprightPicture) {
  const int sizes[][2] = {{1, 1},   {1, 5},    {13, 7},   {7, 13},
                          {101, 3}, {99, 100}, {151, 67}, {100, 100}};
  for (const auto& size : sizes) {
    const int w = size[0];
    const int h = size[1];
    const std::vector<std::uint8_t> stored = Noise(w, h, static_cast<std::uint32_t>(w * 1000 + h));
    for (const Orientation orientation : kAll) {
      const PixelRect up = UprightRect(w, h, orientation);
      const std::vector<std::uint8_t> upright = TurnImage({stored, w, h, 3}, orientation);
      const int side = std::min(up.width, up.height);
      const std::optional<PixelRect> parts[] = {
          std::nullopt, PixelRect{up.width - side, 0, side, side},  // top-right
          PixelRect{0, up.height - side, side, side},               // bottom-left
          PixelRect{up.width / 3, up.height / 4, side / 2 + 1, side / 2 + 1}};
      for (const auto& part : parts) {
        for (const Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
          const std::string where =
              std::to_string(w) + "x" + std::to_string(h) + " value " +
              std::to_string(static_cast<int>(orientation)) +
              (part ? " part " + std::to_string(part->x) + "," + std::to_string(part->y) + "," +
                          std::to_string(part->width)
                    : " whole") +
              (mode == Resampling::kAverage ? " average" : " nearest");
          const PixelRect p = part.value_or(up);
          const std::vector<std::uint8_t> expected =
              Stretch({Cut(upright, up.width, p), p.width, p.height, 3}, 100, 100, mode);
          UprightStretcher stretcher(orientation, part, 100, 100, mode);
          EXPECT_EQ(Feed(stretcher, stored, w, h), expected) << where;
          EXPECT_EQ(stretcher.upright_width(), up.width) << where;
        }
      }
    }
  }
}

TEST(UprightStretcher, RefusesAPartOutsideThePicture) {
  const std::vector<std::uint8_t> stored = Noise(30, 20, 1);
  const PixelRect outside[] = {
      {0, 0, 21, 21}, {10, 0, 21, 21}, {-1, 0, 5, 5}, {0, 0, 0, 0}, {25, 15, 6, 5}};
  for (const PixelRect& part : outside) {
    UprightStretcher stretcher(Orientation::kAsStored, part, 100, 100, Resampling::kAverage);
    EXPECT_TRUE(Feed(stretcher, stored, 30, 20).empty())
        << part.x << "," << part.y << "," << part.width;
    EXPECT_FALSE(stretcher.ok());
  }
  // Upright the picture is 20 x 30: the square of 25 fits only as stored.
  UprightStretcher turned(Orientation::kTurnedRight, PixelRect{0, 0, 25, 25}, 100, 100,
                          Resampling::kAverage);
  EXPECT_TRUE(Feed(turned, stored, 30, 20).empty());
  UprightStretcher as_stored(Orientation::kAsStored, PixelRect{0, 0, 20, 20}, 100, 100,
                             Resampling::kAverage);
  EXPECT_FALSE(Feed(as_stored, stored, 30, 20).empty());
}

TEST(Square, InsideAndLargestCentred) {
  EXPECT_TRUE(SquareInside({0, 0, 20}, 30, 20));
  EXPECT_TRUE(SquareInside({10, 0, 20}, 30, 20));
  EXPECT_FALSE(SquareInside({11, 0, 20}, 30, 20));
  EXPECT_FALSE(SquareInside({0, 0, 0}, 30, 20));
  EXPECT_FALSE(SquareInside({0, -1, 5}, 30, 20));
  EXPECT_FALSE(SquareInside({2147483600, 0, 100}, 30, 20));
  EXPECT_EQ(LargestCentredSquare(30, 20), (Square{5, 0, 20}));
  EXPECT_EQ(LargestCentredSquare(3, 6), (Square{0, 2, 3}));
  EXPECT_EQ(LargestCentredSquare(4, 7), (Square{0, 2, 4}));  // the odd pixel goes down
}

// The box's square of every kind of picture is the crop of what the box
// would stretch whole: the decoded picture, a GIF's first composed image, an
// icon drawn over the box's background.
TEST(BoxPicture, ShowsASquareOfAnyPicture) {
  const Rgb face{240, 240, 240};
  test::Dib dib;
  dib.width = 37;
  dib.height = 23;
  dib.bpp = 24;
  dib.pixels = test::PatternPixels(37, 23, 24);
  const Bytes bmp = test::BmpFile(dib);
  const Bytes jpeg = EncodeJpeg({.width = 41, .height = 29});
  using namespace test::gif_writer;
  const Bytes gif = WriteGif(Screen(30, 20, Palette({{255, 0, 0}, {0, 90, 255}}),
                                    {SolidImage(0, 0, 30, 20, 0), SolidImage(3, 4, 9, 5, 1)}));
  test::Dib icon;
  icon.width = 32;
  icon.height = 32;
  icon.bpp = 24;
  icon.pixels = test::PatternPixels(32, 32, 24);
  icon.and_mask.assign(32 * 32, 0);
  for (int i = 0; i < 32 * 8; ++i)
    icon.and_mask[static_cast<std::size_t>(i)] = 1;  // the top quarter clear
  const Bytes ico = test::IconFile(1, {{32, 32, 0, test::IconDib(icon)}});
  const struct {
    const char* name;
    Bytes bytes;
    Square square;
  } rows[] = {
      {"BMP, top-left", bmp, {0, 0, 23}},
      {"BMP, bottom-right", bmp, {14, 0, 23}},
      {"JPEG, one pixel", jpeg, {40, 28, 1}},
      {"JPEG, inside", jpeg, {5, 3, 17}},
      {"GIF, over its second image's place", gif, {2, 3, 12}},
      {"icon, across its clear rows", ico, {4, 2, 20}},
  };
  for (const auto& row : rows) {
    const auto decoded = DecodePicture(row.bytes);
    ASSERT_TRUE(decoded) << row.name;
    const Picture flat = FlattenMask(*decoded, face);  // a GIF's first image: its first composition
    const BoxPicture box(row.bytes, BoxShape{.square = row.square});
    ASSERT_NE(box.kind(), BoxPicture::Kind::kNone) << row.name;
    EXPECT_EQ(box.BoxImage(face, Resampling::kAverage), CropToBox(flat.view(), row.square))
        << row.name;
    EXPECT_EQ(box.shown_width(), decoded->width) << row.name;
  }
  // A square of the whole of a square picture is the plain stretch.
  const Bytes square_jpeg = EncodeJpeg({.width = 33, .height = 33});
  EXPECT_EQ(BoxPicture(square_jpeg, BoxShape{.square = Square{0, 0, 33}})
                .BoxImage(face, Resampling::kAverage),
            BoxPicture(square_jpeg).BoxImage(face, Resampling::kAverage));
  // Outside: no picture, and not for a reason of the bytes.
  const BoxPicture outside(bmp, BoxShape{.square = Square{15, 0, 23}});
  EXPECT_EQ(outside.kind(), BoxPicture::Kind::kNone);
  EXPECT_TRUE(outside.square_outside());
  EXPECT_EQ(outside.error(), DecodeError::kNone);
}

// Upright, the box shows the stored picture turned; without asking, a
// tagged photo shows as stored, as the windows show it.
TEST(BoxPicture, ShowsATaggedPhotoUprightWhenAsked) {
  const Rgb face{240, 240, 240};
  const Bytes photo = EncodeJpeg({.width = 151, .height = 97, .luma_h = 2, .luma_v = 2});
  const auto stored = DecodePicture(photo);
  ASSERT_TRUE(stored);
  for (const Orientation orientation : kAll) {
    const int value = static_cast<int>(orientation);
    const Bytes tagged = TaggedJpeg(photo, value);
    const std::vector<std::uint8_t> upright = TurnImage(stored->view(), orientation);
    const PixelRect up = UprightRect(151, 97, orientation);
    const BoxPicture box(tagged, BoxShape{.upright = true});
    EXPECT_EQ(box.orientation(), orientation) << value;
    for (const Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
      EXPECT_EQ(box.BoxImage(face, mode),
                Stretch({upright, up.width, up.height, 3}, 100, 100, mode))
          << value;
      EXPECT_EQ(BoxPicture(tagged).BoxImage(face, mode), BoxPicture(photo).BoxImage(face, mode))
          << value;
    }
    const Square square{up.width - 90, 3, 90};
    EXPECT_EQ(BoxPicture(tagged, BoxShape{.upright = true, .square = square})
                  .BoxImage(face, Resampling::kAverage),
              CropToBox({upright, up.width, up.height, 3}, square))
        << value;
  }
}

}  // namespace
}  // namespace tavrin
