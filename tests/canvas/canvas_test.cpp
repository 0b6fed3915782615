#include "tool/canvas/cartoon_box.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "tests/canvas/canvas_fixtures.h"
#include "tests/support/jpeg_writer.h"
#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/object_picture.h"
#include "tool/picture/orientation.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

using test::At;
using test::Bmp;
using test::PatternBmp;
using test::PatternColour;
using test::Rgba;
using test::RgbaPng;
using test::SolidBmp;
using test::SolidPng;

constexpr Rgb kFace{240, 240, 240};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

Colour ColourOf(Rgb c) { return Colour{c.r} | (Colour{c.g} << 8) | (Colour{c.b} << 16); }

std::vector<std::uint8_t> Whole(const CartoonBox& canvas) {
  return canvas.ComposeCanvas(canvas.Bounds());
}

// A canvas started as the window starts it: the sample portrait, then the
// start object.
struct StartedCanvas {
  CartoonBox canvas{100, 100, kFace};
  StartedCanvas() {
    canvas.SetPic(SamplePortrait());
    SeedCanvas(canvas);
  }
};

std::vector<std::uint8_t> SamplePortraitPixels() {
  auto decoded = DecodePicture(SamplePortrait());
  EXPECT_TRUE(decoded);
  return decoded ? decoded->bgr : std::vector<std::uint8_t>{};
}

// ---- blending -------------------------------------------------------------------

struct BlendRow {
  const char* what;
  Rgb under;
  Rgba pixel;
  int alpha;  // the object's own transparency in percent
  Rgb expected;
};

class BlendTest : public ::testing::TestWithParam<BlendRow> {};

