/*
 * Tests the JPEG decoder by comparing DecodeJpeg, DecodeJpegRows and DecodeJpegTopLeft against
 * libjpeg called directly on files that EncodeJpeg writes from a JpegSpec. Accepted cases must
 * match the reference byte for byte. CMYK cases are checked against a light formula inside flat
 * colour blocks, and the row and top-left decoders against the whole decode. Refused cases patch
 * the frame sides or cut the data, and they expect a given DecodeError with nothing written to
 * stderr.
 */
#include "tool/picture/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/support/jpeg_writer.h"
#include "tests/support/outside_programs.h"
#include "tests/support/picture_writers.h"

namespace tavrin {
namespace {

using test::EncodeJpeg;
using test::JpegSpec;

// The reference: libjpeg called directly, blue-green-red out, with the
// library's default settings and an optional scale M/8.
struct Reference {
  int width = 0;
  int height = 0;
  Bytes bgr;
};

Reference ReferenceDecode(const Bytes& file, unsigned scale_num = 8) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  // The standard error manager ends the process on a fatal error, so the reference runs only on
  // files known to decode.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  // JCS_EXT_BGR is a libjpeg-turbo colour space that writes blue, green and red for each pixel,
  // the same layout as Picture::bgr.
  cinfo.out_color_space = JCS_EXT_BGR;
  cinfo.scale_num = scale_num;
  // scale_num over 8: the default 8 is full size, and 4 would be half.
  cinfo.scale_denom = 8;
  jpeg_start_decompress(&cinfo);
  Reference ref;
  ref.width = static_cast<int>(cinfo.output_width);
  ref.height = static_cast<int>(cinfo.output_height);
  // A buffer of width * height * 3 bytes, filled row by row.
  ref.bgr.assign(std::size_t{cinfo.output_width} * cinfo.output_height * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Points at the row for the current output_scanline, which jpeg_read_scanlines advances by one
    // on each call.
    JSAMPROW row = ref.bgr.data() + std::size_t{cinfo.output_scanline} * cinfo.output_width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return ref;
}

struct AcceptedCase {
  std::string name;
  JpegSpec spec;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class JpegAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(JpegAccepted, MatchesLibjpegCalledDirectly) {
  const Bytes file = EncodeJpeg(GetParam().spec);
  const auto picture = DecodeJpeg(file);
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  const Reference ref = ReferenceDecode(file);
  EXPECT_EQ(picture->format, PictureFormat::kJpeg);
  EXPECT_EQ(picture->width, ref.width);
  EXPECT_EQ(picture->height, ref.height);
  // JPEG carries no transparency, so the decoded picture has no mask.
  EXPECT_FALSE(picture->HasMask());
  EXPECT_EQ(picture->bgr, ref.bgr);
}

INSTANTIATE_TEST_SUITE_P(
    , JpegAccepted,
    ::testing::ValuesIn(std::vector<AcceptedCase>{
        {"Baseline", {}},
        {"OddSize", {.width = 17, .height = 13}},
        {"Progressive", {.width = 40, .height = 24, .progressive = true}},
        {"Grey", {.input = JCS_GRAYSCALE}},
        {"GreyProgressive",
         {.width = 33, .height = 9, .input = JCS_GRAYSCALE, .progressive = true}},
        {"StoredAsRgb", {.stored = JCS_RGB}},
        {"RestartMarkers", {.width = 64, .height = 32, .restart_interval = 1}},
        {"Arithmetic", {.arithmetic = true}},
        {"OnePixel", {.width = 1, .height = 1}},
        {"HundredSquare", {.width = 100, .height = 100}},
    }),
    test::RowName());

// Four-component pictures: libjpeg gives the stored samples; ink becomes
// light as (255 - C)(255 - K) / 255, and Adobe's writers store every
// sample inverted.
struct CmykCase {
  std::string name;
  JpegSpec spec;
  bool inverted;
};

void PrintTo(const CmykCase& c, std::ostream* os) { *os << c.name; }

class JpegCmyk : public ::testing::TestWithParam<CmykCase> {};

TEST_P(JpegCmyk, BecomesBlueGreenRed) {
  const JpegSpec& s = GetParam().spec;
  // Flat blocks of 16 x 16, checked away from their edges, where neither
  // the lossy coding nor the chroma subsampling of YCCK mixes colours.
  Bytes samples;
  const std::uint8_t colours[4][4] = {
      {0, 0, 0, 0}, {255, 0, 128, 40}, {30, 200, 90, 0}, {10, 20, 30, 255}};
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // Picks the colour by 16 x 16 block: in a 32 x 32 picture the blocks take colours 0, 1 (top)
      // and 2, 3 (bottom), and at x 32 the block index 2 wraps to colour 2.
      const auto& c = colours[(x / 16 + y / 16 * 2) % 4];
      samples.insert(samples.end(), c, c + 4);
    }
  }
  const auto picture = DecodeJpeg(EncodeJpeg(s, samples));
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // Checks only the middle 8 x 8 of each block, from offset 4 to 11.
      if (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11) continue;
      const auto i = static_cast<std::size_t>(y * s.width + x);
      int light[4];
      for (std::size_t c = 0; c < 4; ++c) {
        const int stored = samples[i * 4 + c];
        // Adobe writers store the light directly; plain CMYK stores ink, which is turned into
        // light as 255 - ink.
        light[c] = GetParam().inverted ? stored : 255 - stored;
      }
      // Blue comes from Y, green from M and red from C, each times K. Plain {255, 0, 128, 40}
      // gives light {0, 255, 127, 215}, so blue is 107, green 215 and red 0.
      const int want[3] = {light[2] * light[3] / 255, light[1] * light[3] / 255,
                           light[0] * light[3] / 255};
      for (std::size_t c = 0; c < 3; ++c) {
        // A margin of 4 allows for lossy coding, even at quality 100.
        EXPECT_NEAR(picture->bgr[i * 3 + c], want[c], 4)
            << "x " << x << " y " << y << " channel " << c;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , JpegCmyk,
    ::testing::ValuesIn(std::vector<CmykCase>{
        {"AdobeInverted", {.width = 32, .height = 32, .input = JCS_CMYK, .quality = 100}, true},
        {"AdobeYcck",
         {.width = 32, .height = 32, .input = JCS_CMYK, .stored = JCS_YCCK, .quality = 100},
         true},
        {"PlainCmyk",
         {.width = 32, .height = 32, .input = JCS_CMYK, .adobe_marker = false, .quality = 100},
         false},
        {"AdobeProgressive",
         {.width = 48, .height = 32, .input = JCS_CMYK, .progressive = true, .quality = 100},
         true},
    }),
    test::RowName());

// Rows handed over one at a time are the rows of the whole decode, in
// order; data damaged below the first rows still gives nothing.
struct RowCollector final : RowSink {
  // begun counts Begin calls, and the test requires exactly one.
  int width = 0, height = 0, begun = 0;
  Bytes bgr;
  void Begin(int w, int h) override {
    width = w;
    height = h;
    ++begun;
  }
  void Row(std::span<const std::uint8_t> row) override {
    // Each row must be width * 3 bytes, one BGR triple per pixel.
    EXPECT_EQ(row.size(), static_cast<std::size_t>(width) * 3);
    bgr.insert(bgr.end(), row.begin(), row.end());
  }
};

TEST(Jpeg, RowsAreTheWholeDecodeInOrderTable) {
  struct Row {
    const char* name;
    JpegSpec spec;
  };
  const Row rows[] = {
      {"4:2:0, 333 x 257", {.width = 333, .height = 257, .luma_h = 2, .luma_v = 2}},
      {"4:2:2, progressive",
       {.width = 97, .height = 61, .progressive = true, .luma_h = 2, .luma_v = 1}},
      {"grey, one row", {.width = 40, .height = 1, .input = JCS_GRAYSCALE}},
      {"CMYK", {.width = 20, .height = 18, .input = JCS_CMYK}},
  };
  for (const Row& row : rows) {
    const Bytes file = EncodeJpeg(row.spec);
    const auto whole = DecodeJpeg(file);
    ASSERT_TRUE(whole) << row.name;
    RowCollector collected;
    // Returns only the size; the pixels reach the sink, which must hold the same bytes as the
    // whole decode.
    const auto size = DecodeJpegRows(file, collected);
    ASSERT_TRUE(size) << row.name << ": " << DecodeErrorText(size.error());
    EXPECT_EQ(collected.begun, 1) << row.name;
    EXPECT_EQ(size->width, whole->width) << row.name;
    EXPECT_EQ(size->height, whole->height) << row.name;
    EXPECT_EQ(collected.bgr, whole->bgr) << row.name;

    // Three quarters of the file with no end marker: early rows may already have gone to the sink,
    // yet the result must be kTruncated.
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 3 / 4));
    RowCollector partial;
    EXPECT_EQ(DecodeJpegRows(cut, partial).error(), DecodeError::kTruncated) << row.name;
  }
}

