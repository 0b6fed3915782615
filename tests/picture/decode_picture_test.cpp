/*
 * Tests DecodePicture's choice of decoder from a file's first bytes, along with how its narrower
 * siblings agree with it. Those siblings are CheckPicture, DecodePictureRows feeding a RowSink,
 * DecodePictureTopLeft and ProbePicture. Small BMP, icon, cursor and PCX files, a hand-assembled
 * two-image GIF and encoded JPEGs are built in memory, together with damaged or cut copies. A
 * parameterised table pins the format or error for each input. Table-driven tests then require
 * every request to report DecodePicture's error and, when it decodes, the same format, size and
 * pixels.
 */
#include "tool/picture/decode_picture.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/support/jpeg_writer.h"
#include "tests/support/outside_programs.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

// The string's bytes are taken without a terminator.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes SmallBmp() {
  test::Dib d;
  d.width = 3;
  d.height = 2;
  d.pixels = test::PatternPixels(3, 2, 24);
  return test::BmpFile(d);
}

// Type 1 builds an icon and type 2 a cursor; the 4-bit pixels index a 16-entry palette.
Bytes SmallIcon(std::uint16_t type) {
  test::Dib d;
  d.width = 4;
  d.height = 4;
  d.bpp = 4;
  d.palette = test::PatternPalette(16);
  d.pixels = test::PatternPixels(4, 4, 4);
  // An all-zero AND mask leaves every pixel opaque.
  d.and_mask.assign(16, 0);
  return test::IconFile(type, {{4, 4, 16, test::IconDib(d)}});
}

Bytes SmallPcx() {
  test::Pcx p;
  p.width = 3;
  p.height = 2;
  p.pixels = {1, 2, 3, 4, 5, 6};
  // The pixels index a full 256-entry palette, one index per pixel.
  p.palette_rgb = test::PatternPalette(256);
  return test::PcxFile(p);
}

// A GIF whose logical screen holds two full-screen images of 3 x 2 pixels
// from a four-colour table. The image data restarts the code table (clear
// code) before every second pixel, so all codes stay 3 bits wide.
Bytes TwoImageGif(const char* version) {
  Bytes b = Text(version);
  // In GIF's packed byte 0xF1, the low three bits (1) give a global table of 2^(1 + 1) = 4
  // entries.
  b.insert(b.end(), {3, 0, 2, 0, 0xF1, 0, 0});  // screen 3 x 2, global table of 4
  // The four entries are black, red, green and blue.
  b.insert(b.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
  for (const std::vector<std::uint8_t>& pixels :
       {std::vector<std::uint8_t>{0, 1, 2, 3, 2, 1}, std::vector<std::uint8_t>{3, 3, 3, 3, 3, 3}}) {
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0});  // image at 0,0, 3 x 2, no local table
    std::vector<unsigned> codes;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // With minimum code size 2, clear is 4 and end is 5. After a clear, the next code adds no
      // entry and the one after adds entry 6, so codes never reach 8 and the width stays at 3
      // bits.
      if (i % 2 == 0) codes.push_back(4);  // clear
      codes.push_back(pixels[i]);
    }
    codes.push_back(5);  // end of information
    Bytes data;
    unsigned acc = 0;
    int bits = 0;
    for (unsigned code : codes) {
      // Codes are packed least significant bit first, 3 bits each. For codes 4, 0, 1, the first
      // byte is 4 + (1 << 6) = 0x44, with one bit carried over.
      acc |= code << bits;
      bits += 3;
      while (bits >= 8) {
        data.push_back(static_cast<std::uint8_t>(acc));
        acc >>= 8;
        bits -= 8;
      }
    }
    // This flushes any leftover bits. Ten codes of 3 bits are 30 bits, so four bytes per image.
    if (bits > 0) data.push_back(static_cast<std::uint8_t>(acc));
    b.push_back(2);  // minimum code size
    // All the data fits one sub-block, whose length byte comes first; the following 0 ends the
    // block list.
    b.push_back(static_cast<std::uint8_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0);
  }
  b.push_back(0x3B);
  return b;
}

// format is checked only for cases that decode, and error only for cases that do not.
struct DispatchCase {
  std::string name;
  Bytes bytes;
  bool decoded;
  PictureFormat format = PictureFormat::kBmp;
  DecodeError error = DecodeError::kNone;
};