TEST_P(BlendTest, OnePixelOverAPlainBackground) {
  const BlendRow& row = GetParam();
  CartoonBox canvas(4, 4, kFace);
  canvas.SetBackColor(ColourOf(row.under));
  const int id = canvas.CreateObject();
  canvas.SetObjectPicture(id, SolidPng(4, 4, row.pixel));
  canvas.SetObjectAlpha(id, row.alpha);
  EXPECT_EQ(At(Whole(canvas), 4, 2, 1), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, BlendTest,
    ::testing::Values(
        BlendRow{"opaque replaces", kWhite, {10, 20, 30, 255}, 0, {10, 20, 30}},
        BlendRow{"clear keeps", {1, 2, 3}, {10, 20, 30, 0}, 0, {1, 2, 3}},
        BlendRow{"black half over white", kWhite, {0, 0, 0, 128}, 0, {127, 127, 127}},
        BlendRow{"white half over black", kBlack, {255, 255, 255, 128}, 0, {128, 128, 128}},
        BlendRow{"faintest black over white", kWhite, {0, 0, 0, 1}, 0, {254, 254, 254}},
        BlendRow{
            "nearly opaque white over black", kBlack, {255, 255, 255, 254}, 0, {254, 254, 254}},
        // 100 * 128 / 255 = 50.2 either way round: 50 up from 0, 50 down from 100.
        BlendRow{"mixed channels", {0, 100, 37}, {100, 0, 200, 128}, 0, {50, 50, 119}},
        // 50% of 255 is 127.5, which rounds to 128: weight 127 of 255.
        BlendRow{
            "half-transparent object, opaque pixel", kWhite, {0, 0, 0, 255}, 50, {128, 128, 128}},
        BlendRow{"object alpha adds to pixel transparency", kWhite, {0, 0, 0, 128}, 50, kWhite},
        BlendRow{"fully transparent object", kWhite, {0, 0, 0, 255}, 100, kWhite},
        BlendRow{"alpha above 100 is 100", kWhite, {0, 0, 0, 255}, 250, kWhite}),
    [](const auto& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// ---- background raster -----------------------------------------------------------

constexpr Rgb kBack{0, 0, 200};
constexpr Colour kBackColour = 0x00C80000u;  // blue 200

struct LayoutRow {
  const char* what;
  int mode;
  int pic_w, pic_h;
  // Canvas points and the picture pixel they show; {-1, -1} means BackColor.
  std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> points;
};

TEST(BackgroundTest, FourLayoutsPlaceThePicture) {
  const std::vector<LayoutRow> rows = {
      {"top-left",
       0,
       30,
       20,
       {{{0, 0}, {0, 0}}, {{29, 19}, {29, 19}}, {{30, 0}, {-1, -1}}, {{0, 20}, {-1, -1}}}},
      {"top-left, larger than the canvas", 0, 130, 120, {{{0, 0}, {0, 0}}, {{99, 99}, {99, 99}}}},
      {"centred",
       2,
       30,
       20,
       {{{35, 40}, {0, 0}},
        {{34, 40}, {-1, -1}},
        {{35, 39}, {-1, -1}},
        {{64, 59}, {29, 19}},
        {{65, 59}, {-1, -1}}}},
      // (100 - 31) / 2 = 34 and (100 - 21) / 2 = 39, truncated.
      {"centred, odd sizes",
       2,
       31,
       21,
       {{{34, 39}, {0, 0}}, {{33, 39}, {-1, -1}}, {{64, 59}, {30, 20}}}},
      // (100 - 131) / 2 = -15 toward zero, not -16.
      {"centred, larger than the canvas", 2, 131, 101, {{{0, 0}, {15, 0}}, {{99, 99}, {114, 99}}}},
      {"tiled",
       3,
       30,
       20,
       {{{0, 0}, {0, 0}}, {{31, 21}, {1, 1}}, {{99, 99}, {9, 19}}, {{60, 40}, {0, 0}}}},
      {"stretched, same size",
       1,
       100,
       100,
       {{{0, 0}, {0, 0}}, {{57, 13}, {57, 13}}, {{99, 99}, {99, 99}}}},
      {"stretched, half size",
       1,
       50,
       50,
       {{{0, 0}, {0, 0}}, {{1, 1}, {0, 0}}, {{57, 13}, {28, 6}}, {{99, 99}, {49, 49}}}},
  };
  for (const LayoutRow& row : rows) {
    CartoonBox canvas(100, 100, kFace);
    canvas.SetBackColor(kBackColour);
    canvas.SetPic(PatternBmp(row.pic_w, row.pic_h));
    canvas.SetPicDrawMode(row.mode);
    const auto image = Whole(canvas);
    ASSERT_EQ(image.size(), 100u * 100u * 3u);
    for (const auto& [at, from] : row.points) {
      const Rgb expected = from.first < 0 ? kBack : PatternColour(from.first, from.second);
      EXPECT_EQ(At(image, 100, at.first, at.second), expected)
          << row.what << " at " << at.first << "," << at.second;
    }
  }
}

TEST(BackgroundTest, StretchFollowsTheResamplingOfTheDisplay) {
  // Alternate black and white columns, 200 wide: averaging gives grey,
  // nearest takes the odd (white) columns.
  CartoonBox canvas(100, 100, kFace);
  canvas.SetPic(Bmp(200, 100, [](int x, int) { return x % 2 ? kWhite : kBlack; }));
  canvas.SetPicDrawMode(1);
  EXPECT_EQ(At(Whole(canvas), 100, 40, 40), (Rgb{128, 128, 128}));
  canvas.SetResampling(Resampling::kNearest);
  EXPECT_EQ(At(Whole(canvas), 100, 40, 40), kWhite);
}

TEST(BackgroundTest, ButtonFaceAndStoredColours) {
  CartoonBox canvas(10, 10, kFace);
  EXPECT_EQ(canvas.BackColor(), kButtonFace);
  EXPECT_EQ(At(Whole(canvas), 10, 5, 5), kFace);
  canvas.SetBackColor(0x00332211u);  // red lowest
  EXPECT_EQ(At(Whole(canvas), 10, 5, 5), (Rgb{0x11, 0x22, 0x33}));
  canvas.SetBackColor(kButtonFace);
  canvas.SetButtonFace({1, 2, 3});
  EXPECT_EQ(At(Whole(canvas), 10, 5, 5), (Rgb{1, 2, 3}));
}

TEST(BackgroundTest, PicturesDecodePictureRefusesLeaveThePlainColourAndAreKept) {
  const std::vector<Bytes> refused = {
      {},
      SolidPng(100, 100, {255, 0, 0, 255}),  // PNG is for picture objects only
      {'B', 'M', 1, 2, 3},
      Bytes(64, 0x5A),
  };
  for (const Bytes& pic : refused) {
    CartoonBox canvas(100, 100, kFace);
    canvas.SetBackColor(kBackColour);
    canvas.SetPic(pic);
    EXPECT_EQ(canvas.pic(), pic);
    const auto image = Whole(canvas);
    for (int y = 0; y < 100; y += 11) {
      for (int x = 0; x < 100; x += 11) ASSERT_EQ(At(image, 100, x, y), kBack) << pic.size();
    }
  }
}

TEST(BackgroundTest, PicDrawModeIsClamped) {
  const std::pair<int, int> rows[] = {{7, 3}, {-1, 0},      {2, 2},      {0, 0},
                                      {3, 3}, {INT_MIN, 0}, {INT_MAX, 3}};
  CartoonBox canvas(10, 10, kFace);
  EXPECT_EQ(canvas.PicDrawMode(), 1);  // the canvas is stored stretched
  for (const auto& [written, stored] : rows) {
    canvas.SetPicDrawMode(written);
    EXPECT_EQ(canvas.PicDrawMode(), stored) << written;
  }
}

// ---- objects --------------------------------------------------------------------

TEST(ObjectTest, IdsCountUpAndLayersOrderTheStack) {
  CartoonBox canvas(10, 10, kFace);
  EXPECT_EQ(canvas.CreateObject(0, 0, true, 0), 1);
  EXPECT_EQ(canvas.CreateObject(0, 0, true, 2), 2);
  EXPECT_EQ(canvas.CreateObject(0, 0, true, 1), 3);
  EXPECT_EQ(canvas.CreateObject(0, 0, true, 0), 4);
  EXPECT_EQ(canvas.CreateObject(0, 0, true, 1), 5);
  // Above every object of a lower or equal layer, below the others.
  EXPECT_EQ(canvas.StackingOrder(), (std::vector<int>{1, 4, 3, 5, 2}));
  EXPECT_EQ(canvas.ObjectCount(), 5u);
}

TEST(ObjectTest, SetObjectPictureIgnoresIdsNoObjectHas) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  const auto before = Whole(canvas);
  int repaints = 0;
  canvas.SetRepaintHandler([&](Rect) { ++repaints; });
  for (int id : {0, -1, INT_MIN, 2, 999, INT_MAX}) {
    canvas.SetObjectPicture(id, SolidBmp(100, 100, kBlack));
    canvas.SetObjectAlpha(id, 50);
    EXPECT_FALSE(canvas.Object(id).has_value()) << id;
  }
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(canvas.ObjectCount(), 1u);
  EXPECT_EQ(Whole(canvas), before);
}

TEST(ObjectTest, PlacesTruncateTowardZeroAndAreCutToTheCanvas) {
  CartoonBox canvas(100, 100, kFace);
  canvas.SetBackColor(kBackColour);
  std::vector<Rect> repaints;
  canvas.SetRepaintHandler([&](Rect r) { repaints.push_back(r); });

  const int a = canvas.CreateObject(-0.9, 10.99);  // at (0, 10), not (-1, 10)
  const int b = canvas.CreateObject(90.5, -5.7);   // at (90, -5)
  EXPECT_TRUE(repaints.empty());                   // a new object has nothing to show yet
  canvas.SetObjectPicture(a, PatternBmp(20, 30));
  canvas.SetObjectPicture(b, PatternBmp(20, 30));
  EXPECT_EQ(repaints, (std::vector<Rect>{{0, 10, 20, 30}, {90, 0, 10, 25}}));

  const auto image = Whole(canvas);
  EXPECT_EQ(At(image, 100, 0, 10), PatternColour(0, 0));
  EXPECT_EQ(At(image, 100, 19, 39), PatternColour(19, 29));
  EXPECT_EQ(At(image, 100, 20, 39), kBack);
  EXPECT_EQ(At(image, 100, 90, 0), PatternColour(0, 5));
  EXPECT_EQ(At(image, 100, 99, 24), PatternColour(9, 29));
  EXPECT_EQ(At(image, 100, 99, 25), kBack);

  // A new picture repaints where the old one was and where the new one is.
  repaints.clear();
  canvas.SetObjectPicture(a, PatternBmp(5, 5));
  EXPECT_EQ(repaints, (std::vector<Rect>{{0, 10, 20, 30}, {0, 10, 5, 5}}));
  repaints.clear();
  canvas.SetObjectPicture(a, Bytes{1, 2, 3});  // undecodable: the object keeps no picture
  EXPECT_EQ(repaints, (std::vector<Rect>{{0, 10, 5, 5}}));
  EXPECT_FALSE(canvas.Object(a)->has_picture);
  EXPECT_EQ(At(Whole(canvas), 100, 0, 10), kBack);
}

TEST(ObjectTest, SettingsRepaintTheWholeCanvas) {
  CartoonBox canvas(100, 100, kFace);
  std::vector<Rect> repaints;
  canvas.SetRepaintHandler([&](Rect r) { repaints.push_back(r); });
  canvas.SetBackColor(0);
  canvas.SetPic(SolidBmp(3, 3, kBlack));
  canvas.SetPicDrawMode(2);
  EXPECT_EQ(repaints, (std::vector<Rect>(3, Rect{0, 0, 100, 100})));
}

TEST(ObjectTest, ColourKeysHidePixelsOfThatColour) {
  const Rgb magenta{255, 0, 255};
  // Top-left magenta, a green cross in the middle.
  const Bytes picture = Bmp(3, 3, [&](int x, int y) {
    return x == 1 || y == 1 ? Rgb{0, 255, 0} : magenta;
  });
  struct Row {
    const char* what;
    ColourKey key;
    Rgb corner;  // what (0, 0) shows
    Rgb middle;
  };
  const Row rows[] = {
      {"no key", {}, magenta, {0, 255, 0}},
      {"top-left", {KeyKind::kTopLeft, 0}, kBack, {0, 255, 0}},
      {"green", {KeyKind::kColour, 0x0000FF00u}, magenta, kBack},
      {"a colour the picture lacks", {KeyKind::kColour, 0x00123456u}, magenta, {0, 255, 0}},
  };
  for (const Row& row : rows) {
    CartoonBox canvas(3, 3, kFace);
    canvas.SetBackColor(kBackColour);
    const int id = canvas.CreateObject();
    canvas.SetObjectPicture(id, picture, row.key);
    const auto image = Whole(canvas);
    EXPECT_EQ(At(image, 3, 0, 0), row.corner) << row.what;
    EXPECT_EQ(At(image, 3, 1, 1), row.middle) << row.what;
  }
}

TEST(ObjectTest, InvisibleObjectsAndObjectsWithoutPictureDrawNothing) {
  CartoonBox canvas(10, 10, kFace);
  canvas.SetBackColor(kBackColour);
  const int hidden = canvas.CreateObject(0, 0, /*visible=*/false);
  canvas.SetObjectPicture(hidden, SolidBmp(10, 10, kBlack));
  canvas.CreateObject();  // never given a picture
  EXPECT_EQ(At(Whole(canvas), 10, 5, 5), kBack);
}

// ---- composition of rectangles ---------------------------------------------------

TEST(ComposeTest, ARectangleIsTheCropOfTheWholeImage) {
  CartoonBox canvas(100, 100, kFace);
  canvas.SetPic(PatternBmp(37, 23));
  canvas.SetPicDrawMode(3);
  const int a = canvas.CreateObject(12.5, 30);
  canvas.SetObjectPicture(a, RgbaPng(40, 40, [](int x, int y) {
                            return Rgba{static_cast<std::uint8_t>(x * 6), 90,
                                        static_cast<std::uint8_t>(y * 6),
                                        static_cast<std::uint8_t>((x + y) * 3)};
                          }));
  const int b = canvas.CreateObject(70, 60);
  canvas.SetObjectPicture(b, SolidPng(50, 50, {200, 10, 10, 160}));
  const auto whole = Whole(canvas);

  const Rect rects[] = {
      {0, 0, 100, 100}, {10, 25, 40, 50}, {69, 59, 31, 41}, {99, 99, 1, 1}, {50, 0, 1, 100}};
  for (const Rect& r : rects) {
    const auto part = canvas.ComposeCanvas(r);
    ASSERT_EQ(part.size(), static_cast<std::size_t>(r.width * r.height * 3));
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        ASSERT_EQ(At(part, r.width, x, y), At(whole, 100, r.left + x, r.top + y))
            << r.left << "," << r.top << " " << r.width << "x" << r.height << " at " << x << ","
            << y;
      }
    }
  }
  // Beyond the canvas: cut to it, or nothing at all.
  EXPECT_EQ(canvas.ComposeCanvas({-10, -10, 20, 20}), canvas.ComposeCanvas({0, 0, 10, 10}));
  EXPECT_TRUE(canvas.ComposeCanvas({100, 0, 5, 5}).empty());
  EXPECT_TRUE(canvas.ComposeCanvas({0, 0, 0, 5}).empty());
}

