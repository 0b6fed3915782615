#include "tool/picture/resample.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrin {
namespace {

using Raster = std::vector<std::uint8_t>;

// A raster whose every sample differs from its neighbours.
Raster Pattern(int w, int h, int channels) {
  Raster r(static_cast<std::size_t>(w * h * channels));
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  return r;
}

std::uint8_t At(const Raster& r, int w, int channels, int x, int y, int c = 0) {
  return r[static_cast<std::size_t>((y * w + x) * channels + c)];
}

TEST(StretchTest, SameSizeIsAPlainCopyInBothModes) {
  const Raster src = Pattern(13, 7, 3);
  EXPECT_EQ(Stretch({src, 13, 7, 3}, 13, 7, Resampling::kAverage), src);
  EXPECT_EQ(Stretch({src, 13, 7, 3}, 13, 7, Resampling::kNearest), src);
}

TEST(StretchTest, HalvingAveragesEachTwoByTwoBlockRoundingHalvesUp) {
  // One channel, 4 x 2 -> 2 x 1: blocks {10, 20, 30, 41} and {0, 0, 0, 2}.
  const Raster src = {10, 20, 0, 0,  //
                      30, 41, 0, 2};
  const Raster out = Stretch({src, 4, 2, 1}, 2, 1, Resampling::kAverage);
  EXPECT_EQ(out, (Raster{25, 1}));  // 101/4 = 25.25 -> 25; 2/4 = 0.5 -> 1
}

TEST(StretchTest, ThreeToTwoWeighsPartlyCoveredPixelsByTheirArea) {
  // Destination pixel 0 covers source 0 fully and half of source 1.
  const Raster src = {0, 90, 255};
  EXPECT_EQ(Stretch({src, 3, 1, 1}, 2, 1, Resampling::kAverage), (Raster{30, 200}));
}

TEST(StretchTest, ShrinkingKeepsTheFirstAndLastSourceColumns) {
  // 200 x 100 -> 100 x 100: the outermost columns still count half each.
  Raster src(200 * 100, 0);
  for (int y = 0; y < 100; ++y) {
    src[static_cast<std::size_t>(y * 200)] = 200;
    src[static_cast<std::size_t>(y * 200 + 199)] = 255;
  }
  const Raster out = Stretch({src, 200, 100, 1}, 100, 100, Resampling::kAverage);
  ASSERT_EQ(out.size(), 100u * 100u);
  for (int y = 0; y < 100; ++y) {
    EXPECT_EQ(At(out, 100, 1, 0, y), 100) << y;
    EXPECT_EQ(At(out, 100, 1, 99, y), 128) << y;  // 127.5 rounds up
    EXPECT_EQ(At(out, 100, 1, 50, y), 0) << y;
  }
}

TEST(StretchTest, DoublingRepeatsEachPixelInBothModes) {
  const Raster src = Pattern(50, 50, 3);
  for (Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
    const Raster out = Stretch({src, 50, 50, 3}, 100, 100, mode);
    ASSERT_EQ(out.size(), 100u * 100u * 3u);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(At(out, 100, 3, x, y, c), At(src, 50, 3, x / 2, y / 2, c))
              << x << "," << y << " mode " << static_cast<int>(mode);
        }
      }
    }
  }
}

TEST(StretchTest, AveragingAUniformPictureGivesTheSameColour) {
  // The resize pane's usual case: rounding must not drift the colour.
  Raster src(500 * 375 * 4);
  for (std::size_t i = 0; i < src.size(); ++i)
    src[i] = static_cast<std::uint8_t>(17 + (i % 4) * 60);
  const Raster out = Stretch({src, 500, 375, 4}, 100, 100, Resampling::kAverage);
  ASSERT_EQ(out.size(), 100u * 100u * 4u);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 17 + (i % 4) * 60) << i;
}

