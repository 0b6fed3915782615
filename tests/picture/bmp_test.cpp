/*
 * Tests the BMP decoder on files built by the test BMP writer. Accepted cases must decode to
 * exactly the pixels ExpectedBgr predicts, and to what ImageMagick reads when it is installed.
 * Refused cases take a valid file, patch one header field or cut it short, and expect one specific
 * DecodeError. Further tests cut files at every length, add trailing bytes, move the pixel rows
 * and decode a file whose width is the side limit.
 */
#include "tool/picture/bmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outside_programs.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

using test::BmpFile;
using test::Dib;
using test::ExpectedBgr;
using test::PatternPalette;
using test::PatternPixels;
using test::PutU32;

// For depths of 8 bits or less a palette is added, with palette_size entries or, when that is 0,
// the full 1 << bpp, so a depth of 4 gives 16 entries.
Dib Pattern(int width, int height, int bpp, std::size_t palette_size = 0) {
  Dib d;
  d.width = width;
  d.height = height;
  d.bpp = bpp;
  d.pixels = PatternPixels(width, height, bpp);
  if (bpp <= 8) d.palette = PatternPalette(palette_size ? palette_size : 1u << bpp);
  return d;
}

struct AcceptedCase {
  std::string name;
  Dib dib;
  bool top_down = false;
};

std::vector<AcceptedCase> AcceptedCases() {
  std::vector<AcceptedCase> cases = {
      {"Bits1", Pattern(9, 5, 1)},  // 9 bits: a row of 2 bytes padded to 4
      {"Bits4OddWidth", Pattern(5, 4, 4)},
      {"Bits8", Pattern(13, 7, 8)},
      {"Bits24RowPadding", Pattern(5, 3, 24)},  // 15 bytes padded to 16
      {"Bits32", Pattern(6, 4, 32)},
      {"Bits24TopDown", Pattern(5, 3, 24), true},
      {"Bits8TopDown", Pattern(7, 6, 8), true},
      {"Bits1TopDown", Pattern(33, 2, 1), true},
      {"OnePixel", Pattern(1, 1, 24)},
  };
  {
    // Fewer colours stored than the depth allows: indices past them are black.
    Dib d = Pattern(16, 4, 8, 5);
    cases.push_back({"Bits8ShortPaletteGivesBlack", d});
    d = Pattern(8, 2, 4, 3);
    cases.push_back({"Bits4ShortPaletteGivesBlack", d});
  }
  {
    Dib d = Pattern(6, 4, 32);
    for (auto& p : d.pixels) p &= 0x00FFFFFF;  // the fourth byte means nothing
    cases.push_back({"Bits32ZeroFourthByte", d});
  }
  {
    Dib d = Pattern(10, 3, 8);
    d.header_size = 12;  // the old header: 16-bit sides, 3-byte colours
    cases.push_back({"CoreHeader8", d});
  }
  {
    Dib d = Pattern(10, 3, 24);
    d.header_size = 108;
    cases.push_back({"V4Header24", d});
    d = Pattern(7, 5, 4);
    d.header_size = 124;
    cases.push_back({"V5Header4", d});
  }
  {
    // The colour count says more than the depth holds.
    Dib d = Pattern(4, 4, 1);
    d.colours_used = 2;
    cases.push_back({"ColoursUsedFull", d});
  }
  return cases;
}

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class BmpAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(BmpAccepted, DecodesEveryPixel) {
  const AcceptedCase& c = GetParam();
  const Bytes file = BmpFile(c.dib, c.top_down);
  const auto picture = DecodeBmp(file);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->format, PictureFormat::kBmp);
  EXPECT_EQ(picture->width, c.dib.width);
  EXPECT_EQ(picture->height, c.dib.height);
  EXPECT_FALSE(picture->HasMask());
  EXPECT_EQ(picture->bgr, ExpectedBgr(c.dib));
}

// ImageMagick, reading the same file, sees the same pixels.
TEST_P(BmpAccepted, MatchesImageMagick) {
  const AcceptedCase& c = GetParam();
  // Both short-palette cases are skipped here, matched by a substring of their names.
  if (c.name.find("ShortPalette") != std::string::npos) {
    GTEST_SKIP() << "ImageMagick refuses indices past the colour table";
  }
  if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const test::TempFolder dir;
  const auto path = dir / "in.bmp";
  const Bytes file = BmpFile(c.dib, c.top_down);
  test::WriteFile(path, file);
  const auto picture = DecodeBmp(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, test::ImageMagickBgr(path));
}