// Composition starts at the topmost opaque object that covers the whole
// rectangle; each row is an object that must NOT count as covering.
TEST(ComposeTest, OnlyAnOpaqueCoveringObjectHidesWhatLiesBelow) {
  struct Row {
    const char* what;
    std::function<void(CartoonBox&, int)> make;
    int x = 0, y = 0;  // where the black object below must show
  };
  const Row rows[] = {
      {"one pixel short of the canvas",
       [](CartoonBox& c, int id) { c.SetObjectPicture(id, SolidBmp(100, 99, kWhite)); }, 0, 99},
      {"placed one pixel off",
       [](CartoonBox& c, int) {
         const int off = c.CreateObject(0, 1);
         c.SetObjectPicture(off, SolidBmp(100, 100, kWhite));
       }},
      {"one clear pixel",
       [](CartoonBox& c, int id) {
         c.SetObjectPicture(
             id, RgbaPng(100, 100, [](int x, int y) {
               return Rgba{255, 255, 255, static_cast<std::uint8_t>(x == 0 && y == 0 ? 0 : 255)};
             }));
       }},
      {"a colour key",
       [](CartoonBox& c, int id) {
         c.SetObjectPicture(
             id, Bmp(100, 100, [](int x, int y) { return x == 0 && y == 0 ? kBlack : kWhite; }),
             {KeyKind::kTopLeft, 0});
       }},
      {"object transparency",
       [](CartoonBox& c, int id) {
         c.SetObjectPicture(id, SolidBmp(100, 100, kWhite));
         c.SetObjectAlpha(id, 100);
       }},
      {"invisible",
       [](CartoonBox& c, int) {
         const int hidden = c.CreateObject(0, 0, false);
         c.SetObjectPicture(hidden, SolidBmp(100, 100, kWhite));
       }},
  };
  for (const Row& row : rows) {
    CartoonBox canvas(100, 100, kFace);
    const int below = canvas.CreateObject();
    canvas.SetObjectPicture(below, SolidBmp(100, 100, kBlack));
    row.make(canvas, canvas.CreateObject());
    EXPECT_EQ(At(Whole(canvas), 100, row.x, row.y), kBlack) << row.what;
    EXPECT_EQ(At(canvas.ComposeCanvas({row.x, row.y, 1, 1}), 1, 0, 0), kBlack) << row.what;
  }
}

