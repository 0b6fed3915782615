// 图片框1 and the resize pane's buttons, with the dialogs answered by a script.

#include "tool/gui/pic_box.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "tests/support/gif_writer.h"
#include "tests/support/temp_folder.h"
#include "tool/assets/assets.h"
#include "tool/files/common_dlg.h"
#include "tool/gui/resize_pane.h"
#include "tool/gui/scripted_dialog_host.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;
using test::gif_writer::GifImageSpec;
using test::gif_writer::Palette;
using test::gif_writer::Screen;
using test::gif_writer::SolidImage;
using test::gif_writer::WriteGif;
using Kind = ScriptedDialogHost::Event::Kind;

// A 24-bit BMP of one colour.
Bytes SolidBmp(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  // Three bytes per pixel, blue first, width × height of them, encoded by the same writer that
  // saves snapshots.
  std::vector<std::uint8_t> bgr;
  for (int i = 0; i < width * height; ++i) bgr.insert(bgr.end(), {b, g, r});
  return EncodeSnapshotBmp({bgr, width, height});
}

// Two 2 x 2 images that fill the screen red, then blue, 20 ms each.
Bytes RedBlueGif() {
  return WriteGif(Screen(2, 2, Palette({{255, 0, 0}, {0, 0, 255}}),
                         {SolidImage(0, 0, 2, 2, 0, 1, 2), SolidImage(0, 0, 2, 2, 1, 1, 2)}));
}

// A full 100 × 100 box image of one colour in blue, green, red order: 30000 bytes.
std::vector<std::uint8_t> Solid(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> bgr;
  for (int i = 0; i < 100 * 100; ++i) bgr.insert(bgr.end(), {b, g, r});
  return bgr;
}

std::vector<std::uint8_t> Background(const PicBox& box) {
  // The box's empty background is its button face colour, so this follows the platform style.
  const QColor face = box.palette().color(QPalette::Button);
  return Solid(static_cast<std::uint8_t>(face.blue()), static_cast<std::uint8_t>(face.green()),
               static_cast<std::uint8_t>(face.red()));
}

class ResizePaneTest : public ::testing::Test {
 protected:
  // Every test starts with the sample picture shown.
  ResizePaneTest() { box_.SetPicture(SampleBox()); }

  TempFolder folder_;
  ScriptedDialogHost host_;
  // StoredDialog(4) and StoredDialog(3) supply the open and save dialogs that the functions under
  // test are handed.
  CommonDlg open_ = StoredDialog(4);
  CommonDlg save_ = StoredDialog(3);
  PicBox box_;
};

TEST_F(ResizePaneTest, IsAHundredSquareWithoutFocus) {
  EXPECT_EQ(box_.size(), QSize(100, 100));
  EXPECT_EQ(box_.focusPolicy(), Qt::NoFocus);
  // box_image holds three bytes for each of the 100 × 100 pixels.
  EXPECT_EQ(box_.box_image().size(), 100u * 100u * 3u);
}

