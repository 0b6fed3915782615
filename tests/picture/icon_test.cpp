/*
 * Tests DecodeIcon on icon and cursor files that IconFile builds in memory from Dib images made by
 * IconImage and wrapped by Entry. Each bitmap has a known pattern of colours, and its mask makes
 * the first column and the last row clear, so ExpectedBgr and the Dib's own and_mask give the
 * exact expected result. The parameterised suites check which directory entry is picked, each bit
 * depth, and a list of damaged files that must fail with a given DecodeError. Single tests cover
 * alpha masks, cursors, PNG entries and every truncation.
 */
#include "tool/picture/icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outside_programs.h"
#include "tests/support/picture_writers.h"

namespace tavrin {
namespace {

using test::Dib;
using test::ExpectedBgr;
using test::IconDib;
using test::IconEntry;
using test::IconFile;
using test::PatternPalette;
using test::PatternPixels;
using test::PutU32;

// The type word of the file header: 1 is reported as PictureFormat::kIcon and 2 as kCursor, while
// 3 is refused with kUnknownFormat.
constexpr std::uint16_t kIcon = 1;
constexpr std::uint16_t kCursor = 2;

// A side x side image of `bpp` bits (32 bits: alpha 0 everywhere) whose
// mask clears the first column and the last row.
Dib IconImage(int side, int bpp) {
  Dib d;
  d.width = side;
  d.height = side;
  d.bpp = bpp;
  d.pixels = PatternPixels(side, side, bpp);
  // At 1, 4 or 8 bits the pixels are palette indices, so a palette of 1 << bpp entries is made,
  // such as 16 entries for 4 bits.
  if (bpp <= 8) d.palette = PatternPalette(1u << bpp);
  if (bpp == 32) {
    for (auto& p : d.pixels) p &= 0xFFFFFF;  // no alpha: the AND mask decides
  }
  // One byte per pixel, row y at y * side, and 1 means clear; with side 5 this marks 5 + 4 = 9
  // pixels clear, because the column and the row share the bottom-left corner.
  d.and_mask.assign(static_cast<std::size_t>(side * side), 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (x == 0 || y == side - 1) d.and_mask[static_cast<std::size_t>(y * side + x)] = 1;
    }
  }
  return d;
}

// The width and height bytes are the sides cast to a byte, so 256 becomes 0. The colour count byte
// is passed apart from bpp, which lets a case declare a count that differs from the real depth.
IconEntry Entry(const Dib& d, int colours) {
  return {static_cast<std::uint8_t>(d.width), static_cast<std::uint8_t>(d.height),
          static_cast<std::uint8_t>(colours), IconDib(d)};
}

// Which image the directory rule picks: entries are given as
// (side, bits per pixel, colour count byte); `chosen` is an index.
struct ChoiceCase {
  std::string name;
  std::vector<std::array<int, 3>> entries;
  std::size_t chosen;
};

// Gives gtest the case name to print for a failing parameter.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class IconChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(IconChoice, PicksTheRightEntry) {
  std::vector<IconEntry> entries;
  // The Dibs are kept next to their entries so that the chosen one can be turned into the expected
  // colours.
  std::vector<Dib> dibs;
  for (const auto& [side, bpp, colours] : GetParam().entries) {
    dibs.push_back(IconImage(side, bpp));
    entries.push_back(Entry(dibs.back(), colours));
    // 256 does not fit the width byte, and the directory writes it as 0.
    if (side == 256) entries.back().width = 0;
  }
  const auto picture = DecodeIcon(IconFile(kIcon, entries));
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  const Dib& want = dibs[GetParam().chosen];
  EXPECT_EQ(picture->width, want.width);
  // Comparing colours as well as width tells apart two entries of the same size, as in
  // First32OfEnoughColours.
  EXPECT_EQ(picture->bgr, ExpectedBgr(want));
}

// The cases fix the rule: pick the first entry 32 wide whose count byte is 0 or at least 16, and
// if there is none, pick the last entry. In TrueColour32AfterAPoorerOne, entry 0 is 32 wide with 2
// colours and is passed over, so entry 1 (32 wide, count 0) is picked.
INSTANTIATE_TEST_SUITE_P(
    , IconChoice,
    ::testing::ValuesIn(std::vector<ChoiceCase>{
        {"Small32Of16Colours", {{{16, 4, 16}}, {{32, 4, 16}}}, 1},
        {"No32TakesTheLast", {{{16, 4, 16}}, {{48, 4, 16}}}, 1},
        {"First32OfEnoughColours", {{{32, 8, 0}}, {{32, 4, 16}}, {{16, 4, 16}}}, 0},
        {"TwoColour32IsPassedOver", {{{32, 1, 2}}, {{16, 4, 16}}}, 1},
        {"EightColour32IsPassedOver", {{{16, 4, 16}}, {{32, 4, 8}}, {{48, 4, 16}}}, 2},
        // The count byte 0 means 256 or more colours: it passes "16 or more".
        {"ColourCountZeroIs256OrMore", {{{32, 24, 0}}, {{16, 4, 16}}}, 0},
        {"TrueColour32AfterAPoorerOne", {{{32, 1, 2}}, {{32, 32, 0}}, {{48, 8, 0}}}, 1},
        // The width byte 0 means 256, never 32.
        {"WidthByteZeroIs256", {{{256, 1, 2}}, {{48, 1, 2}}}, 1},
        {"SingleEntry", {{{48, 8, 0}}}, 0},
    }),
    test::RowName());