TEST(StretchTest, NearestTakesThePixelUnderEachCentre) {
  struct Row {
    int src_w;
    int dst_w;
    Raster picks;  // source column taken by each destination column
  };
  const Row rows[] = {
      {3, 7, {0, 0, 1, 1, 1, 2, 2}},
      {7, 3, {1, 3, 5}},
      {200, 4, {25, 75, 125, 175}},
      {1, 3, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    Raster src(static_cast<std::size_t>(row.src_w));
    for (int x = 0; x < row.src_w; ++x)
      src[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x);
    EXPECT_EQ(Stretch({src, row.src_w, 1, 1}, row.dst_w, 1, Resampling::kNearest), row.picks)
        << row.src_w << " -> " << row.dst_w;
    // Rows follow the same rule.
    Raster column = Stretch({src, 1, row.src_w, 1}, 1, row.dst_w, Resampling::kNearest);
    EXPECT_EQ(column, row.picks) << "rows " << row.src_w << " -> " << row.dst_w;
  }
}

TEST(StretchTest, IntoARasterGivesWhatStretchGives) {
  struct Row {
    int src_w, src_h, channels, dst_w, dst_h;
  };
  const Row rows[] = {
      {13, 7, 3, 13, 7}, {500, 375, 3, 100, 100}, {7, 3, 4, 20, 9}, {9, 9, 1, 2, 5}};
  for (const Row& row : rows) {
    const Raster src = Pattern(row.src_w, row.src_h, row.channels);
    for (Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
      // The raster holds a former picture; every byte of it must be drawn.
      Raster into(static_cast<std::size_t>(row.dst_w * row.dst_h * row.channels), 0xA5);
      const ImageView from{src, row.src_w, row.src_h, row.channels};
      ASSERT_TRUE(StretchInto(from, {into, row.dst_w, row.dst_h, row.channels}, mode));
      EXPECT_EQ(into, Stretch(from, row.dst_w, row.dst_h, mode))
          << row.src_w << "x" << row.src_h << " -> " << row.dst_w << "x" << row.dst_h;
    }
  }
}

TEST(StretchTest, RefusesBadArguments) {
  const Raster src = Pattern(4, 4, 3);
  EXPECT_TRUE(Stretch({src, 4, 4, 3}, 0, 4, Resampling::kAverage).empty());
  EXPECT_TRUE(Stretch({src, -4, 4, 3}, 2, 2, Resampling::kAverage).empty());
  EXPECT_TRUE(Stretch({src, 4, 4, 5}, 2, 2, Resampling::kAverage).empty());
  EXPECT_TRUE(Stretch({src, 4, 5, 3}, 2, 2, Resampling::kNearest).empty());  // src too short
  EXPECT_TRUE(Stretch({src, 4, 4, 3}, 100000, 1, Resampling::kNearest).empty());

  // Into a raster: refused for the same arguments and for a raster of
  // another size, which is left as it was.
  for (std::size_t size : {std::size_t{2 * 2 * 3 - 1}, std::size_t{2 * 2 * 3 + 1}}) {
    Raster into(size, 7);
    EXPECT_FALSE(StretchInto({src, 4, 4, 3}, {into, 2, 2, 3}, Resampling::kAverage)) << size;
    EXPECT_EQ(into, Raster(size, 7));
  }
  Raster into(2 * 2 * 3, 7);
  EXPECT_FALSE(StretchInto({src, 4, 5, 3}, {into, 2, 2, 3}, Resampling::kNearest));
  EXPECT_EQ(into, Raster(2 * 2 * 3, 7));
  // A raster of other channels, even one of the right number of bytes.
  Raster four(2 * 2 * 4, 7);
  EXPECT_FALSE(StretchInto({src, 4, 4, 3}, {four, 2, 2, 4}, Resampling::kNearest));
  EXPECT_FALSE(StretchInto({src, 4, 4, 3}, {four, 4, 1, 4}, Resampling::kNearest));
  EXPECT_EQ(four, Raster(2 * 2 * 4, 7));
}

// Rows folded in one at a time give Stretch's raster to the byte: shrinking
// by whole and odd factors, enlarging (one source row feeds many
// destination rows), mixed, 1 to 4 channels, both modes. Until the last row
// has arrived the stretcher is not complete; rows of a wrong length and
// sizes Stretch refuses change nothing.
TEST(RowStretcherTest, RowByRowIsStretchTable) {
  const struct {
    int src_w, src_h, channels, dst_w, dst_h;
  } rows[] = {
      {400, 300, 3, 100, 100}, {333, 257, 3, 100, 100}, {7, 3, 3, 100, 100},
      {1, 1, 3, 100, 100},     {250, 9, 4, 100, 100},   {9, 250, 1, 100, 100},
      {100, 100, 3, 100, 100}, {5, 17, 2, 3, 40},
  };
  for (const auto& row : rows) {
    const Raster src = Pattern(row.src_w, row.src_h, row.channels);
    const std::size_t stride =
        static_cast<std::size_t>(row.src_w) * static_cast<std::size_t>(row.channels);
    for (const Resampling mode : {Resampling::kAverage, Resampling::kNearest}) {
      RowStretcher stretcher(row.src_w, row.src_h, row.channels, row.dst_w, row.dst_h, mode);
      ASSERT_TRUE(stretcher.ok());
      for (int y = 0; y < row.src_h; ++y) {
        EXPECT_FALSE(stretcher.complete());
        stretcher.AddRow(std::span<const std::uint8_t>(src).subspan(
            static_cast<std::size_t>(y) * stride, stride));
        stretcher.AddRow(std::span<const std::uint8_t>(src).subspan(0, stride - 1));  // ignored
      }
      EXPECT_TRUE(stretcher.complete());
      EXPECT_EQ(stretcher.image(),
                Stretch({src, row.src_w, row.src_h, row.channels}, row.dst_w, row.dst_h, mode))
          << row.src_w << " x " << row.src_h << " x " << row.channels << " to " << row.dst_w
          << " x " << row.dst_h << (mode == Resampling::kAverage ? ", averaging" : ", nearest");
    }
  }
  EXPECT_FALSE(RowStretcher(0, 5, 3, 100, 100, Resampling::kAverage).ok());
  EXPECT_FALSE(RowStretcher(5, 5, 5, 100, 100, Resampling::kAverage).ok());
  EXPECT_FALSE(RowStretcher(20000, 5, 3, 100, 100, Resampling::kAverage).ok());
}

}  // namespace
}  // namespace tavrin
