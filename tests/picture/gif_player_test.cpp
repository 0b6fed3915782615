#include "tool/picture/gif_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/gif_writer.h"

namespace tavrin {
namespace {

using test::gif_writer::GifImageSpec;
using test::gif_writer::GifSpec;
using test::gif_writer::Palette;
using test::gif_writer::Screen;
using test::gif_writer::SolidImage;
using test::gif_writer::WriteGif;

// Palette indices of the test GIFs, and the letters the compositions are
// written in: W is the white the screen starts with.
constexpr std::uint8_t kRed = 0, kGreen = 1, kBlue = 2, kBlack = 3;

GifSpec Screen4x4(std::vector<GifImageSpec> frames) {
  return Screen(4, 4, Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}), std::move(frames));
}

GifPlayer OpenPlayer(const GifSpec& spec) {
  auto bytes = std::make_shared<const Bytes>(WriteGif(spec));
  Decoded<GifPlayer> player = GifPlayer::Open(bytes);
  EXPECT_TRUE(player) << DecodeErrorText(player.error());
  return std::move(*player);
}

// The composition as rows of letters separated by '/'.
std::string Letters(const GifPlayer& player) {
  std::string out;
  const auto& px = player.Composition();
  for (int y = 0; y < player.height(); ++y) {
    if (y > 0) out += '/';
    for (int x = 0; x < player.width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y * player.width() + x) * 3;
      const int b = px[i], g = px[i + 1], r = px[i + 2];
      if (r == 255 && g == 255 && b == 255) out += 'W';
      else if (r == 255 && g == 0 && b == 0) out += 'R';
      else if (r == 0 && g == 255 && b == 0) out += 'G';
      else if (r == 0 && g == 0 && b == 255) out += 'B';
      else if (r == 0 && g == 0 && b == 0) out += 'K';
      else out += '?';
    }
  }
  return out;
}

struct DisposalCase {
  const char* name;
  std::vector<GifImageSpec> frames;
  std::vector<std::string> shown;  // after opening, then after each Step
};

class GifDisposal : public ::testing::TestWithParam<DisposalCase> {};

TEST_P(GifDisposal, ComposesEachImageInTurn) {
  GifPlayer player = OpenPlayer(Screen4x4(GetParam().frames));
  const auto& shown = GetParam().shown;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(Letters(player), shown[0]) << "first image";
  for (std::size_t i = 1; i < shown.size(); ++i) {
    ASSERT_TRUE(player.Step());
    EXPECT_EQ(Letters(player), shown[i]) << "after step " << i;
    EXPECT_EQ(player.CurrentImage(), i % GetParam().frames.size());
  }
}

GifImageSpec WithTransparent(GifImageSpec f, int transparent) {
  f.transparent_index = transparent;
  return f;
}

