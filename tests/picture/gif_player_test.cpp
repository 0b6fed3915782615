#include "tool/picture/gif_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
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
  return Screen(4, 4, Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}),
                std::move(frames));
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
  const auto& px = player.composition();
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
    EXPECT_EQ(player.current_image(), i % GetParam().frames.size());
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
  return OpenPlayer(
      Screen4x4({SolidImage(0, 0, 4, 4, kRed, 1, 5), SolidImage(0, 0, 4, 4, kGreen, 1, 0),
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
      {1000, false, 0, 1050},
      {1049, false, 0, 1050},
      {1050, true, 1, 1150},
      {1149, false, 1, 1150},
      {1150, true, 2, 1350},
      {1349, false, 2, 1350},
      {1350, true, 0, 1400},  // looped
      // 30 ms late: the schedule holds, the next image is due 30 ms sooner.
      {1430, true, 1, 1500},
      // Past images 2 and 0 as well: the image due now shows, on the schedule.
      {1760, true, 1, 1850},
      {1849, false, 1, 1850},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(player.Advance(row.now_ms), row.changed) << "at " << row.now_ms;
    EXPECT_EQ(player.current_image(), row.image) << "at " << row.now_ms;
    EXPECT_EQ(player.NextDueMs(), row.next_due_ms) << "at " << row.now_ms;
  }
}

// The composition after stepping `steps` images from the first, one by one.
std::vector<std::uint8_t> SteppedComposition(const GifSpec& spec, std::size_t steps) {
  GifPlayer player = OpenPlayer(spec);
  for (std::size_t i = 0; i < steps; ++i) EXPECT_TRUE(player.Step());
  return player.composition();
}

TEST(GifPlayer, AClockFarAheadSkipsWholeRoundsOnTheSchedule) {
  GifPlayer player = TimedPlayer();
  player.Start(0);
  // 10285 rounds of 350 ms, then 250 ms: images 0 and 1 of the next round
  // have passed, image 2 began at 3,599,900.
  EXPECT_TRUE(player.Advance(3'600'000));
  EXPECT_EQ(player.current_image(), 2u);
  EXPECT_EQ(player.NextDueMs(), 3'600'100);
  EXPECT_EQ(player.composition(),
            SteppedComposition(
                Screen4x4({SolidImage(0, 0, 4, 4, kRed, 1, 5), SolidImage(0, 0, 4, 4, kGreen, 1, 0),
                           SolidImage(0, 0, 4, 4, kBlue, 1, 20)}),
                2));
}

// Images whose disposal chains across the ones a late owner passes over.
// Shown for 10, 20, 10, 100 and 30 ms: the k-th image on (counting from the
// first) begins at 10, 30, 40, 140, 170, 180, 200, 210, 310, 340 ms...
GifSpec ChainedDisposals() {
  GifImageSpec holes = CheckerWithHoles(2, 2, 1);
  holes.delay_cs = 0;
  return Screen4x4({SolidImage(0, 0, 4, 4, kBlue, 1, 1), SolidImage(0, 0, 2, 2, kRed, 2, 2),
                    SolidImage(1, 1, 2, 2, kGreen, 3, 1), holes,
                    SolidImage(3, 0, 1, 1, kBlack, 2, 3)});
}

TEST(GifPlayer, ALateOwnerIsShownTheImageDueNowComposedExactlyTable) {
  struct Call {
    std::int64_t now_ms;
    std::size_t steps;  // images on from the first, as stepping one by one counts
    std::int64_t next_due_ms;
  };
  struct Row {
    const char* name;
    std::vector<Call> calls;
  };
  const std::vector<Row> rows = {
      {"not yet due", {{9, 0, 10}}},
      {"on time", {{10, 1, 30}, {30, 2, 40}, {40, 3, 140}}},
      {"slightly late keeps the schedule", {{15, 1, 30}, {35, 2, 40}, {139, 3, 140}}},
      {"late by several images", {{145, 4, 170}}},
      // Image 1 (disposal 2) and image 2 (disposal 3) are passed over; image
      // 3 must find the areas both put back.
      {"disposals chain across skipped images", {{205, 7, 210}, {215, 8, 310}}},
      {"lands on a restoring image, then passes the next", {{185, 6, 200}, {215, 8, 310}}},
      {"exactly at a later image's start", {{340, 10, 350}}},
      {"a round late to the millisecond", {{170, 5, 180}}},
      {"fifty rounds late", {{50 * 170 + 35, 252, 8540}}},
  };
  const GifSpec spec = ChainedDisposals();
  for (const Row& row : rows) {
    GifPlayer player = OpenPlayer(spec);
    player.Start(0);
    std::size_t steps_before = 0;
    for (const Call& call : row.calls) {
      EXPECT_EQ(player.Advance(call.now_ms), call.steps != steps_before)
          << row.name << " at " << call.now_ms;
      steps_before = call.steps;
      EXPECT_EQ(player.current_image(), call.steps % 5) << row.name << " at " << call.now_ms;
      EXPECT_EQ(player.NextDueMs(), call.next_due_ms) << row.name << " at " << call.now_ms;
      EXPECT_EQ(player.composition(), SteppedComposition(spec, call.steps))
          << row.name << " at " << call.now_ms;
    }
  }
}

// Once every image has been drawn, composing may start at an image that
// covers the whole screen opaquely and stays. A whole-screen image that
// lets the composition through, or whose area is put back, must not be
// taken for one.
TEST(GifPlayer, SkippingPastAnImageThatCoversEverythingStaysExact) {
  GifImageSpec see_through = SolidImage(0, 0, 4, 4, kBlack, 1, 1);
  see_through.transparent_index = kBlack;
  const GifSpec spec = Screen4x4({
      SolidImage(0, 0, 2, 2, kRed, 1, 1),    // 0
      SolidImage(0, 0, 4, 4, kBlue, 1, 1),   // 1: covers everything
      SolidImage(3, 3, 1, 1, kGreen, 1, 1),  // 2
      see_through,                           // 3: whole screen, all transparent
      SolidImage(0, 0, 4, 4, kRed, 2, 1),    // 4: whole screen, put back
      SolidImage(0, 0, 1, 1, kGreen, 3, 1),  // 5
      SolidImage(1, 0, 5, 6, kBlue, 1, 1),   // 6: past the screen, not from its corner
  });
  // Every image shows for 10 ms; the first round ends at 70 ms.
  for (const std::int64_t late_ms : {0, 10, 20, 30, 40, 50, 60, 70, 140, 3000}) {
    GifPlayer player = OpenPlayer(spec);
    player.Start(0);
    ASSERT_TRUE(player.Advance(75));  // the whole first round, image by image
    const std::int64_t now_ms = 75 + late_ms + 10;
    EXPECT_TRUE(player.Advance(now_ms));
    const auto steps = static_cast<std::size_t>(now_ms / 10);
    EXPECT_EQ(player.current_image(), steps % 7) << "at " << now_ms;
    EXPECT_EQ(player.composition(), SteppedComposition(spec, steps)) << "at " << now_ms;
  }
}

// Many small animations made from one seed (disposals 0 to 3, transparency,
// images past or off the screen, whole-screen images), played by an owner
// that comes at odd times: every composition shown equals the one from
// stepping each image in turn, and the image is the one the clock says.
TEST(GifPlayer, LateOwnersOnMadeUpAnimationsMatchSteppingEveryImage) {
  std::mt19937 random(20261212);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int gif = 0; gif < 150; ++gif) {
    const int side = pick(1, 6);
    std::vector<GifImageSpec> images;
    const int count = pick(2, 9);
    for (int i = 0; i < count; ++i) {
      const bool whole = pick(0, 3) == 0;
      const int left = whole ? 0 : pick(0, side + 1);
      const int top = whole ? 0 : pick(0, side + 1);
      const int width = whole ? side : pick(1, side + 1);
      const int height = whole ? side : pick(1, side + 1);
      GifImageSpec image = SolidImage(left, top, width, height, 0, pick(0, 3), pick(0, 3));
      for (std::uint8_t& index : image.indices) index = static_cast<std::uint8_t>(pick(0, 3));
      if (pick(0, 2) == 0) image.transparent_index = pick(0, 3);
      images.push_back(std::move(image));
    }
    const GifSpec spec = Screen(
        side, side, Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}), std::move(images));
    GifPlayer player = OpenPlayer(spec);
    GifPlayer stepped = OpenPlayer(spec);
    std::vector<std::int64_t> shown_ms;
    for (const GifImageSpec& image : spec.images) shown_ms.push_back(GifDelayMs(image.delay_cs));
    player.Start(0);
    std::int64_t now_ms = 0, next_start_ms = shown_ms[0];
    std::size_t image = 0;
    for (int call = 0; call < 12; ++call) {
      now_ms += pick(0, 3) == 0 ? pick(0, 2000) : pick(0, 150);
      player.Advance(now_ms);
      while (next_start_ms <= now_ms) {
        image = (image + 1) % shown_ms.size();
        next_start_ms += shown_ms[image];
        ASSERT_TRUE(stepped.Step());
      }
      ASSERT_EQ(player.current_image(), image) << "GIF " << gif << " at " << now_ms;
      ASSERT_EQ(player.NextDueMs(), next_start_ms) << "GIF " << gif << " at " << now_ms;
      ASSERT_EQ(player.composition(), stepped.composition()) << "GIF " << gif << " at " << now_ms;
    }
  }
}

