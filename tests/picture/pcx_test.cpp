/*
 * Checks the PCX decoder against pictures built in memory. Paletted and BlackAndWhite fill a Pcx
 * description, PcxFile turns it into bytes, and DecodePcx's BGR output is compared with
 * PcxExpectedBgr. When the convert program is installed, it is also compared with ImageMagick's
 * reading. A second table patches header fields at fixed offsets, or writes malformed
 * descriptions, and checks which DecodeError each one gives. The last two tests cover a run
 * crossing line ends and a file cut to every shorter length.
 */
#include "tool/picture/pcx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outside_programs.h"
#include "tests/support/picture_writers.h"

namespace tavrin {
namespace {

using test::PatternPalette;
using test::Pcx;
using test::PcxExpectedBgr;
using test::PcxFile;
using test::PutU16;

// The left half of each line repeats y * 3, giving one long run per line. The right half changes
// every pixel through 0xC0..0xFF, which the encoder must escape. For example, width 20 at x 10, y
// 0 gives 0xC0 + 50 = 0xF2.
Pcx Paletted(int width, int height, std::uint8_t version = 5) {
  Pcx p;
  p.version = version;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Long runs, single bytes, and values of 0xC0 and up that must be escaped.
      p.pixels.push_back(
          static_cast<std::uint8_t>(x < width / 2 ? y * 3 : 0xC0 + (x * 5 + y) % 64));
    }
  }
  p.palette_rgb = PatternPalette(256);
  return p;
}

// Version 3 with one bit per pixel and no palette set; a pixel is 1 where (x + y) % 3 is 0.
Pcx BlackAndWhite(int width, int height) {
  Pcx p;
  p.version = 3;
  p.bpp = 1;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels.push_back((x + y) % 3 == 0 ? 1 : 0);
  }
  return p;
}

struct AcceptedCase {
  std::string name;
  Pcx pcx;
};

// Prints only the case name, so gtest names and reports the parameter without dumping its bytes.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

std::vector<AcceptedCase> AcceptedCases() {
  std::vector<AcceptedCase> cases = {
      {"Paletted", Paletted(20, 9)},
      {"PalettedOddWidth", Paletted(7, 5)},  // lines padded to an even length
      {"PalettedVersion0", Paletted(8, 3, 0)},
      {"PalettedVersion2", Paletted(8, 3, 2)},
      {"PalettedVersion3", Paletted(8, 3, 3)},
      {"PalettedVersion4", Paletted(8, 3, 4)},
      {"PalettedWide", Paletted(300, 2)},  // runs longer than 63
      {"BlackAndWhite", BlackAndWhite(16, 4)},
      {"BlackAndWhiteOddWidth", BlackAndWhite(11, 6)},
      {"OnePixel", Paletted(1, 1)},
  };
  // With 12 bytes per line for 5 pixels, the decoder must skip 7 padding bytes at the end of every
  // line.
  Pcx padded = Paletted(5, 4);
  padded.bytes_per_line = 12;  // more than the width needs
  cases.push_back({"LongerLines", padded});
  return cases;
}

class PcxAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(PcxAccepted, DecodesEveryPixel) {
  const Pcx& p = GetParam().pcx;
  const auto picture = DecodePcx(PcxFile(p));
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->format, PictureFormat::kPcx);
  EXPECT_EQ(picture->width, p.width);
  EXPECT_EQ(picture->height, p.height);
  EXPECT_EQ(picture->bgr, PcxExpectedBgr(p));
}

TEST_P(PcxAccepted, MatchesImageMagick) {
  const Pcx& p = GetParam().pcx;
  // Skipped cases are only left out of this comparison; DecodesEveryPixel still covers them.
  if (p.bpp == 8 && p.version != 5) {
    GTEST_SKIP() << "ImageMagick reads the palette at the end only in version 5 files";
  }
  if (p.bpp == 1) {
    // ImageMagick 6 draws a set bit black; we light it white, as its later
    // versions do.
    GTEST_SKIP() << "ImageMagick 6 inverts black-and-white PCX";
  }
  if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const test::TempFolder dir;
  const auto path = dir / "in.pcx";
  const Bytes file = PcxFile(p);
  test::WriteFile(path, file);
  const auto picture = DecodePcx(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, test::ImageMagickBgr(path));
}

INSTANTIATE_TEST_SUITE_P(, PcxAccepted, ::testing::ValuesIn(AcceptedCases()), test::RowName());

// Header offsets.
constexpr std::size_t kVersion = 1;
constexpr std::size_t kEncoding = 2;
constexpr std::size_t kBitsPerPixel = 3;
constexpr std::size_t kXMin = 4;
constexpr std::size_t kXMax = 8;
constexpr std::size_t kYMax = 10;
// Planes is a single byte, while XMin, XMax, YMax and bytes per line are 16-bit fields written
// with WithU16 or PutU16.
constexpr std::size_t kPlanes = 65;
constexpr std::size_t kBytesPerLine = 66;