// Offsets of the height and width in a start-of-frame segment.
std::size_t FrameSidesAt(const Bytes& file) {
  // Starts past the start-of-image marker and looks for a frame marker: C0 is baseline, C2
  // progressive and C9 arithmetic. After the marker come a 2-byte length and 1-byte precision,
  // then height and width, so the sides begin at i + 5. The function returns 0 when no frame is
  // found.
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2 || file[i + 1] == 0xC9)) {
      return i + 5;
    }
  }
  return 0;
}

// Writes the sides big-endian, height first, so 16385 becomes 0x40, 0x01.
Bytes WithSides(Bytes file, unsigned width, unsigned height) {
  const std::size_t at = FrameSidesAt(file);
  file[at] = static_cast<std::uint8_t>(height >> 8);
  file[at + 1] = static_cast<std::uint8_t>(height);
  file[at + 2] = static_cast<std::uint8_t>(width >> 8);
  file[at + 3] = static_cast<std::uint8_t>(width);
  return file;
}

struct RefusedCase {
  std::string name;
  Bytes file;
  DecodeError error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class JpegRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JpegRefused, GivesNothingAndSaysNothing) {
  ::testing::internal::CaptureStderr();
  const auto picture = DecodeJpeg(GetParam().file);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(picture);
  EXPECT_EQ(picture.error(), GetParam().error) << DecodeErrorText(picture.error());
}