// gtest prints the case by its name instead of its bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class DecodePictureDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DecodePictureDispatch, FirstBytesDecide) {
  const DispatchCase& c = GetParam();
  const auto picture = DecodePicture(c.bytes);
  ASSERT_EQ(static_cast<bool>(picture), c.decoded) << DecodeErrorText(picture.error());
  if (c.decoded) {
    EXPECT_EQ(picture->format, c.format);
    EXPECT_GT(picture->width, 0);
    EXPECT_EQ(picture->bgr.size(), std::size_t(picture->width) * std::size_t(picture->height) * 3);
    const bool icon = c.format == PictureFormat::kIcon || c.format == PictureFormat::kCursor;
    // Only icons and cursors carry a mask.
    EXPECT_EQ(picture->HasMask(), icon);
  } else {
    EXPECT_EQ(picture.error(), c.error);
  }
}

std::vector<DispatchCase> DispatchCases() {
  const Bytes bmp = SmallBmp();
  Bytes pcx_128 = SmallPcx();
  // Cutting the file to 128 bytes leaves no room past the header, which gives kTooShort.
  pcx_128.resize(128);
  Bytes pcx_version_6 = SmallPcx();
  pcx_version_6[1] = 6;
  Bytes icon_no_images = SmallIcon(1);
  // Byte 4 is the low byte of the icon directory's image count, so the directory now lists no
  // images.
  icon_no_images[4] = 0;
  // A complete 1 x 1 PNG header still has no decoder here and reports kUnknownFormat.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0,    0,
                     13,   'I', 'H', 'D', 'R',  0,    0,    0,    1,    0,    0,
                     0,    1,   8,   2,   0,    0,    0,    0x90, 0x77, 0x53, 0xDE};
  // Five bytes are too few to judge, while six are enough to choose BMP and then fail as
  // truncated. "GIF88a" is not an accepted GIF version, and a directory of type 3 is neither an
  // icon nor a cursor.
  std::vector<DispatchCase> cases = {
      {"Empty", {}, false, {}, DecodeError::kTooShort},
      {"FiveBytesOfABmp", Bytes(bmp.begin(), bmp.begin() + 5), false, {}, DecodeError::kTooShort},
      {"FiveBytesOfAGif", Text("GIF89"), false, {}, DecodeError::kTooShort},
      {"SixBytesOfABmp", Bytes(bmp.begin(), bmp.begin() + 6), false, {}, DecodeError::kTruncated},
      {"Png", png, false, {}, DecodeError::kUnknownFormat},
      {"Text", Text("hello, picture"), false, {}, DecodeError::kUnknownFormat},
      {"IconWithoutImages", icon_no_images, false, {}, DecodeError::kUnknownFormat},
      {"DirectoryOfType3", Bytes{0, 0, 3, 0, 1, 0, 0, 0}, false, {}, DecodeError::kUnknownFormat},
      {"Gif88", Text("GIF88a...................."), false, {}, DecodeError::kUnknownFormat},
      {"PcxOf128Bytes", pcx_128, false, {}, DecodeError::kTooShort},
      {"PcxVersion6", pcx_version_6, false, {}, DecodeError::kUnsupported},
      {"Bmp", bmp, true, PictureFormat::kBmp},
      {"Jpeg", test::EncodeJpeg({.width = 8, .height = 8}), true, PictureFormat::kJpeg},
      {"Icon", SmallIcon(1), true, PictureFormat::kIcon},
      {"Cursor", SmallIcon(2), true, PictureFormat::kCursor},
      {"Pcx", SmallPcx(), true, PictureFormat::kPcx},
      {"Gif87a", TwoImageGif("GIF87a"), true, PictureFormat::kGif},
      {"Gif89a", TwoImageGif("GIF89a"), true, PictureFormat::kGif},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(, DecodePictureDispatch, ::testing::ValuesIn(DispatchCases()),
                         test::RowName());

// Only the first image is decoded; the second, all index 3, is ignored.
TEST(DecodePicture, GifGivesItsFirstImage) {
  const auto picture = DecodePicture(TwoImageGif("GIF89a"));
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  ASSERT_EQ(picture->width, 3);
  ASSERT_EQ(picture->height, 2);
  // Indices 0 1 2 / 3 2 1 of black, red, green, blue; stored blue-green-red.
  const Bytes want = {0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(picture->bgr, want);
}

// CheckPicture tells what DecodePicture gives, format and size or reason.
TEST(DecodePicture, CheckPictureAgreesWithDecodingTable) {
  const Bytes jpeg = test::EncodeJpeg({.width = 37, .height = 21});
  // Dropping the last 40 bytes cuts into the scan data.
  Bytes jpeg_cut(jpeg.begin(), jpeg.end() - 40);
  Bytes gif = TwoImageGif("GIF89a");
  // The header, screen descriptor and table take 25 bytes, so 30 bytes end inside the first image
  // descriptor.
  Bytes gif_cut(gif.begin(), gif.begin() + 30);
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"BMP", SmallBmp()},
      {"icon", SmallIcon(1)},
      {"cursor", SmallIcon(2)},
      {"PCX", SmallPcx()},
      {"GIF", gif},
      {"GIF cut in its first image", gif_cut},
      {"JPEG", jpeg},
      {"JPEG cut short", jpeg_cut},
      {"five bytes", Text("BM123")},
      {"unknown", Text("hello, world")},
  };
  for (const auto& row : rows) {
    const auto decoded = DecodePicture(row.bytes);
    const auto checked = CheckPicture(row.bytes);
    // Errors are compared first, which also covers rows that fail.
    ASSERT_EQ(checked.error(), decoded.error()) << row.name;
    if (!decoded) continue;
    EXPECT_EQ(checked->format, decoded->format) << row.name;
    EXPECT_EQ(checked->width, decoded->width) << row.name;
    EXPECT_EQ(checked->height, decoded->height) << row.name;
  }
}