// ---- the tool's start and its badges -------------------------------------------------

TEST(BadgeTest, RightAfterStartTheCanvasShowsTheSamplePortrait) {
  StartedCanvas started;
  EXPECT_EQ(started.canvas.PicDrawMode(), 1);
  EXPECT_EQ(started.canvas.ObjectCount(), 1u);
  EXPECT_EQ(Whole(started.canvas), SamplePortraitPixels());
}

// The shells' one way to start the canvas: the same canvas as seeding the
// sample portrait by hand, before and after badges and a new picture, though
// it holds the artwork decoded; and the snapshot it saves is that canvas as
// a 30054-byte file.
TEST(BadgeTest, StartBadgeCanvasStartsAndSavesAsTheWindowDoes) {
  for (const Resampling resampling : {Resampling::kAverage, Resampling::kNearest}) {
    StartedCanvas by_hand;
    by_hand.canvas.SetResampling(resampling);
    const auto started = NewBadgeCanvas(kFace, resampling);
    EXPECT_EQ(started->PicDrawMode(), 1);
    EXPECT_EQ(started->ObjectCount(), 1u);
    EXPECT_EQ(started->pic(), by_hand.canvas.pic());
    EXPECT_EQ(Whole(*started), Whole(by_hand.canvas));
    const Bytes photo = test::EncodeJpeg({.width = 130, .height = 90, .luma_h = 2, .luma_v = 2});
    for (CartoonBox* canvas : {started.get(), &by_hand.canvas}) {
      canvas->SetPic(photo);
      ApplyBadge(*canvas, PhoneOverlay());
      ApplyBadge(*canvas, SvipOverlay());
    }
    EXPECT_EQ(Whole(*started), Whole(by_hand.canvas));
    const Bytes saved = SnapshotBadgeCanvas(*started);
    EXPECT_EQ(saved.size(), 30054u);
    EXPECT_EQ(saved, EncodeSnapshotBmp({Whole(by_hand.canvas), 100, 100}));
  }
}

// ---- photos upright -------------------------------------------------------------

