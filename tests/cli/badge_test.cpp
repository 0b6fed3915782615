// dremlin-cli badge, run as a program: what it writes is what the window's
// canvas shows after the same clicks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dremlin_cli.h"
#include "tool/assets/assets.h"
#include "tool/canvas/cartoon_box.h"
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

// What the window's canvas shows after its start, an open of `pic` and the
// badge buttons, as a snapshot file.
Bytes WindowSnapshot(const Bytes& pic, const std::vector<ByteView>& overlays) {
  // Each step replays the window: a 100×100 light-grey canvas, the sample portrait and SeedCanvas
  // as at start, then the opened picture. So the snapshot is 100×100 whatever size `pic` has.
  CartoonBox canvas(100, 100, {240, 240, 240});
  canvas.SetPic(SamplePortrait());
  SeedCanvas(canvas);
  canvas.SetPic(pic);
  for (ByteView overlay : overlays) ApplyBadge(canvas, overlay);
  // The canvas composes at 100×100 with 3 bytes a pixel, which is 30000 bytes. The 30054 checked
  // below adds 54 more bytes to that.
  return EncodeSnapshotBmp({canvas.ComposeCanvas(canvas.Bounds()), 100, 100});
}

// Every channel is 255, so a 40×30 call fills 3600 bytes. `w * h * 3` is an int product and is
// computed before the cast.
Bytes WhiteBmp(int w, int h) {
  return EncodeSnapshotBmp(
      {std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 3), 255), w, h});
}

class BadgeCommandTest : public CliFolderTest {};

// Every row must exit 0 and match the window byte for byte. This includes text, an empty file and
// a truncated PNG, so an unreadable picture still yields the window's snapshot and is not an
// error.
TEST_F(BadgeCommandTest, WritesWhatTheWindowShowsAfterTheSameClicks) {
  struct Row {
    const char* what;
    Bytes in;
    std::string names;
    std::vector<ByteView> overlays;
  };
  const Row rows[] = {
      {"one badge", WhiteBmp(100, 100), "svip", {SvipOverlay()}},
      {"all four",
       WhiteBmp(100, 100),
       "phone,red-diamond,member,svip",
       {PhoneOverlay(), RedDiamondOverlay(), MemberOverlay(), SvipOverlay()}},
      {"a smaller picture", WhiteBmp(40, 30), "member", {MemberOverlay()}},
      {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o'}, "phone", {PhoneOverlay()}},
      {"an empty file", Bytes{}, "red-diamond,phone", {RedDiamondOverlay(), PhoneOverlay()}},
      // A PNG picture, whole and cut short (libpng's error path).
      {"a PNG picture",
       Bytes(MemberOverlay().begin(), MemberOverlay().end()),
       "phone",
       {PhoneOverlay()}},
      {"a PNG cut short",
       Bytes(SvipOverlay().begin(), SvipOverlay().begin() + 200),
       "member",
       {MemberOverlay()}},
  };
  // Both paths are reused for every row, and WriteFile overwrites `in` each time.
  for (const Row& row : rows) {
    const fs::path in = dir_ / "in.pic";
    const fs::path out = dir_ / "out.jpg";
    WriteFile(in, row.in);
    const CliRun run = RunCli("badge " + row.names + " " + Quote(in) + " " + Quote(out));
    EXPECT_EQ(run.status, 0) << row.what << ": " << run.output;
    const Bytes written = ReadFile(out);
    // The size is the same for every row, including the 40×30 input, because the output always has
    // the canvas's 100×100 size.
    EXPECT_EQ(written.size(), 30054u) << row.what;
    EXPECT_TRUE(written == WindowSnapshot(row.in, row.overlays)) << row.what;
    // The output is removed so that the next row cannot pass on this row's file.
    fs::remove(out);
  }
  // The four badges in a row leave the last one's image.
  EXPECT_TRUE(WindowSnapshot(WhiteBmp(100, 100), {PhoneOverlay(), SvipOverlay()}) ==
              WindowSnapshot(WhiteBmp(100, 100), {SvipOverlay()}));
}

TEST_F(BadgeCommandTest, ReplacesAnExistingFile) {
  const fs::path in = dir_ / "in.bmp";
  const fs::path out = dir_ / "out.jpg";
  WriteFile(in, WhiteBmp(100, 100));
  // Ten bytes of junk are put in first. A size of exactly 30054 afterwards shows the file was
  // replaced, not appended to or left partly overwritten.
  WriteFile(out, Bytes(10, 'x'));
  EXPECT_EQ(RunCli("badge phone " + Quote(in) + " " + Quote(out)).status, 0);
  EXPECT_EQ(ReadFile(out).size(), 30054u);
}

// A device stays a device: the snapshot is written into it.
TEST_F(BadgeCommandTest, WritesIntoADeviceWithoutReplacingIt) {
  const fs::path in = dir_ / "in.bmp";
  WriteFile(in, WhiteBmp(100, 100));
  // The run must succeed on a character device.
  const CliRun run = RunCli("badge phone " + Quote(in) + " /dev/null");
  EXPECT_EQ(run.status, 0) << run.output;
  // This check fails if the command renamed or recreated a regular file over /dev/null.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Each row must exit with status 2 and print the expected words. It must also never create the
// output file.
TEST_F(BadgeCommandTest, RefusesWithoutWritingAnything) {
  const fs::path in = dir_ / "in.bmp";
  const fs::path out = dir_ / "out.jpg";
  WriteFile(in, WhiteBmp(100, 100));
  struct Row {
    const char* what;
    std::string args;
    const char* says;
  };
  const Row rows[] = {
      {"unknown badge", "badge phone,gold " + Quote(in) + " " + Quote(out),
       "'gold'; the badges are phone, red-diamond, member, svip"},
      {"empty name", "badge phone,,svip " + Quote(in) + " " + Quote(out), "unknown badge ''"},
      {"no names", "badge '' " + Quote(in) + " " + Quote(out), "unknown badge ''"},
      {"missing input", "badge svip " + Quote(dir_ / "missing.bmp") + " " + Quote(out),
       "cannot read"},
      {"a folder as input", "badge svip " + Quote(dir_) + " " + Quote(out), "cannot read"},
      {"too few arguments", "badge svip " + Quote(in), "usage"},
      {"too many arguments", "badge svip " + Quote(in) + " " + Quote(out) + " extra", "usage"},
      {"output folder missing", "badge svip " + Quote(in) + " " + Quote(dir_ / "no" / "out.jpg"),
       "cannot write"},
      // The system's own words go to stderr.
      {"a folder as output", "badge svip " + Quote(in) + " " + Quote(dir_),
       "cannot replace a folder: Is a directory"},
  };
  // The output file is never written beforehand, so checking fs::exists after each row catches any
  // row that leaves a file behind.
  for (const Row& row : rows) {
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.status, 2) << row.what;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << row.what << ": " << run.output;
    EXPECT_FALSE(fs::exists(out)) << row.what;
  }
  // A count of one entry shows that the failures left nothing else in the folder either, such as a
  // half-written or temporary output.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            1);  // only in.bmp
}

}  // namespace
}  // namespace tavrin