struct RefusedCase {
  std::string name;
  Bytes file;
  DecodeError error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Both helpers take the file by value, so each case patches its own copy and the shared paletted
// and bw bytes stay intact.
Bytes WithByte(Bytes file, std::size_t at, std::uint8_t value) {
  file[at] = value;
  return file;
}
Bytes WithU16(Bytes file, std::size_t at, std::uint16_t value) {
  PutU16(file, at, value);
  return file;
}

std::vector<RefusedCase> RefusedCases() {
  // Cutting the file to 128 bytes leaves the header and nothing after it, which must be refused as
  // too short.
  const Bytes paletted = PcxFile(Paletted(8, 4));
  const Bytes bw = PcxFile(BlackAndWhite(16, 4));
  Bytes header_only = paletted;
  header_only.resize(128);
  Pcx no_marker = Paletted(8, 4);
  no_marker.palette_marker = 0x0B;
  Pcx no_palette = Paletted(8, 4);
  no_palette.palette = false;
  Pcx short_lines = Paletted(8, 4);
  short_lines.bytes_per_line = 7;
  Pcx short_bw_lines = BlackAndWhite(17, 2);
  short_bw_lines.bytes_per_line = 2;  // 17 pixels need 3 bytes
  // Large sides over a body of a few lines.
  Bytes big = WithU16(WithU16(paletted, kXMax, 16383), kYMax, 4095);
  // XMax 16383 and YMax 4095 ask for a 16384 x 4096 picture. Lines of 16384 bytes match that
  // width, so the header passes and the decoder only fails on reaching the end of the small body.
  // By contrast, WidthOverLimit's XMax of 16384 is one pixel too wide.
  PutU16(big, kBytesPerLine, 16384);
  // The palette trailer is a marker byte plus 768 palette bytes (769 in all), so end() - 770 is
  // the last byte of run-length data.
  Bytes data_short = PcxFile(Paletted(8, 4));
  // Drop one byte of run-length data, keep the palette.
  data_short.erase(data_short.end() - 770);
  // A wrong marker byte is kCorrupt, but a file that stops where the 769-byte trailer belongs is
  // kTruncated. Raising XMin to 20 puts it above the XMax of an 8-pixel-wide file.
  return {
      {"Exactly128Bytes", header_only, DecodeError::kTooShort},
      {"Version6", WithByte(paletted, kVersion, 6), DecodeError::kUnsupported},
      {"NotRunLength", WithByte(paletted, kEncoding, 0), DecodeError::kUnsupported},
      {"ThreePlanes", WithByte(paletted, kPlanes, 3), DecodeError::kUnsupported},
      {"FourBits", WithByte(paletted, kBitsPerPixel, 4), DecodeError::kUnsupported},
      {"BlackAndWhiteVersion5", WithByte(bw, kVersion, 5), DecodeError::kUnsupported},
      {"BlackAndWhiteVersion2", WithByte(bw, kVersion, 2), DecodeError::kUnsupported},
      {"BlackAndWhiteFourPlanes", WithByte(bw, kPlanes, 4), DecodeError::kUnsupported},
      {"XMaxBelowXMin", WithU16(paletted, kXMin, 20), DecodeError::kCorrupt},
      {"WidthOverLimit", WithU16(paletted, kXMax, 16384), DecodeError::kTooLarge},
      {"BothSidesAtMost", WithU16(WithU16(paletted, kXMax, 0xFFFF), kYMax, 0xFFFF),
       DecodeError::kTooLarge},
      {"LinesShorterThanTheWidth", PcxFile(short_lines), DecodeError::kCorrupt},
      {"BlackAndWhiteLinesTooShort", PcxFile(short_bw_lines), DecodeError::kCorrupt},
      {"NoPaletteMarker", PcxFile(no_marker), DecodeError::kCorrupt},
      {"NoPalette", PcxFile(no_palette), DecodeError::kTruncated},
      {"LargeSidesTinyBody", big, DecodeError::kTruncated},
      {"RunLengthDataShort", data_short, DecodeError::kTruncated},
  };
}

class PcxRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PcxRefused, GivesNothing) {
  const auto picture = DecodePcx(GetParam().file);
  EXPECT_FALSE(picture);
  EXPECT_EQ(picture.error(), GetParam().error) << DecodeErrorText(picture.error());
}

INSTANTIATE_TEST_SUITE_P(, PcxRefused, ::testing::ValuesIn(RefusedCases()), test::RowName());

// Some writers let a run go on into the next line.
TEST(Pcx, RunsMayCrossLines) {
  // Four 9s per line with 4 bytes per line leave no padding, so one run of 12 covers all three
  // lines exactly. In 0xCC, the top two bits mark a run and the low six bits give the count of 12.
  Pcx p = Paletted(4, 3);
  std::fill(p.pixels.begin(), p.pixels.end(), 9);
  p.bytes_per_line = 4;
  Bytes file = PcxFile(p);
  // Replace the per-line runs by one run of 12.
  Bytes one_run(file.begin(), file.begin() + 128);
  one_run.insert(one_run.end(), {0xCC, 9});
  one_run.insert(one_run.end(), file.end() - 769, file.end());
  const auto picture = DecodePcx(one_run);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->bgr, PcxExpectedBgr(p));
}

// Every prefix shorter than the whole file must fail, even for the black-and-white file that has
// no palette trailer. This means the final run-length byte is always needed.
TEST(Pcx, EveryCutGivesNothing) {
  for (const Bytes& file : {PcxFile(Paletted(9, 5)), PcxFile(BlackAndWhite(12, 3))}) {
    ASSERT_TRUE(DecodePcx(file));
    for (std::size_t n = 0; n < file.size(); ++n) {
      EXPECT_FALSE(DecodePcx(ByteView(file).first(n))) << "cut to " << n << " bytes";
    }
  }
}

}  // namespace
}  // namespace tavrin