// A canvas that shows photos upright shows a tagged JPEG exactly as a canvas
// as stored shows the upright picture (a BMP of the stored decode turned):
// in every layout and both resamplings, as the background and as objects
// whose kept part lies anywhere on the upright picture; sizes smaller and
// larger than the canvas, odd sides.
TEST(UprightTest, ATaggedPhotoShowsAsItsUprightPicture) {
  struct Size {
    int width;
    int height;
  };
  for (const Size size : {Size{37, 23}, Size{151, 97}}) {
    const Bytes photo =
        test::EncodeJpeg({.width = size.width, .height = size.height, .luma_h = 2, .luma_v = 2});
    const auto stored = DecodePicture(photo);
    ASSERT_TRUE(stored);
    for (int value = 1; value <= 8; ++value) {
      const Bytes tagged = test::TaggedJpeg(photo, value, value % 2 == 1);
      const Bytes upright_bmp = EncodeSnapshotBmp(stored->view(), OrientationFromValue(value));
      ASSERT_FALSE(upright_bmp.empty());
      for (const Resampling resampling : {Resampling::kAverage, Resampling::kNearest}) {
        for (int mode = 0; mode <= 3; ++mode) {
          CartoonBox upright(100, 100, kFace);
          upright.SetPicUpright(true);
          CartoonBox reference(100, 100, kFace);
          for (CartoonBox* canvas : {&upright, &reference}) {
            canvas->SetResampling(resampling);
            canvas->SetPicDrawMode(mode);
            canvas->SetPic(canvas == &upright ? tagged : upright_bmp);
          }
          EXPECT_EQ(Whole(upright), Whole(reference))
              << size.width << " value " << value << " mode " << mode;
        }
      }
      // Objects: at the corner, moved left and up (their kept part starts
      // inside the picture), and moved right and down.
      CartoonBox upright(100, 100, kFace);
      upright.SetPicUpright(true);
      CartoonBox reference(100, 100, kFace);
      for (CartoonBox* canvas : {&upright, &reference}) {
        const Bytes& pic = canvas == &upright ? tagged : upright_bmp;
        for (const auto& [left, top] :
             {std::pair{0.0, 0.0}, std::pair{-13.0, -4.0}, std::pair{60.0, 71.0}}) {
          canvas->SetObjectPicture(canvas->CreateObject(left, top), pic);
        }
      }
      for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(upright.Object(id)->has_picture) << value;
        EXPECT_EQ(upright.Object(id)->width, reference.Object(id)->width) << value;
        EXPECT_EQ(upright.Object(id)->height, reference.Object(id)->height) << value;
      }
      EXPECT_EQ(Whole(upright), Whole(reference)) << size.width << " value " << value;
    }
  }
}

// Without the setting a tagged photo shows as stored, as the windows show
// it; the untagged photo shows the same either way; and a photo decoded one
// way is not taken for the other.
TEST(UprightTest, AsStoredByDefaultAndForUntaggedPictures) {
  const Bytes photo = test::EncodeJpeg({.width = 61, .height = 43, .luma_h = 2, .luma_v = 2});
  const Bytes tagged = test::TaggedJpeg(photo, 6);
  const auto show = [](const Bytes& pic, bool upright) {
    CartoonBox canvas(100, 100, kFace);
    canvas.SetPicUpright(upright);
    canvas.SetPicDrawMode(1);
    canvas.SetPic(pic);
    canvas.SetObjectPicture(canvas.CreateObject(10, 10), pic);
    return Whole(canvas);
  };
  EXPECT_FALSE(CartoonBox(100, 100, kFace).PicUpright());
  EXPECT_EQ(show(tagged, false), show(photo, false));
  EXPECT_EQ(show(photo, true), show(photo, false));
  EXPECT_NE(show(tagged, true), show(tagged, false));

  CartoonBox canvas(100, 100, kFace);
  canvas.SetObjectPicture(canvas.CreateObject(), tagged);
  canvas.SetPicUpright(true);
  canvas.SetObjectPicture(canvas.CreateObject(), tagged);
  EXPECT_EQ(canvas.Object(1)->width, 61);
  EXPECT_EQ(canvas.Object(2)->width, 43);
  EXPECT_EQ(canvas.DistinctPictureCount(), 2u);
}

// The start option: the default starts the window's canvas; upright starts
// the same canvas, which then shows a tagged photo upright.
TEST(UprightTest, TheCanvasStartTakesTheOption) {
  const Bytes photo = test::EncodeJpeg({.width = 130, .height = 90, .luma_h = 2, .luma_v = 2});
  const Bytes tagged = test::TaggedJpeg(photo, 8);
  const auto stored = DecodePicture(photo);
  ASSERT_TRUE(stored);
  const auto window = NewBadgeCanvas(kFace, Resampling::kAverage);
  const auto as_default = NewBadgeCanvas(kFace, Resampling::kAverage, {});
  const auto upright = NewBadgeCanvas(kFace, Resampling::kAverage, {.upright = true});
  const auto reference = NewBadgeCanvas(kFace, Resampling::kAverage);
  EXPECT_FALSE(as_default->PicUpright());
  EXPECT_TRUE(upright->PicUpright());
  EXPECT_EQ(Whole(*upright), Whole(*window));
  window->SetPic(tagged);
  as_default->SetPic(tagged);
  upright->SetPic(tagged);
  reference->SetPic(EncodeSnapshotBmp(stored->view(), Orientation::kTurnedLeft));
  for (CartoonBox* canvas : {window.get(), as_default.get(), upright.get(), reference.get()}) {
    ApplyBadge(*canvas, MemberOverlay());
  }
  EXPECT_EQ(SnapshotBadgeCanvas(*as_default), SnapshotBadgeCanvas(*window));
  EXPECT_EQ(SnapshotBadgeCanvas(*upright), SnapshotBadgeCanvas(*reference));
  EXPECT_NE(SnapshotBadgeCanvas(*upright), SnapshotBadgeCanvas(*window));
}