std::vector<RefusedCase> RefusedCases() {
  const Bytes ok = EncodeJpeg({});
  const Bytes progressive = EncodeJpeg({.width = 32, .height = 32, .progressive = true});
  Bytes no_end = ok;
  no_end.resize(no_end.size() - 2);  // the end-of-image marker
  Bytes scan_cut = ok;
  scan_cut.resize(scan_cut.size() - 20);
  scan_cut.insert(scan_cut.end(), {0xFF, 0xD9});  // the scan meets the end marker early
  // A start-of-image marker followed by bytes that are no marker.
  Bytes garbage = {0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8};
  // The cases place the limits: 16385 wide is refused, 16384 x 4097 is refused, and 16384 x 4096
  // gets past the size checks to kTruncated. That points to a cap of 16384 on width and of
  // 67,108,864 on pixels.
  return {
      {"WiderThanTheLimit", WithSides(ok, 16385, 16), DecodeError::kTooLarge},
      {"MostPixelsOverTheLimit", WithSides(ok, 16384, 4097), DecodeError::kTooLarge},
      {"HugestSides", WithSides(ok, 65535, 65535), DecodeError::kTooLarge},
      {"WidthZero", WithSides(ok, 0, 16), DecodeError::kCorrupt},
      // Within the limits, with the data of 16 x 16.
      {"LargeSidesTinyBody", WithSides(ok, 16384, 4096), DecodeError::kTruncated},
      // A progressive picture holds all its coefficients: 8000 x 8000 with
      // colour halved needs 192 MB of them, which libjpeg is not given.
      {"ProgressiveCoefficientsPastTheMemoryCap", WithSides(progressive, 8000, 8000),
       DecodeError::kTooLarge},
      {"ProgressiveLargeSidesTinyBody", WithSides(progressive, 4000, 4000),
       DecodeError::kTruncated},
      {"NoEndMarker", no_end, DecodeError::kTruncated},
      {"ScanEndsEarly", scan_cut, DecodeError::kTruncated},
      {"GarbageAfterStart", garbage, DecodeError::kTruncated},
      {"TwoComponents", EncodeJpeg({.width = 8, .height = 8, .input = JCS_UNKNOWN}),
       DecodeError::kUnsupported},
      // 1 + 3 x 63 x 3 scans: a valid progression, but past what we read.
      {"HundredsOfScans", EncodeJpeg({.width = 8, .height = 8, .quality = 100, .many_scans = 3}),
       DecodeError::kTooLarge},
      // 1 + 3 x 63 scans.
      {"ScanPastTheScanLimit",
       EncodeJpeg({.width = 8, .height = 8, .quality = 100, .many_scans = 1}),
       DecodeError::kTooLarge},
  };
}