INSTANTIATE_TEST_SUITE_P(, BmpAccepted, ::testing::ValuesIn(AcceptedCases()), test::RowName());

// Header offsets inside a BMP file with a 40-byte info header.
constexpr std::size_t kPixelOffset = 10;
// The file header is 14 bytes and the info header begins with its 4-byte size, so width sits at 14
// + 4 = 18 and height at 22. The 2-byte bit depth sits at 28, after the 2-byte plane count,
// compression at 30, and the colours-used count at 14 + 32 = 46.
constexpr std::size_t kWidth = 18;
constexpr std::size_t kHeight = 22;
constexpr std::size_t kBitsPerPixel = 28;
constexpr std::size_t kCompression = 30;
constexpr std::size_t kColoursUsed = 46;

struct RefusedCase {
  std::string name;
  Bytes file;
  DecodeError error;
};

// Takes the file by value and overwrites four bytes at `at`, so each case patches its own copy of
// one shared valid file.
Bytes Patched(Bytes file, std::size_t at, std::uint32_t value) {
  PutU32(file, at, value);
  return file;
}

std::vector<RefusedCase> RefusedCases() {
  const Bytes rgb = BmpFile(Pattern(4, 4, 24));
  const Bytes indexed = BmpFile(Pattern(4, 4, 8));
  Dib sixteen = Pattern(4, 4, 24);
  // Pixels are masked to 15 bits so that each one fits a 16-bit pixel.
  sixteen.bpp = 16;
  for (auto& p : sixteen.pixels) p &= 0x7FFF;
  Dib two_bits = Pattern(4, 4, 1);
  two_bits.bpp = 2;
  two_bits.palette = PatternPalette(4);
  Bytes tiny_header = rgb;
  PutU32(tiny_header, 14, 20);  // neither the old 12-byte header nor 40 and up
  Bytes short_palette = indexed;
  short_palette.resize(14 + 40 + 100);  // 256 colours need 1024 bytes
  // Worked values: 0xFFFFFFFC is a signed width of -4, and -16385 is a top-down height of 16385,
  // one past the 16384 side limit. 0x80000000 is the most negative 32-bit height. 16384 x 16384 is
  // 268,435,456 pixels. An offset of 20 points inside the 54 bytes of headers, and the
  // colours-used case keeps only 14 + 40 + 64 bytes, which is 16 palette entries.
  std::vector<RefusedCase> cases = {
      {"RunLength8", Patched(indexed, kCompression, 1), DecodeError::kUnsupported},
      {"RunLength4", Patched(indexed, kCompression, 2), DecodeError::kUnsupported},
      {"BitFields", Patched(rgb, kCompression, 3), DecodeError::kUnsupported},
      {"EmbeddedJpeg", Patched(rgb, kCompression, 4), DecodeError::kUnsupported},
      {"Bits16", BmpFile(sixteen), DecodeError::kUnsupported},
      {"Bits2", BmpFile(two_bits), DecodeError::kUnsupported},
      {"Bits0", Patched(rgb, kBitsPerPixel, 0), DecodeError::kUnsupported},
      {"HeaderSize20", tiny_header, DecodeError::kCorrupt},
      {"WidthZero", Patched(rgb, kWidth, 0), DecodeError::kCorrupt},
      {"HeightZero", Patched(rgb, kHeight, 0), DecodeError::kCorrupt},
      {"WidthNegative", Patched(rgb, kWidth, 0xFFFFFFFC), DecodeError::kCorrupt},
      {"WidthOverLimit", Patched(rgb, kWidth, limits::kMaxSide + 1), DecodeError::kTooLarge},
      {"HeightOverLimitTopDown", Patched(rgb, kHeight, static_cast<std::uint32_t>(-16385)),
       DecodeError::kTooLarge},
      {"HeightMostNegative", Patched(rgb, kHeight, 0x80000000u), DecodeError::kTooLarge},
      {"HugeSidesOverflowing", Patched(Patched(rgb, kWidth, 0x7FFFFFFF), kHeight, 0x7FFFFFFF),
       DecodeError::kTooLarge},
      // Each side within the limit, the product 16384 x 16384 beyond it.
      {"PixelCountOverLimit", Patched(Patched(rgb, kWidth, 16384), kHeight, 16384),
       DecodeError::kTooLarge},
      // Within every limit, but the body holds 4 x 4 pixels.
      {"LargeSidesTinyBody", Patched(Patched(rgb, kWidth, 16384), kHeight, 4096),
       DecodeError::kTruncated},
      {"PixelOffsetPastEnd", Patched(rgb, kPixelOffset, 100000), DecodeError::kTruncated},
      {"PixelOffsetNearMax", Patched(rgb, kPixelOffset, 0xFFFFFFF0), DecodeError::kTruncated},
      {"PixelOffsetInsideHeader", Patched(rgb, kPixelOffset, 20), DecodeError::kCorrupt},
      {"HeaderSizePastEnd", Patched(indexed, 14, 0x7FFFFFFF), DecodeError::kTruncated},
      {"PaletteCutShort", short_palette, DecodeError::kTruncated},
      {"ColoursUsedHuge",
       Patched(Bytes(indexed.begin(), indexed.begin() + 14 + 40 + 64), kColoursUsed, 0xFFFFFFFF),
       DecodeError::kTruncated},
      {"NotBm", Patched(rgb, 0, 0x0000'4142), DecodeError::kUnknownFormat},
  };
  // A row of 4 pixels at 24 bits is 12 bytes, already a multiple of 4, so dropping the final byte
  // leaves the last row one byte short with no padding to absorb the loss.
  Bytes last_row_short = rgb;
  last_row_short.pop_back();
  cases.push_back({"LastRowShort", last_row_short, DecodeError::kTruncated});
  return cases;
}

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class BmpRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BmpRefused, GivesNothing) {
  const auto picture = DecodeBmp(GetParam().file);
  EXPECT_FALSE(picture);
  EXPECT_EQ(picture.error(), GetParam().error) << DecodeErrorText(picture.error());
}

INSTANTIATE_TEST_SUITE_P(, BmpRefused, ::testing::ValuesIn(RefusedCases()), test::RowName());

// The whole file must decode first, so each failure below comes from the cut; every prefix, from 0
// bytes up to one short of the full length, must be refused.
TEST(Bmp, EveryCutGivesNothing) {
  for (const Dib& d : {Pattern(5, 3, 24), Pattern(9, 4, 1), Pattern(6, 2, 32)}) {
    const Bytes file = BmpFile(d);
    ASSERT_TRUE(DecodeBmp(file));
    for (std::size_t n = 0; n < file.size(); ++n) {
      EXPECT_FALSE(DecodeBmp(ByteView(file).first(n))) << "cut to " << n << " bytes";
    }
  }
}

// Rows carry padding and stray bytes after the picture; neither matters.
TEST(Bmp, IgnoresBytesAfterTheRowsAndAWrongFileSize) {
  const Dib d = Pattern(3, 3, 24);
  Bytes file = BmpFile(d);
  // The 3-pixel, 24-bit rows are 9 bytes padded to 12; 100 extra bytes follow them, and the file
  // size field at offset 2 is set to 7.
  file.insert(file.end(), 100, 0xEE);
  PutU32(file, 2, 7);  // file size field
  const auto picture = DecodeBmp(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, ExpectedBgr(d));
}

// Writers put the rows anywhere past the colour table.
TEST(Bmp, ReadsRowsAtTheStoredOffset) {
  const Dib d = Pattern(4, 2, 4);
  Bytes file = BmpFile(d);
  // Rows normally follow the 14 + 40 bytes of headers and 16 four-byte palette entries, starting
  // at 118. Ten filler bytes are inserted there, and the pixel offset is moved to 128 to skip
  // them.
  const std::size_t offset = 14 + 40 + 16 * 4;
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(offset), 10, 0xAB);
  PutU32(file, kPixelOffset, static_cast<std::uint32_t>(offset + 10));
  const auto picture = DecodeBmp(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, ExpectedBgr(d));
}

TEST(Bmp, DecodesThePixelLimitExactly) {
  // A 1-bit row of 16384 pixels is 2048 bytes, already a multiple of 4, and the decoder must
  // accept a width equal to kMaxSide.
  const Dib d = Pattern(static_cast<int>(limits::kMaxSide), 2, 1);
  const auto picture = DecodeBmp(BmpFile(d));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 16384);
  EXPECT_EQ(picture->bgr, ExpectedBgr(d));
}

}  // namespace
}  // namespace tavrin