TEST_F(ResizePaneTest, KeepsItsOwnCopyOfTheBytes) {
  const std::string path = folder_ / "shown.bmp";
  const Bytes green = SolidBmp(50, 20, 0, 200, 0);
  WriteFile(path, green);
  host_.Answer(path);
  // The scripted host answers the file dialog with path, and ChangeBoxPicture then reads that
  // file.
  ChangeBoxPicture(box_, open_, host_);
  ASSERT_EQ(box_.picture(), green);
  const std::vector<std::uint8_t> shown = box_.box_image();
  // A 50 × 20 picture fills the whole box once scaled.
  EXPECT_EQ(shown, Solid(0, 200, 0));

  // Saving over the very file the box shows changes neither.
  host_.Answer(path);
  SaveBoxPicture(box_, save_, host_);
  // 30054 bytes: the 54-byte BMP headers plus 100 rows of 300 bytes, which need no padding because
  // 300 is a multiple of four.
  EXPECT_EQ(ReadFile(path).size(), 30054u);
  // Overwriting the file afterwards leaves the box as it was; it reads nothing back.
  WriteFile(path, SolidBmp(10, 10, 255, 0, 0));
  EXPECT_EQ(box_.picture(), green);
  EXPECT_EQ(box_.box_image(), shown);

  // The caller's buffer is not kept either.
  Bytes mine = SolidBmp(4, 4, 1, 2, 3);
  box_.SetPicture(mine);
  // Zeroing the caller's buffer after the call must not reach the box.
  std::fill(mine.begin(), mine.end(), 0);
  EXPECT_EQ(box_.box_image(), Solid(1, 2, 3));

  // Setting the box's own bytes again copies them before the old ones go.
  box_.SetPicture(box_.picture());
  EXPECT_EQ(box_.picture(), SolidBmp(4, 4, 1, 2, 3));
  EXPECT_EQ(box_.box_image(), Solid(1, 2, 3));
}

TEST_F(ResizePaneTest, ACancelledOpenChangesNothing) {
  const Bytes sample(SampleBox().begin(), SampleBox().end());
  const std::vector<std::uint8_t> shown = box_.box_image();
  // std::nullopt is how the script answers with a cancel.
  host_.Answer(std::nullopt);
  ChangeBoxPicture(box_, open_, host_);
  // Only the file dialog was shown; no error followed.
  EXPECT_EQ(host_.Kinds(), std::vector<Kind>{Kind::kFileDialog});
  EXPECT_EQ(box_.picture(), sample);
  EXPECT_EQ(box_.box_image(), shown);
  // A cancel leaves the dialog's remembered name empty.
  EXPECT_TRUE(open_.file_name.empty());
}

TEST_F(ResizePaneTest, WhatDoesNotDecodeShowsOnlyTheBackground) {
  const std::string png = folder_ / "picture.png";
  // A few bytes that start like a PNG but are not a whole picture.
  const Bytes png_bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  WriteFile(png, png_bytes);
  const struct {
    std::string path;
    Bytes stored;
  } rows[] = {
      {png, png_bytes},               // kept as read, shown as nothing
      {folder_ / "missing.jpg", {}},  // unreadable: no bytes at all
      {folder_ / "empty.jpg", {}},
  };
  // Written after the table, which only builds the paths.
  WriteFile(folder_ / "empty.jpg", Bytes{});
  for (const auto& row : rows) {
    // Each row starts again from the sample, so the switch to the background is visible.
    box_.SetPicture(SampleBox());
    host_.Answer(row.path);
    ChangeBoxPicture(box_, open_, host_);
    EXPECT_EQ(box_.picture(), row.stored) << row.path;
    // All three show only the background, whether the bytes were kept or none were read.
    EXPECT_EQ(box_.box_image(), Background(box_)) << row.path;
  }
  // A later save writes a picture of the background colour.
  host_.Answer(folder_ / "plain.jpg");
  SaveBoxPicture(box_, save_, host_);
  // The save records the background as a 100 × 100 snapshot.
  EXPECT_EQ(ReadFile(folder_ / "plain.jpg"), EncodeSnapshotBmp({Background(box_), 100, 100}));
}

TEST_F(ResizePaneTest, TheSampleSavedUnchangedKeepsItsPixels) {
  host_.Answer(folder_ / "sample.jpg");
  SaveBoxPicture(box_, save_, host_);
  const Bytes saved = ReadFile(folder_ / "sample.jpg");
  ASSERT_EQ(saved.size(), 30054u);
  const Decoded<tavrin::Picture> sample = DecodePicture(SampleBox());
  ASSERT_TRUE(sample);
  ASSERT_EQ(sample->width, 100);
  ASSERT_EQ(sample->height, 100);
  // The sample is already 100 × 100, so the snapshot holds its decoded pixels unchanged.
  EXPECT_EQ(saved, EncodeSnapshotBmp({sample->bgr, 100, 100}));
}