INSTANTIATE_TEST_SUITE_P(, JpegRefused, ::testing::ValuesIn(RefusedCases()), test::RowName());

TEST(Jpeg, EveryCutGivesNothing) {
  // Baseline and progressive files, whose scan data is laid out differently, are cut at every
  // length.
  for (const Bytes& file : {EncodeJpeg({.width = 16, .height = 8}),
                            EncodeJpeg({.width = 16, .height = 8, .progressive = true})}) {
    ASSERT_TRUE(DecodeJpeg(file));
    for (std::size_t n = 0; n < file.size(); ++n) {
      EXPECT_FALSE(DecodeJpeg(ByteView(file).first(n))) << "cut to " << n << " bytes";
    }
  }
}

// Warnings about damage that leaves the picture whole are not refusals,
// and libjpeg prints none of them.
TEST(Jpeg, ToleratesStrayBytesBetweenSegmentsQuietly) {
  Bytes file = EncodeJpeg({});
  // Two stray bytes between the start marker and the next segment, which libjpeg skips with a
  // warning.
  file.insert(file.begin() + 2, {0x12, 0x34});
  file.insert(file.end(), {0x00, 0x11, 0x22});  // after the end marker
  ::testing::internal::CaptureStderr();
  const auto picture = DecodeJpeg(file);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  // The result must equal the reference decode of the clean file, so the stray bytes change
  // nothing.
  EXPECT_EQ(picture->bgr, ReferenceDecode(EncodeJpeg({})).bgr);
}

// Scans are limited in number and in the blocks they visit together; an
// ordinary progression is far inside both.
TEST(Jpeg, ProgressiveScanLimitsTable) {
  struct Row {
    const char* name;
    test::JpegSpec spec;
    bool flat;  // one grey level: cheap to write at a large size
    DecodeError error;
  };
  // In 8 x 8 blocks, 64 passes over 2048 x 200 = 409,600 blocks come to 26,214,400 visits. 24
  // passes over the 2048 x 512 blocks of a 16384 x 4096 picture come to 25,165,824.
  const Row rows[] = {
      {"64 scans, the most",
       {.width = 8, .height = 8, .input = JCS_GRAYSCALE, .many_scans = 1},
       false,
       DecodeError::kNone},
      {"ordinary progression, 4096 x 2048",
       {.width = 4096, .height = 2048, .progressive = true},
       true,
       DecodeError::kNone},
      // 64 passes over 1600 rows of 2048 blocks: more blocks than 24 passes
      // over a picture at the pixel limit.
      {"64 scans over 16384 x 1600",
       {.width = 16384, .height = 1600, .input = JCS_GRAYSCALE, .many_scans = 1},
       true,
       DecodeError::kTooLarge},
  };
  for (const Row& row : rows) {
    // Flat rows fill every sample with 120; the others use the writer's test pattern.
    const Bytes samples =
        row.flat ? Bytes(static_cast<std::size_t>(row.spec.width) *
                             static_cast<std::size_t>(row.spec.height) *
                             static_cast<std::size_t>(test::Components(row.spec.input)),
                         120)
                 : test::TestSamples(row.spec);
    const auto picture = DecodeJpeg(EncodeJpeg(row.spec, samples));
    // A row whose error is kNone expects the decode to succeed.
    EXPECT_EQ(picture.error(), row.error) << row.name << ": " << DecodeErrorText(picture.error());
  }
}

