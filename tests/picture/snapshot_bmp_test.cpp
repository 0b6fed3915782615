/*
 * Checks that EncodeSnapshotBmp writes the exact bytes of a 24-bit BMP and that DecodeBmp reads
 * them back, then checks FlattenMask. Pixels builds blue, green, red rows from the top, and U16
 * and U32 read little-endian header fields from the encoded file.
 */
#include "tool/picture/snapshot_bmp.h"

#include <gtest/gtest.h>

#include <vector>

#include "tool/picture/bmp.h"

namespace tavrin {
namespace {

std::uint32_t U32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint32_t U16(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}

// Each byte is i * 7 + i / 3 cut to eight bits, so neighbouring bytes differ and a swapped,
// shifted or dropped row shows as a mismatch.
Bytes Pixels(int width, int height) {
  Bytes bgr;
  for (int i = 0; i < width * height * 3; ++i)
    bgr.push_back(static_cast<std::uint8_t>(i * 7 + i / 3));
  return bgr;
}

TEST(SnapshotBmp, HundredSquareIsTheSnapshotLayout) {
  const Bytes file = EncodeSnapshotBmp({Pixels(100, 100), 100, 100});
  // 54 header bytes plus 100 rows of 300 bytes; 300 is already a multiple of 4, so the rows carry
  // no padding.
  ASSERT_EQ(file.size(), 30054u);
  struct Field {
    std::size_t at;
    int size;
    std::uint32_t value;
  };
  // Each entry is an offset, a field width in bytes and the expected value, for example 54 as the
  // pixel offset and 30000 as the pixel bytes.
  const Field fields[] = {
      {0, 2, 0x4D42}, {2, 4, 30054}, {6, 2, 0},  {8, 2, 0},   {10, 4, 54}, {14, 4, 40},
      {18, 4, 100},   {22, 4, 100},  {26, 2, 1}, {28, 2, 24}, {30, 4, 0},  {34, 4, 30000},
      {38, 4, 0},     {42, 4, 0},    {46, 4, 0}, {50, 4, 0},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(f.size == 2 ? U16(file, f.at) : U32(file, f.at), f.value) << "offset " << f.at;
  }
}

TEST(SnapshotBmp, BottomRowFirstPaddedRows) {
  // 3 x 2: rows of 9 bytes padded to 12.
  const Bytes bgr = Pixels(3, 2);
  const Bytes file = EncodeSnapshotBmp({bgr, 3, 2});
  ASSERT_EQ(file.size(), 54u + 24u);
  EXPECT_EQ(U32(file, 34), 24u);
  // Rows are stored bottom first, so file bytes 54 to 62 hold input bytes 9 to 17, which are the
  // second input row.
  const Bytes bottom(file.begin() + 54, file.begin() + 63);
  EXPECT_EQ(bottom, Bytes(bgr.begin() + 9, bgr.end()));
  EXPECT_EQ(Bytes(file.begin() + 63, file.begin() + 66), Bytes(3, 0));
  const Bytes top(file.begin() + 66, file.begin() + 75);
  EXPECT_EQ(top, Bytes(bgr.begin(), bgr.begin() + 9));
}

TEST(SnapshotBmp, ReadsBackAsTheSamePixels) {
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{1, 1}, {2, 5}, {3, 2}, {100, 100}, {101, 3}}) {
    const Bytes bgr = Pixels(w, h);
    const Bytes file = EncodeSnapshotBmp({bgr, w, h});
    // Rows round up to whole 4-byte words: w = 101 gives (2424 + 31) / 32 * 4 = 304 for 303 pixel
    // bytes.
    const std::size_t row = static_cast<std::size_t>((24 * w + 31) / 32 * 4);
    EXPECT_EQ(file.size(), 54 + row * static_cast<std::size_t>(h));
    const auto picture = DecodeBmp(file);
    ASSERT_TRUE(picture) << w << " x " << h;
    EXPECT_EQ(picture->width, w);
    EXPECT_EQ(picture->height, h);
    EXPECT_EQ(picture->bgr, bgr) << w << " x " << h;
  }
}

TEST(SnapshotBmp, MismatchedInputGivesEmptyBytes) {
  EXPECT_TRUE(EncodeSnapshotBmp({{}, 0, 1}).empty());
  EXPECT_TRUE(EncodeSnapshotBmp({{}, 1, 0}).empty());
  EXPECT_TRUE(EncodeSnapshotBmp({Pixels(1, 1), -1, -1}).empty());
  EXPECT_TRUE(EncodeSnapshotBmp({Pixels(2, 1), 2, 2}).empty());
  EXPECT_TRUE(EncodeSnapshotBmp({Pixels(2, 1), 1, 1}).empty());
  // Pixels(3, 4) is 36 bytes, which equals 3 * 3 * 4, so only the channel count can cause the
  // rejection.
  EXPECT_TRUE(EncodeSnapshotBmp({Pixels(3, 4), 3, 3, 4}).empty());  // 4 channels
}

TEST(FlattenMask, MaskedPixelsTakeTheColour) {
  Picture icon;
  icon.format = PictureFormat::kIcon;
  icon.width = 2;
  icon.height = 1;
  icon.bgr = {1, 2, 3, 4, 5, 6};
  icon.mask = {1, 0};
  const Picture flat = FlattenMask(icon, Rgb{0xFF, 0x80, 0x00});
  EXPECT_FALSE(flat.HasMask());
  EXPECT_EQ(flat.format, PictureFormat::kIcon);
  // The masked first pixel takes the colour in blue, green, red order, and the unmasked second
  // pixel keeps 4, 5, 6.
  EXPECT_EQ(flat.bgr, (Bytes{0x00, 0x80, 0xFF, 4, 5, 6}));
}

TEST(FlattenMask, PictureWithoutMaskIsUnchanged) {
  Picture bmp;
  bmp.width = 1;
  bmp.height = 1;
  bmp.bgr = {9, 8, 7};
  EXPECT_EQ(FlattenMask(bmp, Rgb{255, 255, 255}).bgr, bmp.bgr);
}

}  // namespace
}  // namespace tavrin
