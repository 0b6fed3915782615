#include "tool/picture/box_animation.h"

// g++ 12 for Windows at -O3 warns falsely (-Wstringop-overflow) inside the
// GIF writer's vector inserts as they are inlined into this file.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/gif_writer.h"

namespace tavrin {
namespace {

using test::gif_writer::GifImageSpec;
using test::gif_writer::Screen;
using test::gif_writer::SolidImage;
using test::gif_writer::TestPalette;
using test::gif_writer::WriteGif;

// A clock the test sets. Each read moves it on by `work_ms`, so the two
// reads around the loop's work (its start and its end) are that far apart.
class FakeClock final : public AnimationClock {
 public:
  std::int64_t NowMs() const override {
    const std::int64_t now = now_ms;
    now_ms += work_ms;
    return now;
  }
  mutable std::int64_t now_ms = 0;
  std::int64_t work_ms = 0;
};

constexpr std::size_t kImageBytes = std::size_t{kBoxSide} * kBoxSide * 3;

// A 2 x 2 GIF of these images over a colour table of 8 entries.
Bytes Written(std::vector<GifImageSpec> images) {
  return WriteGif(Screen(2, 2, TestPalette(8), std::move(images)));
}

// A 2 x 2 GIF whose image i covers the screen in palette entry i, and so
// shows in the box as the solid colour of entry i, whose red is i.
Bytes Numbered(const std::vector<int>& delays_cs) {
  std::vector<GifImageSpec> images;
  for (std::size_t i = 0; i < delays_cs.size(); ++i) {
    images.push_back(SolidImage(0, 0, 2, 2, static_cast<std::uint8_t>(i), 1, delays_cs[i]));
  }
  return Written(std::move(images));
}

// Which image a box image shows: the red of its solid colour; -1 when it is
// not one solid colour of the palette.
int ImageShown(const std::vector<std::uint8_t>& image) {
  if (image.size() != kImageBytes) return -1;
  for (std::size_t i = 3; i < image.size(); ++i) {
    if (image[i] != image[i % 3]) return -1;
  }
  const int red = image[2];
  if (image[1] != 255 - red || image[0] != (red ^ 0x5A)) return -1;
  return red;
}

struct Playing {
  FakeClock clock;
  BoxAnimation animation{clock};
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kImageBytes);

