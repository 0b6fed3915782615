// dremlin-cli resize, run as a program: what it writes is what the resize
// pane's save button writes right after the same picture is opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dremlin_cli.h"
#include "tests/support/gif_writer.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/box_image.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::CliFolderTest;
using test::CliRun;
using test::Quote;
using test::ReadFile;
using test::RunCli;
using test::WriteFile;
using test::gif_writer::Palette;
using test::gif_writer::Screen;
using test::gif_writer::SolidImage;
using test::gif_writer::WriteGif;

// The save button's file for a box showing `bytes` on a stock desktop.
Bytes BoxSnapshot(const Bytes& bytes) {
  // The expected file: the picture as the box shows it, over the stock grey 240 and resampled by
  // averaging, encoded 100 x 100 in snapshot layout.
  return EncodeSnapshotBmp(
      {BoxPicture(bytes).BoxImage(Rgb{240, 240, 240}, Resampling::kAverage), 100, 100});
}

Bytes PlainBackground() {
  // 100 x 100 pixels of grey 240 in every channel, which is the box with nothing drawn in it.
  return EncodeSnapshotBmp({std::vector<std::uint8_t>(100 * 100 * 3, 240), 100, 100});
}

// Unlike SmallBmp in the decode tests, this sets the bit depth to 24 explicitly.
Bytes PatternBmp(int width, int height) {
  test::Dib d;
  d.width = width;
  d.height = height;
  d.bpp = 24;
  d.pixels = test::PatternPixels(width, height, 24);
  return test::BmpFile(d);
}

// The fixture provides dir_, the folder every row writes into.
class ResizeCommandTest : public CliFolderTest {};

TEST_F(ResizeCommandTest, WritesWhatTheBoxShows) {
  // A GIF: red, then a green square over it; the box opens on the first.
  const Bytes gif = WriteGif(Screen(4, 4, Palette({{255, 0, 0}, {0, 255, 0}}),
                                    {SolidImage(0, 0, 4, 4, 0), SolidImage(1, 1, 2, 2, 1)}));
  // Rows cover a picture wider than the box, one smaller, one exactly 100 x 100, and an animation.
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"wide.bmp", PatternBmp(200, 100)},
      {"small.bmp", PatternBmp(30, 70)},
      {"exact.bmp", PatternBmp(100, 100)},
      {"animation.gif", gif},
  };
  for (const auto& row : rows) {
    const fs::path in = dir_ / row.name;
    const fs::path out = dir_ / (std::string(row.name) + ".jpg");
    WriteFile(in, row.bytes);
    // RunCli takes a single command line, so paths are quoted to survive spaces.
    const CliRun run = RunCli("resize " + Quote(in) + " " + Quote(out));
    EXPECT_EQ(run.status, 0) << row.name << ": " << run.output;
    EXPECT_EQ(run.output, "") << row.name;
    const Bytes written = ReadFile(out);
    // 54 header bytes + 100 x 300 pixel bytes; every row gives the box's size whatever the input
    // size.
    EXPECT_EQ(written.size(), 30054u) << row.name;
    EXPECT_EQ(written, BoxSnapshot(row.bytes)) << row.name;
  }
  // The first composed image, not the second: no green anywhere.
  std::vector<std::uint8_t> red;
  // BMP pixels are stored blue, green, red, so red is 0, 0, 255.
  for (int i = 0; i < 100 * 100; ++i) red.insert(red.end(), {0, 0, 255});
  EXPECT_EQ(ReadFile(dir_ / "animation.gif.jpg"), EncodeSnapshotBmp({red, 100, 100}));
}