TEST_F(ResizePaneTest, SavesWhatTheBoxShowsAsASnapshotFile) {
  // A 200 × 100 solid picture scales to a solid 100 × 100 box.
  box_.SetPicture(SolidBmp(200, 100, 10, 20, 30));
  const struct {
    const char* typed;
    const char* written;
  } rows[] = {{"a.jpg", "a.jpg"}, {"b", "b.jpg"}, {"c.bmp", "c.bmp"}};
  for (const auto& row : rows) {
    host_.Answer(folder_ / row.typed);
    SaveBoxPicture(box_, save_, host_);
    const Bytes saved = ReadFile(folder_ / row.written);
    ASSERT_EQ(saved.size(), 30054u) << row.typed;
    // BMP files start with the bytes B and M.
    EXPECT_EQ(saved[0], 'B');
    EXPECT_EQ(saved[1], 'M');
    EXPECT_EQ(saved, EncodeSnapshotBmp({box_.box_image(), 100, 100})) << row.typed;
  }
  // Saving does not change what the box shows.
  EXPECT_EQ(box_.box_image(), Solid(10, 20, 30));
}

TEST_F(ResizePaneTest, ACancelledSaveCreatesNoFile) {
  // Counting folder entries catches any new file, under any name.
  const auto before =
      std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator());
  // A proposed name is set beforehand; a cancel must still write nothing there.
  save_.file_name = folder_ / "proposed.jpg";
  host_.Answer(std::nullopt);
  SaveBoxPicture(box_, save_, host_);
  EXPECT_EQ(host_.Kinds(), std::vector<Kind>{Kind::kFileDialog});
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()),
            before);
}

TEST_F(ResizePaneTest, AFailedSaveIsReportedAndLeavesTheBox) {
  // A folder that does not exist fails for every user, root included.
  const std::string target = (folder_.path() / "no such folder" / "x.jpg").string();
  const std::vector<std::uint8_t> shown = box_.box_image();
  host_.Answer(target);
  SaveBoxPicture(box_, save_, host_);
  // An error report follows the file dialog, and its text names the failing path.
  ASSERT_EQ(host_.Kinds(), (std::vector<Kind>{Kind::kFileDialog, Kind::kError}));
  EXPECT_TRUE(host_.events()[1].text.contains(QString::fromStdString(target)));
  EXPECT_FALSE(fs::exists(target));
  // The shown image is untouched.
  EXPECT_EQ(box_.box_image(), shown);
}

TEST_F(ResizePaneTest, AnAnimationStepsAndTheSnapshotRecordsTheImageShown) {
  // With the timer off, images change only through StepAnimation.
  box_.SetTimerEnabled(false);
  box_.SetPicture(RedBlueGif());
  ASSERT_TRUE(box_.Animated());
  EXPECT_FALSE(box_.Playing());
  // In BGR order, Solid(0, 0, 255) is the red first image and Solid(255, 0, 0) the blue second
  // one.
  EXPECT_EQ(box_.box_image(), Solid(0, 0, 255));
  ASSERT_TRUE(box_.StepAnimation());
  EXPECT_EQ(box_.box_image(), Solid(255, 0, 0));

  host_.Answer(folder_ / "frame.jpg");
  SaveBoxPicture(box_, save_, host_);
  // The snapshot holds the image on show, the blue second one.
  EXPECT_EQ(ReadFile(folder_ / "frame.jpg"), EncodeSnapshotBmp({Solid(255, 0, 0), 100, 100}));

  ASSERT_TRUE(box_.StepAnimation());
  EXPECT_EQ(box_.box_image(), Solid(0, 0, 255)) << "loops back to the first image";
}