// The top-left part is exactly that part of the whole decode, whatever the
// colour sampling and wherever the cut falls against its blocks; damage
// below the kept rows still gives nothing.
TEST(Jpeg, TopLeftIsTheCropOfTheWholeDecodeTable) {
  struct Row {
    const char* name;
    JpegSpec spec;
    int keep_width, keep_height;
  };
  // At 4:2:0 the coded units are 16 x 16, so 96 = 6 x 16 ends on an edge, and 97 and 33 = 2 x 16 +
  // 1 fall one pixel past one.
  const Row rows[] = {
      {"4:2:0, 333 x 257", {.width = 333, .height = 257, .luma_h = 2, .luma_v = 2}, 100, 100},
      {"4:2:0, cut at a block edge",
       {.width = 250, .height = 170, .luma_h = 2, .luma_v = 2},
       96,
       96},
      {"4:2:0, cut one past a block edge",
       {.width = 250, .height = 170, .luma_h = 2, .luma_v = 2},
       97,
       33},
      {"4:2:0, 1 x 1 kept", {.width = 61, .height = 45, .luma_h = 2, .luma_v = 2}, 1, 1},
      {"4:2:0, one column short of the width",
       {.width = 101, .height = 120, .luma_h = 2, .luma_v = 2},
       100,
       100},
      {"4:2:2, 203 x 119", {.width = 203, .height = 119, .luma_h = 2, .luma_v = 1}, 100, 100},
      {"4:4:4, 150 x 150", {.width = 150, .height = 150, .luma_h = 1, .luma_v = 1}, 100, 100},
      {"grey, 130 x 110", {.width = 130, .height = 110, .input = JCS_GRAYSCALE}, 100, 100},
      {"CMYK, 140 x 105", {.width = 140, .height = 105, .input = JCS_CMYK}, 100, 100},
      {"progressive 4:2:0, 211 x 149",
       {.width = 211, .height = 149, .progressive = true},
       100,
       100},
      {"smaller than kept", {.width = 70, .height = 50}, 100, 100},
      {"wide and low", {.width = 1000, .height = 17}, 100, 100},
      {"narrow and tall", {.width = 17, .height = 1000}, 100, 100},
  };
  for (const Row& row : rows) {
    const Bytes file = EncodeJpeg(row.spec);
    const auto whole = DecodeJpeg(file);
    ASSERT_TRUE(whole) << row.name;
    // Gives the full sides of the file together with the kept top-left picture.
    const auto part = DecodeJpegTopLeft(file, row.keep_width, row.keep_height);
    ASSERT_TRUE(part) << row.name << ": " << DecodeErrorText(part.error());
    EXPECT_EQ(part->full_width, whole->width) << row.name;
    EXPECT_EQ(part->full_height, whole->height) << row.name;
    // When the picture is smaller than the area to keep, all of it is kept: 70 x 50 stays 70 x 50.
    const int w = std::min(row.keep_width, whole->width);
    const int h = std::min(row.keep_height, whole->height);
    ASSERT_EQ(part->picture.width, w) << row.name;
    ASSERT_EQ(part->picture.height, h) << row.name;
    Bytes expected;
    for (int y = 0; y < h; ++y) {
      // Row y of the whole decode starts at y * width * 3; its first w pixels are copied.
      const auto from = whole->bgr.begin() + static_cast<std::ptrdiff_t>(y) * whole->width * 3;
      expected.insert(expected.end(), from, from + w * 3);
    }
    EXPECT_TRUE(part->picture.bgr == expected) << row.name;

    // The data cut in its last rows: the kept rows are long done, but the
    // picture is not whole.
    Bytes cut(file.begin(), file.end() - static_cast<std::ptrdiff_t>(file.size() / 5));
    // An end marker is added, so the file ends cleanly after scan data is lost.
    cut.insert(cut.end(), {0xFF, 0xD9});
    EXPECT_FALSE(DecodeJpeg(cut)) << row.name;
    // The top-left decode must fail too, so it has to read on past its kept rows to the end of the
    // data.
    EXPECT_FALSE(DecodeJpegTopLeft(cut, row.keep_width, row.keep_height)) << row.name;
  }
}

}  // namespace
}  // namespace tavrin