TEST(BadgeTest, SeedingWithoutAPictureLeavesAnEmptyStartObject) {
  CartoonBox canvas(100, 100, kFace);
  SeedCanvas(canvas);
  ASSERT_EQ(canvas.ObjectCount(), 1u);
  EXPECT_FALSE(canvas.Object(1)->has_picture);
  EXPECT_EQ(At(Whole(canvas), 100, 50, 50), kFace);
}

TEST(BadgeTest, ANewPicShowsOnlyWithTheNextBadge) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  canvas.SetPic(SolidBmp(100, 100, kWhite));
  EXPECT_EQ(Whole(canvas), SamplePortraitPixels());

  ApplyBadge(canvas, SvipOverlay());
  const auto image = Whole(canvas);
  EXPECT_EQ(At(image, 100, 50, 50), kWhite);
  EXPECT_NE(At(image, 100, 20, 10), kWhite);  // inside the SVIP strip
  EXPECT_EQ(canvas.ObjectCount(), 3u);
  EXPECT_EQ(canvas.StackingOrder(), (std::vector<int>{1, 2, 3}));
}

TEST(BadgeTest, EachLaterBadgeHidesTheEarlierOnesAndTwiceIsOnce) {
  const Bytes pic = PatternBmp(100, 100);
  auto after = [&pic](std::vector<ByteView> overlays) {
    StartedCanvas started;
    started.canvas.SetPic(pic);
    for (ByteView overlay : overlays) ApplyBadge(started.canvas, overlay);
    return Whole(started.canvas);
  };
  const auto svip = after({SvipOverlay()});
  EXPECT_EQ(after({PhoneOverlay(), RedDiamondOverlay(), MemberOverlay(), SvipOverlay()}), svip);
  EXPECT_EQ(after({SvipOverlay(), SvipOverlay()}), svip);
  EXPECT_EQ(after({MemberOverlay(), MemberOverlay()}), after({MemberOverlay()}));
  EXPECT_NE(after({MemberOverlay()}), svip);
}

TEST(BadgeTest, AnOverlayChangesNothingWhereItIsClear) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  const Bytes pic = PatternBmp(100, 100);
  canvas.SetPic(pic);
  ApplyBadge(canvas, PhoneOverlay());
  const auto image = Whole(canvas);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (x >= 68 && y >= 55) continue;  // the phone mark's rectangle
      ASSERT_EQ(At(image, 100, x, y), PatternColour(x, y)) << x << "," << y;
    }
  }
}

TEST(BadgeTest, ALargerPictureShowsItsTopLeftUnscaled) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  canvas.SetPic(PatternBmp(150, 120));
  EXPECT_EQ(Whole(canvas), SamplePortraitPixels());  // the stretched raster lies hidden
  ApplyBadge(canvas, SvipOverlay());
  const auto image = Whole(canvas);
  EXPECT_EQ(At(image, 100, 0, 50), PatternColour(0, 50));
  EXPECT_EQ(At(image, 100, 99, 99), PatternColour(99, 99));
}

TEST(BadgeTest, ASmallerPictureCoversOnlyItsOwnCorner) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  const auto portrait = SamplePortraitPixels();
  canvas.SetPic(PatternBmp(60, 40));
  ApplyBadge(canvas, SvipOverlay());
  const auto image = Whole(canvas);
  EXPECT_EQ(At(image, 100, 0, 39), PatternColour(0, 39));
  EXPECT_EQ(At(image, 100, 59, 39), PatternColour(59, 39));
  EXPECT_EQ(At(image, 100, 60, 39), At(portrait, 100, 60, 39));
  EXPECT_EQ(At(image, 100, 10, 40), At(portrait, 100, 10, 40));
  EXPECT_EQ(At(image, 100, 99, 99), At(portrait, 100, 99, 99));
}

TEST(BadgeTest, WithoutADecodablePicEarlierObjectsStayVisible) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  canvas.SetPic(SolidBmp(100, 100, kWhite));
  ApplyBadge(canvas, PhoneOverlay());
  const auto with_phone = Whole(canvas);

  canvas.SetPic({});
  ApplyBadge(canvas, SvipOverlay());
  auto image = Whole(canvas);
  EXPECT_FALSE(canvas.Object(4)->has_picture);  // the copy object of the empty pic
  for (int y = 19; y < 100; ++y) {
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(At(image, 100, x, y), At(with_phone, 100, x, y)) << x << "," << y;
  }
  EXPECT_NE(At(image, 100, 20, 10), At(with_phone, 100, 20, 10));  // the SVIP strip on top

  // A PNG pic is no background picture, but its copy object shows it,
  // clear wherever the PNG is clear: its left half red, its right half open.
  canvas.SetPic(RgbaPng(100, 100, [](int x, int) {
    return x < 50 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0};
  }));
  ApplyBadge(canvas, RedDiamondOverlay());
  image = Whole(canvas);
  EXPECT_EQ(At(image, 100, 10, 50), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(image, 100, 60, 50), At(with_phone, 100, 60, 50));
  EXPECT_EQ(At(image, 100, 90, 99), At(with_phone, 100, 90, 99));  // the phone mark is still there
  EXPECT_NE(At(image, 100, 20, 10), At(with_phone, 100, 20, 10));  // and the SVIP strip
}