// Every narrower request through the format table gives exactly what the
// whole decode gives: the rows in order (an icon drawn over the colour
// asked for), the top-left part and whole size, or the same reason for
// nothing; PNG is no picture for any of them.
TEST(DecodePicture, EveryRequestAgreesWithTheWholeDecodeTable) {
  // This sink records the size from Begin and appends each row in the order received.
  struct Rows final : RowSink {
    int width = 0, height = 0;
    Bytes bgr;
    void Begin(int w, int h) override {
      width = w;
      height = h;
    }
    void Row(std::span<const std::uint8_t> row) override {
      bgr.insert(bgr.end(), row.begin(), row.end());
    }
  };
  // 2 x 2 luma sampling at 37 x 21 leaves partial blocks on both edges.
  const Bytes jpeg = test::EncodeJpeg({.width = 37, .height = 21, .luma_h = 2, .luma_v = 2});
  const Bytes jpeg_cut(jpeg.begin(), jpeg.end() - 40);
  test::Dib icon_dib;
  icon_dib.width = 4;
  icon_dib.height = 4;
  icon_dib.bpp = 24;
  icon_dib.pixels = test::PatternPixels(4, 4, 24);
  // Mask 1 marks a clear pixel: the four corners and two middle pixels of row 2.
  icon_dib.and_mask = {1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1};
  const Bytes masked_icon = test::IconFile(1, {{4, 4, 0, test::IconDib(icon_dib)}});
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"BMP", SmallBmp()},
      {"icon with clear pixels", masked_icon},
      {"cursor", SmallIcon(2)},
      {"PCX", SmallPcx()},
      {"GIF", TwoImageGif("GIF89a")},
      {"JPEG", jpeg},
      {"JPEG cut short", jpeg_cut},
      {"PNG", png},
      {"five bytes", Text("BM123")},
  };
  // Clear icon pixels are drawn over this colour in the rows, and FlattenMask uses the same colour
  // for the comparison.
  const Rgb under{7, 8, 9};
  for (const auto& row : rows) {
    const auto whole = DecodePicture(row.bytes);
    Rows got;
    const auto by_rows = DecodePictureRows(row.bytes, got, under);
    const auto part = DecodePictureTopLeft(row.bytes, 2, 1);
    ASSERT_EQ(by_rows.error(), whole.error()) << row.name;
    ASSERT_EQ(part.error(), whole.error()) << row.name;
    if (!whole) continue;
    // The rows come out already flattened over `under`, so they match FlattenMask of the whole
    // decode.
    EXPECT_EQ(got.bgr, FlattenMask(*whole, under).bgr) << row.name;
    EXPECT_EQ(by_rows->width, whole->width) << row.name;
    EXPECT_EQ(by_rows->height, whole->height) << row.name;
    EXPECT_EQ(part->full_width, whole->width) << row.name;
    EXPECT_EQ(part->full_height, whole->height) << row.name;
    ASSERT_EQ(part->picture.width, 2) << row.name;
    ASSERT_EQ(part->picture.height, 1) << row.name;
    // The top-left 2 x 1 part is the first six bytes of the whole decode: two pixels of three
    // bytes each.
    EXPECT_EQ(part->picture.bgr, Bytes(whole->bgr.begin(), whole->bgr.begin() + 6)) << row.name;
    // Unlike the row output, the part keeps the mask when the whole picture has one.
    EXPECT_EQ(part->picture.HasMask(), whole->HasMask()) << row.name;
  }
}