  explicit Playing(const std::vector<int>& delays_cs, std::int64_t start_ms = 0) {
    clock.now_ms = start_ms;
    animation.SetPicture(BoxPicture(Numbered(delays_cs)));
    animation.Compose(image);
  }
};

// Woken each time it asks, the loop shows every image for its delay: the
// stored hundredths, 100 ms for a delay of 0, round and round.
TEST(BoxAnimation, WokenWhenItAsksItShowsEachImageForItsDelay) {
  const struct {
    const char* name;
    std::vector<int> delays_cs;
    std::vector<std::int64_t> wakes_ms;
    std::vector<int> shown;
  } rows[] = {
      {"stored delays", {10, 20, 5}, {100, 300, 350, 450, 650}, {1, 2, 0, 1, 2}},
      {"a delay of 0 lasts 100 ms", {0, 3}, {100, 130, 230, 260}, {1, 0, 1, 0}},
      {"one hundredth is 10 ms", {1, 1, 1}, {10, 20, 30, 40}, {1, 2, 0, 1}},
      {"two images", {50, 50}, {500, 1000, 1500}, {1, 0, 1}},
  };
  for (const auto& row : rows) {
    Playing p(row.delays_cs);
    ASSERT_TRUE(p.animation.Animated()) << row.name;
    EXPECT_EQ(ImageShown(p.image), 0) << row.name;
    for (std::size_t i = 0; i < row.wakes_ms.size(); ++i) {
      ASSERT_EQ(p.animation.WakeAtMs(), row.wakes_ms[i]) << row.name << " wake " << i;
      p.clock.now_ms = row.wakes_ms[i];
      EXPECT_TRUE(p.animation.Wake(p.image)) << row.name << " wake " << i;
      EXPECT_EQ(ImageShown(p.image), row.shown[i]) << row.name << " wake " << i;
      EXPECT_EQ(p.animation.current_image(), static_cast<std::size_t>(row.shown[i])) << row.name;
    }
  }
}

// Woken late, the loop shows the image due by the clock: the ones in
// between are never composed into the box, and the schedule stays the one
// that started with the picture. Woken early, nothing changes.
TEST(BoxAnimation, WokenLateItSkipsToTheImageDue) {
  const struct {
    const char* name;
    std::int64_t woken_ms;
    bool changed;
    int shown;
    std::int64_t next_wake_ms;
  } rows[] = {
      {"on time", 100, true, 1, 200},          {"a little late", 130, true, 1, 200},
      {"past one image", 250, true, 2, 300},   {"past three", 399, true, 3, 400},
      {"a round and more", 530, true, 1, 600}, {"many rounds", 100'020, true, 0, 100'100},
      {"too early", 99, false, 0, 100},
  };
  for (const auto& row : rows) {
    Playing p({10, 10, 10, 10});
    std::vector<std::uint8_t> image(kImageBytes, 7);
    p.clock.now_ms = row.woken_ms;
    EXPECT_EQ(p.animation.Wake(image), row.changed) << row.name;
    if (row.changed) {
      EXPECT_EQ(ImageShown(image), row.shown) << row.name;
    } else {
      EXPECT_EQ(image, std::vector<std::uint8_t>(kImageBytes, 7)) << row.name << ": left alone";
    }
    EXPECT_EQ(p.animation.current_image(), static_cast<std::size_t>(row.shown)) << row.name;
    EXPECT_EQ(p.animation.WakeAtMs(), row.next_wake_ms) << row.name;
  }
}

// Work of w ms for every image earns a rest of w ms: the loop never works
// more than half the time, and the image it shows is still the one due by
// the clock, so expensive images are passed over rather than slowed down.
TEST(BoxAnimation, PlayingStaysWithinHalfACoreAndOnTheClock) {
  const struct {
    const char* name;
    int delay_cs;
    std::int64_t work_ms;
    bool every_image;
  } rows[] = {
      {"cheap images are all shown", 5, 3, true},
      {"work of half the delay still shows all", 4, 20, true},
      {"work longer than the delay skips images", 1, 25, false},
      {"work far longer skips many", 1, 300, false},
  };
  for (const auto& row : rows) {
    Playing p(std::vector<int>(7, row.delay_cs));
    p.clock.work_ms = row.work_ms;
    const std::int64_t delay_ms = GifDelayMs(row.delay_cs);
    std::int64_t now_ms = 0, busy_ms = 0, last_end_ms = 0;
    int shown = 0;
    while (now_ms < 10'000) {
      const std::optional<std::int64_t> at = p.animation.WakeAtMs();
      ASSERT_TRUE(at) << row.name;
      if (shown > 0) {
        EXPECT_GE(*at, last_end_ms + row.work_ms) << row.name << ": rests first";
      }
      now_ms = *at;
      p.clock.now_ms = now_ms;
      ASSERT_TRUE(p.animation.Wake(p.image)) << row.name;
      ++shown;
      EXPECT_EQ(ImageShown(p.image), static_cast<int>(now_ms / delay_ms % 7))
          << row.name << " at " << now_ms;
      last_end_ms = now_ms + row.work_ms;
      busy_ms += row.work_ms;
    }
    // Work, rest, work, ... up to the end of the last work.
    EXPECT_LE(busy_ms * 2, last_end_ms + row.work_ms) << row.name;
    const std::int64_t due = now_ms / delay_ms;
    if (row.every_image) {
      EXPECT_GE(shown + 1, due) << row.name;
    } else {
      EXPECT_LT(shown * 2, due) << row.name;
    }
  }
}

TEST(BoxAnimation, WaitIsFromNowAndNeverBelowZero) {
  Playing p({10, 10}, 1000);
  p.clock.now_ms = 1040;
  EXPECT_EQ(p.animation.WaitMs(), 60);
  p.clock.now_ms = 1500;
  EXPECT_EQ(p.animation.WaitMs(), 0) << "overdue: at once";
  // Restarting shows the current image from now on: no rush through the
  // images missed meanwhile.
  p.animation.Restart();
  EXPECT_EQ(p.animation.WakeAtMs(), 1600);
}

// What does not play asks never to be woken, and a wake changes nothing.
TEST(BoxAnimation, NothingPlaysWithoutAnAnimation) {
  GifImageSpec damaged = SolidImage(0, 0, 2, 2, 1, 1, 10);
  damaged.codes = std::vector<std::uint32_t>{8, 1, 9};  // clear, one pixel of four, end
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"no picture", {}},
      {"not a picture", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}},
      {"a GIF of one image", Numbered({10})},
      {"a GIF whose second image is damaged", Written({SolidImage(0, 0, 2, 2, 0, 1, 10), damaged})},
  };
  for (const auto& row : rows) {
    FakeClock clock;
    BoxAnimation animation(clock, Rgb{1, 2, 3});
    animation.SetPicture(BoxPicture(row.bytes));
    std::vector<std::uint8_t> image = animation.Image();
    if (animation.Animated()) {
      // The damage shows only when the player reaches it; from then on
      // the first image stays as a still picture.
      clock.now_ms = 100;
      EXPECT_FALSE(animation.Wake(image)) << row.name;
      EXPECT_FALSE(animation.Animated()) << row.name;
    }
    EXPECT_EQ(animation.WakeAtMs(), std::nullopt) << row.name;
    EXPECT_EQ(animation.WaitMs(), std::nullopt) << row.name;
    clock.now_ms = 1'000'000;
    const std::vector<std::uint8_t> before = image;
    EXPECT_FALSE(animation.Wake(image)) << row.name;
    EXPECT_FALSE(animation.Step()) << row.name;
    EXPECT_EQ(image, before) << row.name;
    EXPECT_EQ(animation.current_image(), 0u) << row.name;
  }
}

// The look is the front end's: the background where there is no picture.
TEST(BoxAnimation, DrawsOverTheBackgroundItIsGiven) {
  FakeClock clock;
  BoxAnimation animation(clock);
  EXPECT_EQ(animation.Image(), std::vector<std::uint8_t>(kImageBytes, 240))
      << "the stock button face";
  animation.SetLook(Rgb{10, 20, 30}, Resampling::kNearest);
  const std::vector<std::uint8_t> image = animation.Image();
  EXPECT_EQ((std::vector<std::uint8_t>(image.begin(), image.begin() + 3)),
            (std::vector<std::uint8_t>{30, 20, 10}));
}

}  // namespace
}  // namespace tavrin