TEST(BadgeTest, IdenticalPicturesAreHeldOnce) {
  StartedCanvas started;
  CartoonBox& canvas = started.canvas;
  for (int i = 0; i < 50; ++i) ApplyBadge(canvas, PhoneOverlay());
  EXPECT_EQ(canvas.ObjectCount(), 101u);
  EXPECT_EQ(canvas.DistinctPictureCount(), 2u);  // the portrait and the phone
  canvas.SetPic(Bytes(PhoneOverlay().begin(), PhoneOverlay().end()));
  ApplyBadge(canvas, MemberOverlay());
  EXPECT_EQ(canvas.DistinctPictureCount(), 3u);
  EXPECT_EQ(canvas.Object(103)->width, 100);
}

// Bytes read in place (the command line's mapped file) act as a copy would:
// the same canvas before and after a badge, in every layout, the same pic(),
// and the canvas keeps them valid after the caller lets go of them.
TEST(BadgeTest, APictureReadInPlaceActsAsACopy) {
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"jpeg", test::EncodeJpeg({.width = 333, .height = 257, .luma_h = 2, .luma_v = 2})},
      {"bmp", PatternBmp(120, 90)},
      {"png, an object's picture only", SolidPng(100, 100, {255, 0, 0, 255})},
      {"empty", {}},
  };
  for (const auto& row : rows) {
    for (int mode = 0; mode <= 3; ++mode) {
      auto compose = [&](bool in_place) {
        StartedCanvas started;
        CartoonBox& canvas = started.canvas;
        canvas.SetPicDrawMode(mode);
        if (in_place) {
          auto held = std::make_shared<const Bytes>(row.bytes);
          const ByteView view = *held;
          canvas.SetPicInPlace(view, std::move(held));
        } else {
          canvas.SetPic(row.bytes);
        }
        EXPECT_EQ(canvas.pic_bytes().size(), row.bytes.size()) << row.name;
        std::vector<std::vector<std::uint8_t>> images;
        CartoonBox bare(100, 100, kFace);  // its background shows
        bare.SetPicDrawMode(mode);
        bare.SetPic(canvas.pic_bytes());
        images.push_back(Whole(bare));
        ApplyBadge(canvas, PhoneOverlay());
        ApplyBadge(canvas, PhoneOverlay());
        images.push_back(Whole(canvas));
        const int id = canvas.CreateObject(0, 0);
        canvas.SetObjectPicture(id, row.bytes);  // held once with the copies
        canvas.SetObjectAlpha(id, 40);
        images.push_back(Whole(canvas));
        EXPECT_EQ(canvas.pic(), row.bytes) << row.name;
        EXPECT_EQ(canvas.DistinctPictureCount(), row.bytes.empty() ? 2u : 3u) << row.name;
        return images;
      };
      EXPECT_EQ(compose(true), compose(false)) << row.name << ", layout " << mode;
    }
  }
}

// The cache keys large pictures by a sample of their bytes; pictures that
// agree there but differ elsewhere are still two pictures.
TEST(BadgeTest, PicturesThatDifferOnlyBetweenTheSampledBytesAreHeldApart) {
  const Bytes first = SolidBmp(100, 100, kWhite);  // 30,054 bytes
  const std::size_t offsets[] = {5000, 5001, 15000, 30053 - 4096};
  for (std::size_t offset : offsets) {
    Bytes second = first;
    second[offset] = 0;  // one colour byte of one pixel
    CartoonBox canvas(100, 100, kFace);
    const int a = canvas.CreateObject(0, 0);
    canvas.SetObjectPicture(a, first);
    const int b = canvas.CreateObject(0, 0);
    canvas.SetObjectPicture(b, second);
    EXPECT_EQ(canvas.DistinctPictureCount(), 2u) << offset;
    CartoonBox alone(100, 100, kFace);
    alone.SetObjectPicture(alone.CreateObject(0, 0), second);
    const auto shown = Whole(canvas);
    EXPECT_EQ(shown, Whole(alone)) << offset;  // the top object is the second picture
    EXPECT_NE(shown, std::vector<std::uint8_t>(shown.size(), 255)) << offset;
  }
}

// A picture given ahead of time is what objects with those bytes show, in
// place of decoding them: the canvas is the one decoding would give, and
// what is given is held once with them.
TEST(BadgeTest, APictureHeldAheadServesObjectsWithThoseBytes) {
  const Bytes pic = test::EncodeJpeg({.width = 150, .height = 120, .luma_h = 2, .luma_v = 2});
  const ByteView overlay = MemberOverlay();
  auto compose = [&](bool ahead, std::size_t* distinct) {
    CartoonBox canvas(100, 100, kFace);
    if (ahead) {  // as dremlin-cli does
      canvas.HoldPicture(overlay, *DecodeObjectPicture(overlay));
      canvas.HoldPicture(SamplePortrait(), *DecodeObjectPicture(SamplePortrait()));
      canvas.SetPicInPlace(SamplePortrait(), nullptr);
    } else {
      canvas.SetPic(SamplePortrait());
    }
    SeedCanvas(canvas);
    canvas.SetPic(pic);
    ApplyBadge(canvas, overlay);
    ApplyBadge(canvas, overlay);
    *distinct = canvas.DistinctPictureCount();
    return Whole(canvas);
  };
  std::size_t decoded_count = 0;
  std::size_t held_count = 0;
  EXPECT_EQ(compose(true, &held_count), compose(false, &decoded_count));
  EXPECT_EQ(decoded_count, 3u);  // portrait, photo, overlay
  EXPECT_EQ(held_count, 3u);

  // A held picture stands for the very bytes it was given with: the same
  // bytes elsewhere are decoded (and show the same), other bytes are other
  // pictures; a picture that is not a whole still frame is not held.
  CartoonBox canvas(100, 100, kFace);
  canvas.HoldPicture(overlay, *DecodeObjectPicture(SvipOverlay()));  // stands for the member mark
  canvas.SetObjectPicture(canvas.CreateObject(0, 0), overlay);
  EXPECT_EQ(canvas.DistinctPictureCount(), 1u);
  const auto held = Whole(canvas);
  const Bytes copy(overlay.begin(), overlay.end());
  canvas.SetObjectPicture(canvas.CreateObject(0, 0), copy);
  EXPECT_EQ(canvas.DistinctPictureCount(), 2u);
  EXPECT_NE(Whole(canvas), held);  // the copy was decoded: the member mark on top
  ObjectPicture cut = *DecodeObjectPicture(overlay);
  cut.first.bgrt.pop_back();
  CartoonBox other(100, 100, kFace);
  other.HoldPicture(overlay, std::move(cut));
  EXPECT_EQ(other.DistinctPictureCount(), 0u);
}