// ProbePicture reads only the header: a picture whose data is cut short
// still tells its format and size, while what the header alone refuses
// (unknown format, sizes beyond the limits) is refused as decoding does.
TEST(DecodePicture, ProbePictureReadsOnlyTheHeaderTable) {
  const Bytes jpeg = test::EncodeJpeg({.width = 37, .height = 21});
  const Bytes jpeg_cut(jpeg.begin(), jpeg.end() - 40);
  const Bytes gif = TwoImageGif("GIF89a");
  const Bytes gif_cut(gif.begin(), gif.begin() + 30);
  const Bytes bmp = SmallBmp();
  // Dropping the last 4 bytes cuts pixel data only, so the header still reads in full.
  const Bytes bmp_cut(bmp.begin(), bmp.end() - 4);
  Bytes bmp_too_wide = SmallBmp();
  bmp_too_wide[18] = 0x20;  // width 20000 (4E20), beyond the widest side
  bmp_too_wide[19] = 0x4E;
  Bytes pcx_too_tall = SmallPcx();
  pcx_too_tall[10] = 0xFF;  // y_max 0xFFFF: 65536 rows
  pcx_too_tall[11] = 0xFF;
  const struct {
    const char* name;
    Bytes bytes;
    DecodeError error;
    PictureFormat format;
    int width;
    int height;
  } rows[] = {
      {"BMP", bmp, DecodeError::kNone, PictureFormat::kBmp, 3, 2},
      {"BMP without its last row", bmp_cut, DecodeError::kNone, PictureFormat::kBmp, 3, 2},
      {"BMP too wide", bmp_too_wide, DecodeError::kTooLarge, PictureFormat::kBmp, 0, 0},
      {"icon", SmallIcon(1), DecodeError::kNone, PictureFormat::kIcon, 4, 4},
      {"cursor", SmallIcon(2), DecodeError::kNone, PictureFormat::kCursor, 4, 4},
      {"PCX", SmallPcx(), DecodeError::kNone, PictureFormat::kPcx, 3, 2},
      {"PCX too tall", pcx_too_tall, DecodeError::kTooLarge, PictureFormat::kPcx, 0, 0},
      {"GIF", gif, DecodeError::kNone, PictureFormat::kGif, 3, 2},
      {"GIF cut in its first image", gif_cut, DecodeError::kNone, PictureFormat::kGif, 3, 2},
      {"JPEG", jpeg, DecodeError::kNone, PictureFormat::kJpeg, 37, 21},
      {"JPEG cut short", jpeg_cut, DecodeError::kNone, PictureFormat::kJpeg, 37, 21},
      {"five bytes", Text("BM123"), DecodeError::kTooShort, PictureFormat::kBmp, 0, 0},
      {"unknown", Text("hello, world"), DecodeError::kUnknownFormat, PictureFormat::kBmp, 0, 0},
  };
  for (const auto& row : rows) {
    // A cut file can still probe successfully, since only the header is read.
    const auto probed = ProbePicture(row.bytes);
    ASSERT_EQ(probed.error(), row.error) << row.name;
    if (!probed) continue;
    EXPECT_EQ(probed->format, row.format) << row.name;
    EXPECT_EQ(probed->width, row.width) << row.name;
    EXPECT_EQ(probed->height, row.height) << row.name;
    // Whatever decodes, decodes at the size the header told.
    const auto decoded = DecodePicture(row.bytes);
    // Cut files may fail to decode here, and only pictures that decode are held to the probed
    // size.
    if (!decoded) continue;
    EXPECT_EQ(decoded->width, row.width) << row.name;
    EXPECT_EQ(decoded->height, row.height) << row.name;
  }
}

}  // namespace
}  // namespace tavrin