TEST_F(ResizePaneTest, TheTimerPlaysTheAnimation) {
  box_.SetPicture(RedBlueGif());
  // With the timer on, a GIF of two images starts playing at once.
  ASSERT_TRUE(box_.Playing());
  const std::vector<std::uint8_t> red = Solid(0, 0, 255), blue = Solid(255, 0, 0);
  // Each image shows for 20 ms; both must come round on the window's thread.
  EXPECT_TRUE(QTest::qWaitFor([&] { return box_.box_image() == blue; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return box_.box_image() == red; }, 5000));
}

TEST_F(ResizePaneTest, ANewPictureStopsTheAnimationFirst) {
  box_.SetPicture(RedBlueGif());
  ASSERT_TRUE(box_.Playing());
  box_.SetPicture(SolidBmp(3, 3, 7, 8, 9));
  // The box is neither playing nor animated, and StepAnimation has nothing to step.
  EXPECT_FALSE(box_.Playing());
  EXPECT_FALSE(box_.Animated());
  EXPECT_FALSE(box_.StepAnimation());
  EXPECT_EQ(box_.box_image(), Solid(7, 8, 9));
  // Images the stopped worker handed over before it stopped are dropped.
  QCoreApplication::processEvents();
  EXPECT_EQ(box_.box_image(), Solid(7, 8, 9));

  // A one-image GIF is a still picture: nothing plays.
  box_.SetPicture(WriteGif(Screen(1, 1, Palette({{0, 0, 0}}), {SolidImage(0, 0, 1, 1, 0)})));
  EXPECT_FALSE(box_.Playing());
  EXPECT_EQ(box_.box_image(), Solid(0, 0, 0));
}

TEST(PicBox, ClosingTheWindowStopsTheAnimation) {
  QWidget window;
  auto* box = new PicBox(&window);
  // The window is shown before the picture is set.
  window.show();
  box->SetPicture(RedBlueGif());
  ASSERT_TRUE(box->Playing());
  // Closing hides the window, and playback stops with it.
  window.close();
  EXPECT_FALSE(box->Playing());
  window.show();
  EXPECT_TRUE(box->Playing()) << "shown again, it goes on";
}

// The test passes if destroying the window while playing, then handling events, does not crash.
TEST(PicBox, DestroyedWhilePlaying) {
  auto window = std::make_unique<QWidget>();
  auto* box = new PicBox(window.get());
  box->SetPicture(RedBlueGif());
  ASSERT_TRUE(box->Playing());
  window.reset();  // takes the box with it while its timer is due
  // Pending events run after the box is gone.
  QCoreApplication::processEvents();
}

// A picture too large to decode in a moment loads on a worker thread: the
// box goes on showing what it showed, and a save in between records that.
TEST_F(ResizePaneTest, ALargePictureLoadsOffTheWindowThread) {
  const std::vector<std::uint8_t> sample = box_.box_image();
  const Bytes large = SolidBmp(1100, 1000, 40, 50, 60);  // 3.3 MB
  fs::path source = folder_ / "large.bmp";
  WriteFile(source, large);
  host_.Answer(source);
  ChangeBoxPicture(box_, open_, host_);
  // The open returns with the load still running.
  ASSERT_TRUE(box_.Loading());
  EXPECT_EQ(box_.picture(), large) << "the bytes are the box's at once";
  EXPECT_EQ(box_.box_image(), sample);

  host_.Answer(folder_ / "meanwhile.jpg");
  SaveBoxPicture(box_, save_, host_);
  // A save during the load records the old image, the sample.
  EXPECT_EQ(ReadFile(folder_ / "meanwhile.jpg"), EncodeSnapshotBmp({sample, 100, 100}));

  // Once the load completes, the large solid picture shows scaled to 100 × 100.
  box_.FinishLoading();
  EXPECT_FALSE(box_.Loading());
  EXPECT_EQ(box_.box_image(), Solid(40, 50, 60));
}

