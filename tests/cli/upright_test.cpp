// dremlin-cli's --upright and --crop, run as a program: a photo tagged by
// its camera comes out turned as the tag says, exactly the stored decode
// turned; without the flag every command gives the stored picture's bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dremlin_cli.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/orientation.h"
#include "tool/picture/snapshot_bmp.h"
#include "tool/picture/square_crop.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::CliFolderTest;
using test::CliRun;
using test::Quote;
using test::ReadFile;
using test::RunCli;
using test::TaggedJpeg;
using test::WriteFile;

class UprightCommandTest : public CliFolderTest {
 protected:
  // Runs "COMMAND ARGS" with IN and OUT at the end; OUT's bytes, empty
  // when the command failed.
  Bytes Run(const std::string& command_and_options, const fs::path& in,
            const std::string& out_name) {
    const fs::path out = dir_ / out_name;
    const CliRun run = RunCli(command_and_options + " " + Quote(in) + " " + Quote(out));
    EXPECT_EQ(run.status, 0) << command_and_options << ": " << run.output;
    return run.status == 0 ? ReadFile(out) : Bytes{};
  }
  fs::path Write(const std::string& name, const Bytes& bytes) {
    WriteFile(dir_ / name, bytes);
    return dir_ / name;
  }
};

// An odd-sized photo, subsampled as cameras store them, so that every
// turn and mirror moves every pixel somewhere else.
const Bytes& Photo() {
  static const Bytes photo =
      test::EncodeJpeg({.width = 151, .height = 97, .luma_h = 2, .luma_v = 2});
  return photo;
}

TEST_F(UprightCommandTest, EveryValueGivesTheStoredPictureTurned) {
  const auto stored = DecodePicture(Photo());
  ASSERT_TRUE(stored);
  const fs::path untagged = Write("untagged.jpg", Photo());
  const Bytes stored_bmp = Run("decode", untagged, "untagged.bmp");
  const Bytes stored_resize = Run("resize", untagged, "untagged-resize.bmp");
  const Bytes stored_badge = Run("badge phone", untagged, "untagged-badge.bmp");
  for (int value = 1; value <= 8; ++value) {
    const std::string v = std::to_string(value);
    const Orientation orientation = OrientationFromValue(value);
    const fs::path tagged = Write(v + ".jpg", TaggedJpeg(Photo(), value, value % 2 == 0));
    const PixelRect up = UprightRect(stored->width, stored->height, orientation);
    const Bytes upright_bmp =
        EncodeSnapshotBmp({TurnImage(stored->view(), orientation), up.width, up.height, 3});

    // decode: the stored decode turned.
    const Bytes decoded = Run("decode --upright", tagged, v + "-decode.bmp");
    EXPECT_EQ(decoded, upright_bmp) << value;
    // resize and badge: what they give for that upright picture.
    const fs::path upright_file = Write(v + "-upright.bmp", upright_bmp);
    EXPECT_EQ(Run("resize --upright", tagged, v + "-resize.bmp"),
              Run("resize", upright_file, v + "-resize-of.bmp"))
        << value;
    EXPECT_EQ(Run("badge --upright phone", tagged, v + "-badge.bmp"),
              Run("badge phone", upright_file, v + "-badge-of.bmp"))
        << value;
    if (value != 2 && value != 6) continue;  // one mirror, one quarter turn
    // Without the flag, today's bytes: the stored picture.
    EXPECT_EQ(Run("decode", tagged, v + "-stored.bmp"), stored_bmp) << value;
    EXPECT_EQ(Run("resize", tagged, v + "-stored-resize.bmp"), stored_resize) << value;
    EXPECT_EQ(Run("badge phone", tagged, v + "-stored-badge.bmp"), stored_badge) << value;
    // The option may come after the operands too.
    const CliRun late =
        RunCli("resize " + Quote(tagged) + " " + Quote(dir_ / (v + "-late.bmp")) + " --upright");
    EXPECT_EQ(late.status, 0) << late.output;
    EXPECT_EQ(ReadFile(dir_ / (v + "-late.bmp")), ReadFile(dir_ / (v + "-resize-of.bmp"))) << value;
  }
}