// Over an all-white picture each badge leaves everything outside its mark's
// rectangle white, and the mark reaches every side of the rectangle.
TEST(BadgeTest, EachOverlayOverWhiteStaysInItsRectangle) {
  struct Row {
    const char* name;
    int left, top, right, bottom;  // inclusive
  };
  const Row rows[] = {
      {"phone", 68, 55, 99, 99},
      {"red-diamond", 57, 65, 97, 95},
      {"member", 60, 49, 97, 98},
      {"svip", 8, 0, 84, 18},
  };
  for (const Row& row : rows) {
    StartedCanvas started;
    CartoonBox& canvas = started.canvas;
    canvas.SetPic(SolidBmp(100, 100, kWhite));
    ApplyBadge(canvas, *OverlayByName(row.name));
    const auto image = Whole(canvas);
    int left = 100, top = 100, right = -1, bottom = -1;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if (At(image, 100, x, y) == kWhite) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, row.left) << row.name;
    EXPECT_EQ(top, row.top) << row.name;
    EXPECT_EQ(right, row.right) << row.name;
    EXPECT_EQ(bottom, row.bottom) << row.name;
  }
}

// ---- large photos ---------------------------------------------------------------

// An object keeps only what of its picture can show on the canvas; the
// canvas is the same as with the whole picture held. The whole decode goes
// in as a BMP of its pixels, which the canvas holds whole.
TEST(LargePhotoTest, ObjectsKeepOnlyWhatShowsAndTheCanvasIsUnchangedTable) {
  struct Row {
    const char* name;
    test::JpegSpec spec;
  };
  const Row rows[] = {
      {"4:2:0, 333 x 257", {.width = 333, .height = 257, .luma_h = 2, .luma_v = 2}},
      {"4:2:0, 101 x 99", {.width = 101, .height = 99, .luma_h = 2, .luma_v = 2}},
      {"4:2:0, 1000 x 23", {.width = 1000, .height = 23, .luma_h = 2, .luma_v = 2}},
      {"4:2:2, 250 x 130", {.width = 250, .height = 130, .luma_h = 2, .luma_v = 1}},
      {"grey, 180 x 140", {.width = 180, .height = 140, .input = JCS_GRAYSCALE}},
      {"progressive, 211 x 149", {.width = 211, .height = 149, .progressive = true}},
      {"smaller than the canvas", {.width = 61, .height = 45}},
  };
  // Places: the badge procedures' 0, 0, and others cut on every side.
  const struct {
    double left, top;
  } places[] = {{37.9, 61.2}, {-20.5, -9}, {99, 99}, {-300, 0}, {150, 20}};
  for (const Row& row : rows) {
    const Bytes jpeg = test::EncodeJpeg(row.spec);
    const auto whole = DecodeJpeg(jpeg);
    ASSERT_TRUE(whole) << row.name;
    const Bytes as_bmp = EncodeSnapshotBmp({whole->bgr, whole->width, whole->height});

    auto compose = [&](const Bytes& picture) {
      StartedCanvas started;
      CartoonBox& canvas = started.canvas;
      canvas.SetPic(picture);
      ApplyBadge(canvas, SvipOverlay());
      for (const auto& place : places) {
        const int id = canvas.CreateObject(place.left, place.top);
        canvas.SetObjectPicture(id, picture);
        canvas.SetObjectAlpha(id, 30);
      }
      const auto info = canvas.Object(2);
      EXPECT_TRUE(info && info->width == whole->width && info->height == whole->height) << row.name;
      return Whole(canvas);
    };
    EXPECT_EQ(compose(jpeg), compose(as_bmp)) << row.name;
  }
}

// The stretched background is exactly the stretch of the whole decoded
// picture, with either resampling, though the JPEG is folded in row by row.
TEST(LargePhotoTest, AStretchedJpegBackgroundIsTheStretchOfTheWholePicture) {
  const Bytes jpeg = test::EncodeJpeg({.width = 800, .height = 640, .luma_h = 2, .luma_v = 2});
  const auto full = DecodeJpeg(jpeg);
  ASSERT_TRUE(full);
  CartoonBox canvas(100, 100, kFace);
  canvas.SetPicDrawMode(1);
  canvas.SetPic(jpeg);
  EXPECT_EQ(Whole(canvas), Stretch(full->view(), 100, 100, Resampling::kAverage));
  canvas.SetResampling(Resampling::kNearest);
  EXPECT_EQ(Whole(canvas), Stretch(full->view(), 100, 100, Resampling::kNearest));
}

}  // namespace
}  // namespace tavrin