// An image due cannot always be reached: catching up stops after about
// kAdvancePixels pixels of images, and the image reached shows from now.
TEST(GifPlayer, CatchingUpIsBoundedAndThenShowsTheImageReached) {
  constexpr int kSide = 1024;  // a megapixel an image
  std::vector<GifImageSpec> images;
  for (int i = 0; i < 6; ++i) {
    GifImageSpec image = SolidImage(0, 0, kSide, kSide, static_cast<std::uint8_t>(i % 3), 1, 1);
    image.transparent_index = kBlack;  // so that none covers the screen for sure
    images.push_back(std::move(image));
  }
  const GifSpec spec = Screen(
      kSide, kSide, Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}), std::move(images));
  GifPlayer player = OpenPlayer(spec);
  player.Start(0);
  // Image 5 is due at 50 ms; four megapixels reach image 4.
  ASSERT_EQ(GifPlayer::kAdvancePixels, std::uint64_t{4} * kSide * kSide);
  EXPECT_TRUE(player.Advance(55));
  EXPECT_EQ(player.current_image(), 4u);
  EXPECT_EQ(player.NextDueMs(), 65);
  EXPECT_EQ(player.composition(), SteppedComposition(spec, 4));
}

// The playing thread's pacing on a fake clock: work that takes `work_ms`
// for every image shown, images due every `delay_ms`.
TEST(HalfCore, PlayingStaysWithinHalfACoreAndOnTheScheduleTable) {
  struct Row {
    const char* name;
    int delay_cs;
    std::int64_t work_ms;
    bool every_image;  // no image is passed over
  };
  const Row rows[] = {
      {"cheap images are all shown", 5, 3, true},
      {"work of half the delay still shows all", 4, 20, true},
      {"work longer than the delay skips images", 1, 25, false},
      {"work far longer skips many", 1, 300, false},
  };
  for (const Row& row : rows) {
    std::vector<GifImageSpec> images;
    for (int i = 0; i < 7; ++i) {
      images.push_back(
          SolidImage(i % 4, 0, 1, 1, static_cast<std::uint8_t>(i % 4), 1, row.delay_cs));
    }
    GifPlayer player = OpenPlayer(Screen4x4(std::move(images)));
    const std::int64_t delay_ms = GifDelayMs(row.delay_cs);
    HalfCore pace;
    player.Start(0);
    std::int64_t now_ms = 0, busy_ms = 0;
    int shown = 0;
    while (now_ms < 10'000) {
      now_ms = pace.WorkAtMs(player.NextDueMs());
      const std::int64_t started_ms = now_ms;
      ASSERT_TRUE(player.Advance(now_ms)) << row.name;
      ++shown;
      // The image shown is the one due by the clock: the animation never
      // slows down.
      EXPECT_EQ(player.current_image(), static_cast<std::size_t>(now_ms / delay_ms % 7))
          << row.name << " at " << now_ms;
      now_ms += row.work_ms;
      busy_ms += row.work_ms;
      pace.Worked(started_ms, now_ms);
    }
    EXPECT_LE(busy_ms * 2, now_ms + row.work_ms) << row.name;
    const std::int64_t due = now_ms / delay_ms;
    if (row.every_image) {
      EXPECT_GE(shown + 1, due) << row.name;
    } else {
      EXPECT_LT(shown * 2, due) << row.name;
    }
  }
}

}  // namespace
}  // namespace tavrin