// A JPEG resized is its decoded picture resized, byte for byte: the same
// average of the same pixels.
TEST_F(ResizeCommandTest, AJpegResizesAsItsDecodedPicture) {
  const struct {
    const char* name;
    test::JpegSpec spec;
  } rows[] = {
      {"150x150.jpg", {.width = 150, .height = 150, .luma_h = 2, .luma_v = 2}},
      {"400x300-progressive.jpg",
       {.width = 400, .height = 300, .progressive = true, .luma_h = 2, .luma_v = 1}},
  };
  for (const auto& row : rows) {
    const fs::path in = dir_ / row.name;
    WriteFile(in, test::EncodeJpeg(row.spec));
    // The same JPEG goes two ways: resized directly, or decoded to BMP and that BMP resized. Equal
    // bytes show that resize averages the same decoded pixels.
    const fs::path direct = dir_ / (std::string(row.name) + ".direct.bmp");
    const fs::path decoded = dir_ / (std::string(row.name) + ".decoded.bmp");
    const fs::path via_decoded = dir_ / (std::string(row.name) + ".via.bmp");
    EXPECT_EQ(RunCli("resize " + Quote(in) + " " + Quote(direct)).status, 0) << row.name;
    EXPECT_EQ(RunCli("decode " + Quote(in) + " " + Quote(decoded)).status, 0) << row.name;
    EXPECT_EQ(RunCli("resize " + Quote(decoded) + " " + Quote(via_decoded)).status, 0) << row.name;
    EXPECT_EQ(ReadFile(direct).size(), 30054u) << row.name;
    EXPECT_EQ(ReadFile(direct), ReadFile(via_decoded)) << row.name;
  }
}

// Input the box cannot show still exits 0. A one-line note names the file, and OUT holds the plain
// background.
TEST_F(ResizeCommandTest, WhatTheBoxCannotShowBecomesItsBackground) {
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
      {"broken.jpg", {0xFF, 0xD8, 0xFF, 0xDB, 0, 0}},
      {"empty.bmp", {}},
  };
  for (const auto& row : rows) {
    const fs::path in = dir_ / row.name;
    const fs::path out = dir_ / "out.bmp";
    WriteFile(in, row.bytes);
    const CliRun run = RunCli("resize " + Quote(in) + " " + Quote(out));
    EXPECT_EQ(run.status, 0) << row.name << ": " << run.output;
    EXPECT_NE(run.output.find(row.name), std::string::npos) << "a one-line note: " << run.output;
    EXPECT_EQ(ReadFile(out), PlainBackground()) << row.name;
  }
}

TEST_F(ResizeCommandTest, FailsWithoutWritingWhenItCannotReadOrWrite) {
  const fs::path picture = dir_ / "in.bmp";
  WriteFile(picture, PatternBmp(8, 8));
  const fs::path kept = dir_ / "kept.bmp";
  WriteFile(kept, Bytes{'o', 'l', 'd'});
  const struct {
    std::string args;
    // The path to check; rows where OUT is missing from the command leave it empty and skip the
    // check.
    fs::path must_not_exist;
  } rows[] = {
      {"resize " + Quote(dir_ / "missing.jpg") + " " + Quote(dir_ / "a.bmp"), dir_ / "a.bmp"},
      {"resize " + Quote(dir_) + " " + Quote(dir_ / "b.bmp"), dir_ / "b.bmp"},  // a folder
      {"resize " + Quote(picture) + " " + Quote(dir_ / "no folder" / "c.bmp"), dir_ / "no folder"},
      {"resize " + Quote(picture), {}},
      {"resize", {}},
  };
  for (const auto& row : rows) {
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.status, 2) << row.args << ": " << run.output;
    EXPECT_FALSE(run.output.empty()) << row.args;
    if (!row.must_not_exist.empty()) {
      EXPECT_FALSE(fs::exists(row.must_not_exist)) << row.args;
    }
  }
  // A failed read leaves an existing OUT alone.
  EXPECT_EQ(RunCli("resize " + Quote(dir_ / "missing.jpg") + " " + Quote(kept)).status, 2);
  EXPECT_EQ(ReadFile(kept), (Bytes{'o', 'l', 'd'}));
}

TEST_F(ResizeCommandTest, ReplacesAnExistingFileCompletely) {
  const fs::path in = dir_ / "in.bmp";
  const fs::path out = dir_ / "out.jpg";
  WriteFile(in, PatternBmp(40, 40));
  // 100000 bytes is far more than 30054, so any leftover tail would show in the comparison.
  WriteFile(out, Bytes(100000, 'x'));
  ASSERT_EQ(RunCli("resize " + Quote(in) + " " + Quote(out)).status, 0);
  EXPECT_EQ(ReadFile(out), BoxSnapshot(PatternBmp(40, 40)));
}

}  // namespace
}  // namespace tavrin