// A 2 x 2 image whose top-left and bottom-right pixels are transparent
// (index 3), the others blue.
GifImageSpec CheckerWithHoles(int left, int top, int disposal) {
  GifImageSpec f = SolidImage(left, top, 2, 2, kBlue, disposal);
  f.indices = {kBlack, kBlue, kBlue, kBlack};
  f.transparent_index = kBlack;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GifDisposal,
    ::testing::Values(
        DisposalCase{"Disposal1KeepsTheImage",
                     {SolidImage(0, 0, 2, 2, kRed, 1), SolidImage(2, 2, 2, 2, kGreen, 1)},
                     {"RRWW/RRWW/WWWW/WWWW", "RRWW/RRWW/WWGG/WWGG",
                      // Looping draws over what the last image left: no clearing.
                      "RRWW/RRWW/WWGG/WWGG"}},
        DisposalCase{"Disposal0KeepsTheImageToo",
                     {SolidImage(0, 0, 2, 2, kRed, 0), SolidImage(1, 1, 2, 2, kGreen, 0)},
                     {"RRWW/RRWW/WWWW/WWWW", "RRWW/RGGW/WGGW/WWWW", "RRWW/RRGW/WGGW/WWWW"}},
        DisposalCase{"Disposal2PutsBackWhatWasUnder",
                     {SolidImage(0, 0, 4, 4, kBlue, 1), SolidImage(0, 0, 2, 2, kRed, 2),
                      SolidImage(3, 3, 1, 1, kGreen, 1)},
                     // Both methods restore the previous area, not the background colour.
                     {"BBBB/BBBB/BBBB/BBBB", "RRBB/RRBB/BBBB/BBBB", "BBBB/BBBB/BBBB/BBBG",
                      "BBBB/BBBB/BBBB/BBBB"}},
        DisposalCase{"Disposal3PutsBackWhatWasUnder",
                     {SolidImage(0, 0, 2, 4, kGreen, 1), SolidImage(1, 1, 2, 2, kRed, 3),
                      SolidImage(3, 0, 1, 1, kBlue, 1)},
                     {"GGWW/GGWW/GGWW/GGWW", "GGWW/GRRW/GRRW/GGWW", "GGWB/GGWW/GGWW/GGWW"}},
        DisposalCase{"LastImageDisposalAppliesWhenLooping",
                     {SolidImage(0, 0, 1, 1, kGreen, 1), SolidImage(2, 0, 2, 4, kRed, 2)},
                     {"GWWW/WWWW/WWWW/WWWW", "GWRR/WWRR/WWRR/WWRR", "GWWW/WWWW/WWWW/WWWW"}},
        DisposalCase{"TransparentIndexLeavesTheCompositionShowing",
                     {SolidImage(0, 0, 4, 4, kGreen, 1), CheckerWithHoles(1, 1, 1)},
                     {"GGGG/GGGG/GGGG/GGGG", "GGGG/GGBG/GBGG/GGGG"}},
        DisposalCase{"TransparentPixelsOfARestoredImageComeBackToo",
                     {SolidImage(0, 0, 4, 4, kGreen, 1), CheckerWithHoles(0, 0, 2),
                      WithTransparent(SolidImage(0, 0, 4, 4, kBlack, 1), kBlack)},
                     {"GGGG/GGGG/GGGG/GGGG", "GBGG/BGGG/GGGG/GGGG", "GGGG/GGGG/GGGG/GGGG"}},
        // Wholly off the screen it covers nothing, so there is nothing to
        // keep or to put back.
        DisposalCase{"ImageOffTheScreenWithDisposal2",
                     {SolidImage(0, 0, 1, 1, kGreen, 1), SolidImage(5, 1, 2, 2, kRed, 2),
                      SolidImage(1, 5, 2, 2, kRed, 3), SolidImage(3, 3, 1, 1, kBlue, 1)},
                     {"GWWW/WWWW/WWWW/WWWW", "GWWW/WWWW/WWWW/WWWW", "GWWW/WWWW/WWWW/WWWW",
                      "GWWW/WWWW/WWWW/WWWB"}},
        DisposalCase{"ImagesPastTheScreenAreClipped",
                     {SolidImage(3, 3, 3, 3, kRed, 2), SolidImage(0, 0, 1, 1, kBlue, 1)},
                     {"WWWW/WWWW/WWWW/WWWR", "BWWW/WWWW/WWWW/WWWW", "BWWW/WWWW/WWWW/WWWR"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GifPlayer, OneImageIsAStillPicture) {
  GifPlayer player = OpenPlayer(Screen4x4({SolidImage(1, 1, 2, 2, kRed)}));
  EXPECT_FALSE(player.Animated());
  EXPECT_FALSE(player.Step());
  player.Start(0);
  EXPECT_FALSE(player.Advance(1'000'000));
  EXPECT_EQ(Letters(player), "WWWW/WRRW/WRRW/WWWW");
}

TEST(GifPlayer, RefusesWhatIsNotAPlayableGif) {
  GifImageSpec damaged = SolidImage(0, 0, 4, 4, kRed);
  damaged.min_code_size = 12;  // no colour table is that large
  const std::vector<Bytes> cases = {
      {},
      {'G', 'I', 'F', '8', '9', 'a'},
      WriteGif(Screen4x4({damaged, SolidImage(0, 0, 4, 4, kBlue)})),
  };
  for (const Bytes& bytes : cases) {
    EXPECT_FALSE(GifPlayer::Open(std::make_shared<const Bytes>(bytes))) << bytes.size() << " bytes";
  }
  EXPECT_FALSE(GifPlayer::Open(nullptr));
}

// A damaged later image ends the animation at the last whole image; playing
// goes on over the whole images only.
TEST(GifPlayer, ADamagedLaterImageEndsTheAnimationTable) {
  GifImageSpec beyond_table = SolidImage(0, 0, 4, 4, kRed);
  beyond_table.codes = std::vector<std::uint32_t>{4, 1, 7, 5};  // 7: no such entry yet
  GifImageSpec cut_short = SolidImage(0, 0, 4, 4, kRed);
  cut_short.codes = std::vector<std::uint32_t>{4, 1, 1, 1, 5};  // 3 of 16 pixels
  struct Row {
    const char* name;
    std::vector<GifImageSpec> images;
    std::vector<std::string> after_steps;  // "" where Step gives false
    std::size_t images_left;
  };
  const std::vector<Row> rows = {
      {"third of four damaged",
       {SolidImage(0, 0, 1, 1, kGreen), SolidImage(3, 3, 1, 1, kBlue), beyond_table,
        SolidImage(1, 1, 1, 1, kRed)},
       {"GWWW/WWWW/WWWW/WWWB", "GWWW/WWWW/WWWW/WWWB", "GWWW/WWWW/WWWW/WWWB"},
       2},
      {"second of two cut short: a still picture",
       {SolidImage(0, 0, 1, 1, kGreen), cut_short},
       {"", ""},
       1},
      {"last whole image's disposal runs before the first again",
       {SolidImage(0, 0, 1, 1, kGreen), SolidImage(3, 3, 1, 1, kBlue, 2), cut_short},
       {"GWWW/WWWW/WWWW/WWWB", "GWWW/WWWW/WWWW/WWWW", "GWWW/WWWW/WWWW/WWWB"},
       2},
  };
  for (const Row& row : rows) {
    GifPlayer player = OpenPlayer(Screen4x4(row.images));
    for (std::size_t i = 0; i < row.after_steps.size(); ++i) {
      const bool stepped = player.Step();
      EXPECT_EQ(stepped, !row.after_steps[i].empty()) << row.name << ", step " << i;
      if (stepped) {
        EXPECT_EQ(Letters(player), row.after_steps[i]) << row.name << ", step " << i;
      }
    }
    EXPECT_EQ(player.image_count(), row.images_left) << row.name;
    EXPECT_EQ(player.Animated(), row.images_left > 1) << row.name;
  }
}

TEST(GifPlayer, OnlyAStoredDelayOfZeroIsOurs) {
  const struct {
    int delay_cs;
    int shown_ms;
  } rows[] = {{0, 100}, {1, 10}, {2, 20}, {5, 50}, {100, 1000}, {65535, 655350}};
  for (const auto& row : rows) EXPECT_EQ(GifDelayMs(row.delay_cs), row.shown_ms) << row.delay_cs;
}

// Three images shown for 50 ms, 100 ms (stored delay 0) and 200 ms.
GifPlayer TimedPlayer() {
  return OpenPlayer(Screen4x4({SolidImage(0, 0, 4, 4, kRed, 1, 5),
                               SolidImage(0, 0, 4, 4, kGreen, 1, 0),
                               SolidImage(0, 0, 4, 4, kBlue, 1, 20)}));
}

TEST(GifPlayer, AdvancesWithTheInjectedClock) {
  GifPlayer player = TimedPlayer();
  player.Start(1000);
  const struct {
    std::int64_t now_ms;
    bool changed;
    std::size_t image;
    std::int64_t next_due_ms;
  } rows[] = {
      {1000, false, 0, 1050}, {1049, false, 0, 1050}, {1050, true, 1, 1150},
      {1149, false, 1, 1150}, {1150, true, 2, 1350},  {1349, false, 2, 1350},
      {1350, true, 0, 1400},  // looped
      // 30 ms late: the schedule holds, the next image is due 30 ms sooner.
      {1430, true, 1, 1500},
      // Later than the whole next image: it shows for its full time from now,
      // and the image after it is not drawn in the same breath.
      {1760, true, 2, 1960},
      {1959, false, 2, 1960},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(player.Advance(row.now_ms), row.changed) << "at " << row.now_ms;
    EXPECT_EQ(player.CurrentImage(), row.image) << "at " << row.now_ms;
    EXPECT_EQ(player.NextDueMs(), row.next_due_ms) << "at " << row.now_ms;
  }
}

TEST(GifPlayer, AClockFarAheadRestartsTheTimingInsteadOfRacing) {
  GifPlayer player = TimedPlayer();
  player.Start(0);
  EXPECT_TRUE(player.Advance(3'600'000));
  EXPECT_EQ(player.CurrentImage(), 1u);  // one step, not thousands
  EXPECT_EQ(player.NextDueMs(), 3'600'100);
}

}  // namespace
}  // namespace tavrin