struct DepthCase {
  std::string name;
  int bpp;
  int side;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class IconDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(IconDepth, DecodesColoursAndMask) {
  const Dib d = IconImage(GetParam().side, GetParam().bpp);
  // With a single entry that entry is the pick, whatever its count byte says.
  const auto picture = DecodeIcon(IconFile(kIcon, {Entry(d, 0)}));
  ASSERT_TRUE(picture) << DecodeErrorText(picture.error());
  EXPECT_EQ(picture->format, PictureFormat::kIcon);
  EXPECT_EQ(picture->width, d.width);
  EXPECT_EQ(picture->height, d.height);
  EXPECT_EQ(picture->bgr, ExpectedBgr(d));
  // Below 32 bits, and at 32 bits with every alpha 0, the decoded mask must equal the AND mask
  // pixel for pixel.
  EXPECT_EQ(picture->mask, d.and_mask);
}

// Odd sides such as 5, 7 and 9 give rows whose byte length is not a multiple of 4.
INSTANTIATE_TEST_SUITE_P(, IconDepth,
                         ::testing::ValuesIn(std::vector<DepthCase>{
                             {"Bits1", 1, 32},
                             {"Bits1OddSide", 1, 5},  // mask rows padded to 4 bytes
                             {"Bits4", 4, 16},
                             {"Bits8", 8, 32},
                             {"Bits24", 24, 7},
                             {"Bits32NoAlpha", 32, 9},
                         }),
                         test::RowName());

// A 32-bit image's alpha makes the mask: 0 is clear, anything else shows;
// the AND mask beside it is not consulted.
TEST(Icon, AlphaMakesTheMaskOfA32BitImage) {
  // At 4 x 4 the four alphas, cycled by pixel index, repeat along every row: column 0 is clear and
  // the other columns show.
  Dib d = IconImage(4, 32);
  std::vector<std::uint8_t> want_mask;
  const std::uint32_t alphas[] = {0x00, 0x01, 0x80, 0xFF};
  for (std::size_t i = 0; i < d.pixels.size(); ++i) {
    const std::uint32_t a = alphas[i % 4];
    // Keeps the colour and puts the alpha in the top byte, so a = 0x80 gives the pixel 0x80
    // followed by its 24 colour bits.
    d.pixels[i] = (d.pixels[i] & 0xFFFFFF) | a << 24;
    want_mask.push_back(a == 0 ? 1 : 0);
  }
  d.and_mask.assign(d.and_mask.size(), 1);  // says "all clear"; alpha wins
  const auto picture = DecodeIcon(IconFile(kIcon, {Entry(d, 0)}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->mask, want_mask);
  EXPECT_EQ(picture->bgr, ExpectedBgr(d));  // colours as stored, also where clear
}

TEST(Icon, CursorKeepsItsFormat) {
  const Dib d = IconImage(32, 1);
  // A type word of 2 is reported as kCursor, and the AND mask is still read as it is for an icon.
  const auto picture = DecodeIcon(IconFile(kCursor, {Entry(d, 2)}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->format, PictureFormat::kCursor);
  EXPECT_EQ(picture->mask, d.and_mask);
}

// A PNG entry is skipped by nothing: the rule picks, and a picked PNG
// entry gives nothing, while a PNG entry that is not picked does no harm.
TEST(Icon, PngEntries) {
  // The PNG signature and the start of an IHDR chunk header, with no image data after them.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const Dib small = IconImage(16, 4);
  const Dib big = IconImage(32, 8);
  // Width, height and count bytes are all 0, read as 256 x 256 with 256 or more colours, so this
  // entry is never the 32-wide pick.
  const IconEntry png_entry{0, 0, 0, png};
  // No entry is 32 wide, so the last entry, the PNG, is picked and gives kUnsupported, even though
  // a usable 16 x 16 image comes before it.
  const auto png_last = DecodeIcon(IconFile(kIcon, {Entry(small, 16), png_entry}));
  EXPECT_EQ(png_last.error(), DecodeError::kUnsupported);
  // The 32-wide 8-bit entry with count byte 0 is picked, so the PNG before it is never decoded.
  const auto png_first = DecodeIcon(IconFile(kIcon, {png_entry, Entry(big, 0)}));
  ASSERT_TRUE(png_first);
  EXPECT_EQ(png_first->bgr, ExpectedBgr(big));
}

struct RefusedCase {
  std::string name;
  Bytes file;
  DecodeError error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Field offsets: the directory entry of a one-entry file, and its bitmap.
constexpr std::size_t kEntrySize = 14;
// The file opens with a 6-byte header, then one 16-byte entry whose byte count is at 14 and whose
// offset is at 18. The bitmap starts at 22, and its width and height follow a 4-byte header size,
// at 26 and 30.
constexpr std::size_t kEntryOffset = 18;
constexpr std::size_t kDib = 22;

// Takes the file by value, so each case patches its own copy of ok.
Bytes Patched(Bytes file, std::size_t at, std::uint32_t value) {
  PutU32(file, at, value);
  return file;
}

std::vector<RefusedCase> RefusedCases() {
  const Dib d = IconImage(16, 8);
  const Bytes ok = IconFile(kIcon, {Entry(d, 0)});
  Bytes count_too_big = ok;
  // Sets only the low byte of the little-endian 16-bit count at offset 4.
  count_too_big[4] = 200;  // 200 entries declared, the file holds one
  Bytes reserved = ok;
  reserved[0] = 1;
  Bytes odd_type = ok;
  odd_type[2] = 3;
  Bytes no_images = ok;
  no_images[4] = 0;
  Dib sixteen = d;
  // A 16-bit bitmap with no palette, expected to be refused as kUnsupported.
  sixteen.bpp = 16;
  sixteen.palette.clear();
  Dib run_length = d;
  run_length.compression = 1;
  Bytes mask_short = ok;
  mask_short.resize(mask_short.size() - 1);
  // The entry's byte count is lowered to match the shorter file, N - 22 bytes for a file of N
  // bytes. The directory checks then pass and only the mask read runs out.
  PutU32(mask_short, kEntrySize, static_cast<std::uint32_t>(mask_short.size() - kDib));
  // Heights are patched in the bitmap header, where one height counts the colour rows and the mask
  // rows together, and 0xFFFFFFE0 is -32 as a signed value. In OffsetPlusSizeOverflows, 0xFFFFFFF0
  // + 0x20 wraps in 32 bits to 0x10, a sum that would land inside the file.
  return {
      {"CountBeyondTheFile", count_too_big, DecodeError::kTruncated},
      {"ReservedNotZero", reserved, DecodeError::kUnknownFormat},
      {"TypeThree", odd_type, DecodeError::kUnknownFormat},
      {"NoImages", no_images, DecodeError::kUnknownFormat},
      {"OffsetPastTheEnd", Patched(ok, kEntryOffset, 100000), DecodeError::kTruncated},
      {"SizePastTheEnd", Patched(ok, kEntrySize, 100000), DecodeError::kTruncated},
      {"OffsetPlusSizeOverflows", Patched(Patched(ok, kEntryOffset, 0xFFFFFFF0), kEntrySize, 0x20),
       DecodeError::kTruncated},
      {"EntryTooSmallForItsHeader", Patched(ok, kEntrySize, 20), DecodeError::kTruncated},
      {"Bits16", IconFile(kIcon, {Entry(sixteen, 0)}), DecodeError::kUnsupported},
      {"RunLength", IconFile(kIcon, {Entry(run_length, 0)}), DecodeError::kUnsupported},
      {"HeightZero", Patched(ok, kDib + 8, 0), DecodeError::kCorrupt},
      {"HeightOne", Patched(ok, kDib + 8, 1), DecodeError::kCorrupt},  // half of it is 0
      {"HeightNegative", Patched(ok, kDib + 8, 0xFFFFFFE0), DecodeError::kCorrupt},
      {"WidthZero", Patched(ok, kDib + 4, 0), DecodeError::kCorrupt},
      {"HugeSides", Patched(Patched(ok, kDib + 4, 0x7FFFFFFF), kDib + 8, 0x7FFFFFFE),
       DecodeError::kTooLarge},
      {"LargeSidesTinyBody", Patched(Patched(ok, kDib + 4, 8192), kDib + 8, 8192),
       DecodeError::kTruncated},
      {"MaskCutShort", mask_short, DecodeError::kTruncated},
  };
}

class IconRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(IconRefused, GivesNothing) {
  // Failing is not enough: each case must give exactly its listed error.
  const auto picture = DecodeIcon(GetParam().file);
  EXPECT_FALSE(picture);
  EXPECT_EQ(picture.error(), GetParam().error) << DecodeErrorText(picture.error());
}

INSTANTIATE_TEST_SUITE_P(, IconRefused, ::testing::ValuesIn(RefusedCases()), test::RowName());

TEST(Icon, EveryCutGivesNothing) {
  // Two entries at different depths, so the cuts fall in the directory, in the 4-bit bitmap and in
  // the 32-bit one.
  const Bytes file = IconFile(kIcon, {Entry(IconImage(16, 4), 16), Entry(IconImage(9, 32), 0)});
  ASSERT_TRUE(DecodeIcon(file));
  // Prefix lengths run from 0 to size - 1, so every proper prefix must be refused.
  for (std::size_t n = 0; n < file.size(); ++n) {
    EXPECT_FALSE(DecodeIcon(ByteView(file).first(n))) << "cut to " << n << " bytes";
  }
}

}  // namespace
}  // namespace tavrin
