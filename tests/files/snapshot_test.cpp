/*
 * Checks that SnapshotControl turns a BGR buffer into a bitmap with a 54-byte header and rows
 * stored bottom first. It also checks that a wider source is scaled to the requested size in both
 * resampling modes, and that no bytes come back when the sizes and the buffer disagree.
 */
#include "tool/files/snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavrin {
namespace {

// Little-endian: the least significant byte comes first.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

// Every pixel distinct enough to show a row or channel mix-up.
std::vector<std::uint8_t> Gradient(int w, int h) {
  std::vector<std::uint8_t> bgr;
  // Values stay below 256 here, so no channel wraps.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bgr.push_back(static_cast<std::uint8_t>(x));      // blue
      bgr.push_back(static_cast<std::uint8_t>(y));      // green
      bgr.push_back(static_cast<std::uint8_t>(x ^ y));  // red
    }
  }
  return bgr;
}

TEST(SnapshotControlTest, SameSizeIsLaidOutBottomRowFirst) {
  const auto bgr = Gradient(100, 100);
  const Bytes file = SnapshotControl({bgr, 100, 100}, 100, 100, Resampling::kAverage);
  // 54 header bytes plus 100 rows of 300 bytes make 30054. 300 is a multiple of four, so the rows
  // carry no padding.
  ASSERT_EQ(file.size(), 30054u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32(file, 2), 30054u);
  EXPECT_EQ(U32(file, 10), 54u);
  EXPECT_EQ(U32(file, 18), 100u);
  EXPECT_EQ(U32(file, 22), 100u);
  for (int y = 0; y < 100; ++y) {
    // Image row 0 is stored last, at 54 + 99 * 300 = 29754.
    const std::size_t row = 54 + static_cast<std::size_t>(99 - y) * 300;
    for (int x = 0; x < 100; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
      ASSERT_EQ(file[at], x);
      ASSERT_EQ(file[at + 1], y);
      ASSERT_EQ(file[at + 2], x ^ y);
    }
  }
}

TEST(SnapshotControlTest, ALargerControlIsScaledToTheRequestedSize) {
  // 200 x 100: left half black, right half white. Squeezed to 100 x 100 the
  // left 50 columns are black and the right 50 white.
  std::vector<std::uint8_t> bgr;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) bgr.insert(bgr.end(), 3, x < 100 ? 0 : 255);
  }
  for (Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
    const Bytes file = SnapshotControl({bgr, 200, 100}, 100, 100, mode);
    ASSERT_EQ(file.size(), 30054u);
    EXPECT_EQ(U32(file, 18), 100u);
    // File row 37 is image row 62. Halving the width puts source columns 98 and 99 behind output
    // column 49, and columns 100 and 101 behind column 50, so either mode gives pure values there.
    const std::size_t row = 54 + 37 * 300;
    EXPECT_EQ(file[row + 49 * 3], 0);
    EXPECT_EQ(file[row + 50 * 3], 255);
  }
}

TEST(SnapshotControlTest, FailuresGiveNoBytes) {
  const auto bgr = Gradient(100, 100);
  // 100 x 99 needs 29700 bytes but the buffer holds 30000; the 200 x 100 case below claims 60000.
  EXPECT_TRUE(SnapshotControl({bgr, 100, 99}, 100, 100, Resampling::kAverage).empty());
  EXPECT_TRUE(SnapshotControl({{}, 0, 0}, 100, 100, Resampling::kAverage).empty());
  EXPECT_TRUE(SnapshotControl({bgr, 100, 100}, 0, 100, Resampling::kAverage).empty());
  EXPECT_TRUE(SnapshotControl({bgr, 200, 100}, 100, 100, Resampling::kAverage).empty());
  // As many bytes as 100 x 75 pixels of 4 channels: still not a control's image.
  EXPECT_TRUE(SnapshotControl({bgr, 100, 75, 4}, 100, 75, Resampling::kAverage).empty());
}

}  // namespace
}  // namespace tavrin