TEST_F(UprightCommandTest, MalformedTagsAndOtherFormatsGiveTheStoredPicture) {
  const fs::path untagged = Write("untagged.jpg", Photo());
  const Bytes stored_bmp = Run("decode", untagged, "untagged.bmp");
  const Bytes stored_resize = Run("resize", untagged, "untagged-resize.bmp");
  const struct {
    const char* name;
    test::ExifSpec spec;
  } rows[] = {
      {"value 9", {.value = 9}},
      {"a LONG", {.value = 6, .type = 4}},
      {"directory outside", {.value = 6, .directory = 1u << 20}},
  };
  for (const auto& row : rows) {
    const fs::path in = Write(
        std::string(row.name) + ".jpg",
        test::WithBlocks(Photo(), test::App1Block(test::ExifPayload(test::ExifTiff(row.spec)))));
    EXPECT_EQ(Run("decode --upright", in, std::string(row.name) + ".bmp"), stored_bmp) << row.name;
    EXPECT_EQ(Run("resize --upright", in, std::string(row.name) + "-resize.bmp"), stored_resize)
        << row.name;
  }
  // A BMP is upright as stored.
  const fs::path bmp = Write("picture.bmp", stored_bmp);
  EXPECT_EQ(Run("decode --upright", bmp, "bmp.bmp"), stored_bmp);
}

// The crop is the exact average of the square's own pixels: the square
// of the upright picture with --upright, of the stored one without.
TEST_F(UprightCommandTest, CropAveragesTheSquaresOwnPixels) {
  const auto stored = DecodePicture(Photo());
  ASSERT_TRUE(stored);
  const std::vector<std::uint8_t> upright = TurnImage(stored->view(), Orientation::kTurnedRight);
  const ImageView upright_view{upright, 97, 151, 3};
  const fs::path tagged = Write("6.jpg", TaggedJpeg(Photo(), 6));
  const struct {
    const char* options;
    ImageView picture;
    Square square;
  } rows[] = {
      {"--upright --crop 0,0,97", upright_view, {0, 0, 97}},
      {"--upright --crop 0,54,97", upright_view, {0, 54, 97}},
      {"--upright --crop 96,150,1", upright_view, {96, 150, 1}},
      {"--upright --crop=10,20,30", upright_view, {10, 20, 30}},
      {"--crop 54,0,97", stored->view(), {54, 0, 97}},
  };
  for (const auto& row : rows) {
    const std::string name = std::to_string(row.square.x) + "-" + std::to_string(row.square.y) +
                             "-" + std::to_string(row.square.side) + ".bmp";
    EXPECT_EQ(Run(std::string("resize ") + row.options, tagged, name),
              EncodeSnapshotBmp({CropToBox(row.picture, row.square), 100, 100}))
        << row.options;
  }
  // The whole of a square picture is the plain stretch; any format crops.
  test::Dib dib;
  dib.width = 64;
  dib.height = 64;
  dib.pixels = test::PatternPixels(64, 64, 24);
  const fs::path square = Write("square.bmp", test::BmpFile(dib));
  EXPECT_EQ(Run("resize --crop 0,0,64", square, "whole.bmp"), Run("resize", square, "plain.bmp"));
}

TEST_F(UprightCommandTest, RefusesASquareThatIsNotThere) {
  const fs::path tagged =
      Write("6.jpg", TaggedJpeg(Photo(), 6));  // 151 x 97 stored, 97 x 151 upright
  const struct {
    const char* args;
    const char* says;
  } rows[] = {
      {"resize --upright --crop 0,0,98", "is not inside"},
      {"resize --upright --crop 1,55,97", "97 x 151 upright"},
      {"resize --crop 0,0,98", "151 x 97"},
      {"resize --crop 55,0,97", "is not inside"},
      {"resize --crop 0,0,0", "SIDE at least 1"},
      {"resize --crop -1,0,5", "X,Y,SIDE"},
      {"resize --crop 1,2", "X,Y,SIDE"},
      {"resize --crop 1,2,3,4", "X,Y,SIDE"},
      {"resize --crop a,b,c", "X,Y,SIDE"},
      {"resize --crop 99999999999,0,5", "X,Y,SIDE"},
      {"decode --crop 0,0,5", "unknown option"},
      {"resize --sideways", "unknown option"},
  };
  for (const auto& row : rows) {
    const fs::path out = dir_ / "out.bmp";
    const CliRun run = RunCli(std::string(row.args) + " " + Quote(tagged) + " " + Quote(out));
    EXPECT_EQ(run.status, 2) << row.args << ": " << run.output;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << row.args << ": " << run.output;
    EXPECT_FALSE(fs::exists(out)) << row.args;
  }
  const CliRun missing =
      RunCli("resize " + Quote(tagged) + " " + Quote(dir_ / "out.bmp") + " --crop");
  EXPECT_EQ(missing.status, 2) << missing.output;
  const CliRun help = RunCli("--help");
  EXPECT_NE(help.output.find("--upright"), std::string::npos);
  EXPECT_NE(help.output.find("--crop X,Y,SIDE"), std::string::npos);
}

}  // namespace
}  // namespace tavrin