TEST_F(ResizePaneTest, ANewerPictureReplacesOneStillLoading) {
  struct Row {
    const char* name;
    Bytes newer;
    std::vector<std::uint8_t> shown;
  };
  const Row rows[] = {
      {"a small one, shown at once", SolidBmp(3, 3, 7, 8, 9), Solid(7, 8, 9)},
      {"another large one", SolidBmp(1000, 1100, 9, 8, 7), Solid(9, 8, 7)},
  };
  for (const Row& row : rows) {
    // Each round first starts loading a 1100 × 1000 picture, which goes to a worker.
    box_.SetPicture(SolidBmp(1100, 1000, 1, 2, 3));
    ASSERT_TRUE(box_.Loading()) << row.name;
    // The newer picture is set while the first one still loads.
    box_.SetPicture(row.newer);
    box_.FinishLoading();
    // The older load's result arrives last and is dropped.
    box_.WaitForLoaders();
    QCoreApplication::processEvents();
    // The newer picture's image and bytes win in both rows.
    EXPECT_EQ(box_.box_image(), row.shown) << row.name;
    EXPECT_EQ(box_.picture(), row.newer) << row.name;
  }
}

TEST(PicBox, DestroyedWhileLoading) {
  auto box = std::make_unique<PicBox>();
  box->SetPicture(SolidBmp(1100, 1000, 1, 2, 3));
  ASSERT_TRUE(box->Loading());
  box.reset();  // waits for its worker; the result it posted goes with it
  QCoreApplication::processEvents();
}

TEST_F(ResizePaneTest, ADamagedLaterImageEndsTheAnimation) {
  box_.SetTimerEnabled(false);
  GifImageSpec damaged = SolidImage(0, 0, 2, 2, 1, 1, 2);
  damaged.codes = std::vector<std::uint32_t>{4, 1, 5};  // one pixel of four
  box_.SetPicture(WriteGif(Screen(2, 2, Palette({{255, 0, 0}, {0, 0, 255}}),
                                  {SolidImage(0, 0, 2, 2, 0, 1, 2), damaged})));
  // The first image decodes whole and shows red.
  EXPECT_EQ(box_.box_image(), Solid(0, 0, 255));
  // Stepping to the damaged image fails, and the animation is over.
  EXPECT_FALSE(box_.StepAnimation());
  EXPECT_FALSE(box_.Animated()) << "a still picture from then on";
  EXPECT_EQ(box_.box_image(), Solid(0, 0, 255));
  // Turning the timer back on does not restart it.
  box_.SetTimerEnabled(true);
  EXPECT_FALSE(box_.Playing());
}

// The worker ends when a damaged image ends the animation; the box then
// still stops it cleanly when it gets a new picture or goes.
TEST_F(ResizePaneTest, AWorkerEndedByADamagedImageIsStoppedCleanly) {
  GifImageSpec damaged = SolidImage(0, 0, 2, 2, 1, 1, 1);
  damaged.codes = std::vector<std::uint32_t>{4, 1, 5};  // one pixel of four
  const Bytes gif = WriteGif(Screen(2, 2, Palette({{255, 0, 0}, {0, 0, 255}}),
                                    {SolidImage(0, 0, 2, 2, 0, 1, 1), damaged}));
  // Two rounds, so the second SetPicture must stop a worker that has already ended by itself.
  for (int round = 0; round < 2; ++round) {
    box_.SetPicture(gif);
    ASSERT_TRUE(box_.Playing());
    // Waits up to five seconds for the worker to reach the damaged image and playback to end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box_.Playing(); }, 5000)) << round;
    // The box is left showing the first image, the one with palette index 0.
    EXPECT_EQ(box_.box_image(), Solid(0, 0, 255)) << round;
  }
  box_.SetPicture(SolidBmp(3, 3, 7, 8, 9));
  // A still picture set afterwards shows at once.
  EXPECT_EQ(box_.box_image(), Solid(7, 8, 9));
}

}  // namespace
}  // namespace tavrin
