// dremlin-cli decode and info, run as a program: exit status, what lands on
// stdout and stderr, and the bytes written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/jpeg_writer.h"
#include "tests/support/outside_programs.h"
#include "tests/support/picture_writers.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"
#include "tool/picture/snapshot_bmp.h"

// Declared here so posix_spawn can hand the test's own environment to the child process.
extern char** environ;

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The status stays -1 when the spawn fails or the child does not exit normally, so a crash never
// looks like exit 0.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Copies the whole file byte for byte into a string, so stdout and stderr can be compared as text.
std::string Text(const fs::path& path) {
  const Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// Runs dremlin-cli with `args`, stdout and stderr into files of `dir`.
CliRun RunCli(const TempFolder& dir, const std::vector<std::string>& args) {
  // The binary path is formed by appending to TAVRIN_BIN_DIR, so the test runs the built program
  // and not one found on PATH.
  const std::string program = std::string(TAVRIN_BIN_DIR) + "/dremlin-cli";
  const fs::path out = dir / "stdout.txt";
  const fs::path err = dir / "stderr.txt";
  // In the child, descriptors 1 and 2 are reopened onto the two files. O_TRUNC clears any output
  // left by an earlier run in the same folder.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // The pointers point into argv_text, which must outlive the spawn call; posix_spawn needs the
  // null entry that ends the list.
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  CliRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Waits for this child only, so the status and both output files are final before they are
    // read.
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Text(out);
  run.err = Text(err);
  // Both capture files are removed so that Listing(dir) afterwards shows only what the test and
  // the tool created.
  fs::remove(out);
  fs::remove(err);
  return run;
}

// Operand order is IN then OUT, the same order the tool takes them.
CliRun Decode(const TempFolder& dir, const fs::path& in, const fs::path& out) {
  return RunCli(dir, {"decode", in.string(), out.string()});
}

// Counts newline characters, so "one line" means exactly one '\n'; text with no trailing newline
// counts as zero lines.
std::size_t Lines(const std::string& s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// Files in `dir`, by name.
std::vector<std::string> Listing(const TempFolder& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  // Sorted so that comparing listings does not depend on the order the directory iterator returns
  // entries.
  std::sort(names.begin(), names.end());
  return names;
}

// A 24-bit BMP whose pixels follow a pattern rather than one flat colour.
Bytes SmallBmp(int width, int height) {
  test::Dib d;
  d.width = width;
  d.height = height;
  d.pixels = test::PatternPixels(width, height, 24);
  return test::BmpFile(d);
}

// Drops the final byte, so the header promises more pixel data than the file holds. The input must
// not be empty.
Bytes CutShort(Bytes b) {
  b.pop_back();
  return b;
}

// A PNG signature followed only by an IHDR chunk header; the tool refuses this format with status
// 1 rather than failing to read the file.
const Bytes kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// decode writes the picture at its own size as a snapshot-layout BMP.
struct DecodeCase {
  std::string name;
  Bytes in;
  // The size the output must have, which is the input picture's own size.
  int width, height;
};

// Makes gtest print the case name instead of raw bytes when a case fails.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class CliDecodeRow : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CliDecodeRow, WritesTheSnapshotLayout) {
  const DecodeCase& c = GetParam();
  const TempFolder dir;
  WriteFile(dir / "in", c.in);
  const CliRun run = Decode(dir, dir / "in", dir / "out.bmp");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The expected file is built with the library's own steps: decode, flatten any mask over white,
  // then encode in snapshot layout. The tool's output must match these bytes exactly.
  const auto picture = DecodePicture(c.in);
  ASSERT_TRUE(picture);
  const Picture flat = FlattenMask(*picture, Rgb{255, 255, 255});
  const Bytes want = EncodeSnapshotBmp({flat.bgr, c.width, c.height});
  EXPECT_EQ(ReadFile(dir / "out.bmp"), want);
  // Only IN and OUT remain, so any temporary file the tool writes has been renamed or removed.
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"in", "out.bmp"}));  // no temporary left
}

// A 4 x 2 icon with an 8-bit palette and one AND-mask value per pixel, top row first: 1 0 0 1,
// then 0 0 1 1.
Bytes SmallIcon() {
  test::Dib d;
  d.width = 4;
  d.height = 2;
  d.bpp = 8;
  d.palette = test::PatternPalette(256);
  d.pixels = test::PatternPixels(4, 2, 8);
  d.and_mask = {1, 0, 0, 1, 0, 0, 1, 1};
  return test::IconFile(1, {{4, 2, 0, test::IconDib(d)}});
}

INSTANTIATE_TEST_SUITE_P(, CliDecodeRow,
                         ::testing::ValuesIn(std::vector<DecodeCase>{
                             {"Bmp", SmallBmp(3, 2), 3, 2},
                             {"HundredSquareJpeg", test::EncodeJpeg({.width = 100, .height = 100}),
                              100, 100},
                             {"Icon", SmallIcon(), 4, 2},
                         }),
                         test::RowName());

// For 100 x 100 x 3 bytes, a row is 300 bytes, already a multiple of 4, so 30000 + 54 header =
// 30054. The output is a BMP even though its name ends in .jpg.
TEST(CliDecode, HundredSquareIsThirtyThousandFiftyFourBytes) {
  const TempFolder dir;
  WriteFile(dir / "in.jpg", test::EncodeJpeg({.width = 100, .height = 100}));
  ASSERT_EQ(Decode(dir, dir / "in.jpg", dir / "out.jpg").status, 0);
  EXPECT_EQ(fs::file_size(dir / "out.jpg"), 30054u);
}

TEST(CliDecode, IconIsDrawnOverWhite) {
  const TempFolder dir;
  WriteFile(dir / "in.ico", SmallIcon());
  ASSERT_EQ(Decode(dir, dir / "in.ico", dir / "out.bmp").status, 0);
  const Bytes out = ReadFile(dir / "out.bmp");
  // The bottom row is stored first: mask 0 0 1 1, so its last two pixels are white.
  ASSERT_GE(out.size(), 54u + 16u);
  // Pixel data starts at 54. A row is 4 x 3 = 12 bytes with no padding, so bytes 6 to 11 hold
  // pixels 2 and 3 of the bottom row, whose mask is 1.
  EXPECT_EQ(Bytes(out.begin() + 54 + 6, out.begin() + 54 + 12), Bytes(6, 0xFF));
  // The bottom row's first pixel has mask 0, so it keeps its palette colour and does not become
  // white.
  EXPECT_NE(Bytes(out.begin() + 54, out.begin() + 54 + 3), Bytes(3, 0xFF));
}

TEST(CliDecode, ReplacesALongerFileCompletely) {
  const TempFolder dir;
  WriteFile(dir / "in.bmp", SmallBmp(2, 2));
  WriteFile(dir / "out.bmp", Bytes(5000, 0xAA));
  ASSERT_EQ(Decode(dir, dir / "in.bmp", dir / "out.bmp").status, 0);
  // A 2 x 2 picture has 6-byte rows padded to 8, so 16 + 54 = 70 bytes. The old 5000-byte file
  // must be cut to this size, not overwritten in place.
  EXPECT_EQ(fs::file_size(dir / "out.bmp"), 54u + 16u);
}

// Refusals and failures: the exit status, one line on stderr, and OUT as
// it was.
struct FailureCase {
  std::string name;
  // Defaults to empty, so the EmptyFile row differs from InMissing only by the flag.
  Bytes in = {};  // written to IN unless `in_missing`
  bool in_missing = false;
  bool in_is_folder = false;
  bool in_is_fifo = false;  // nobody writes into it: reading it would wait forever
  bool out_folder_missing = false;
  bool out_is_folder = false;
  int status = 0;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CliDecodeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliDecodeFailure, WritesNothing) {
  const FailureCase& c = GetParam();
  const TempFolder dir;
  fs::path in = dir / "in";
  if (c.in_is_folder) {
    fs::create_directory(in);
  } else if (c.in_is_fifo) {
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
  } else if (!c.in_missing) {
    WriteFile(in, c.in);
  }
  fs::path out = dir / "out.bmp";
  // IN stays as set above; only OUT moves into a folder that does not exist.
  if (c.out_folder_missing) out = dir / "no-such-folder" / "out.bmp";
  if (c.out_is_folder) {
    fs::create_directory(out);
  } else {
    // The old OUT sits at dir/out.bmp even when OUT points elsewhere, so every row except
    // OutIsAFolder can check that it is untouched.
    WriteFile(dir / "out.bmp", Bytes{'o', 'l', 'd'});
  }
  // Taken before the run; an equal listing afterwards shows that no OUT and no temporary was left
  // behind.
  const std::vector<std::string> before = Listing(dir);

  const CliRun run = Decode(dir, in, out);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_EQ(Listing(dir), before);
  if (!c.out_is_folder) {
    EXPECT_EQ(ReadFile(dir / "out.bmp"), (Bytes{'o', 'l', 'd'}));
  }
}

// Status 1 marks content the tool reads but refuses; status 2 marks an IN or OUT it cannot open,
// read or write.
INSTANTIATE_TEST_SUITE_P(
    , CliDecodeFailure,
    ::testing::ValuesIn(std::vector<FailureCase>{
        {.name = "Png", .in = kPng, .status = 1},
        {.name = "FiveBytes", .in = Bytes{'B', 'M', 0, 0, 0}, .status = 1},
        {.name = "EmptyFile", .in = {}, .status = 1},
        {.name = "CutShortBmp", .in = CutShort(SmallBmp(9, 9)), .status = 1},
        {.name = "InMissing", .in_missing = true, .status = 2},
        {.name = "InIsAFolder", .in_is_folder = true, .status = 2},
        {.name = "InIsAFifo", .in_is_fifo = true, .status = 2},
        {.name = "OutFolderMissing", .in = SmallBmp(2, 2), .out_folder_missing = true, .status = 2},
        {.name = "OutIsAFolder", .in = SmallBmp(2, 2), .out_is_folder = true, .status = 2},
    }),
    test::RowName());

TEST(CliDecode, ReasonNamesTheFile) {
  const TempFolder dir;
  WriteFile(dir / "photo.png", kPng);
  const CliRun run = Decode(dir, dir / "photo.png", dir / "out.bmp");
  EXPECT_EQ(run.status, 1);
  // The reason has the form "dremlin-cli: PATH: reason" followed by a single newline.
  EXPECT_EQ(run.err, "dremlin-cli: " + (dir / "photo.png").string() +
                         ": not a picture format the tool reads\n");
}

struct ArgsCase {
  std::string name;
  std::vector<std::string> args;
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class CliWrongArguments : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CliWrongArguments, ExitTwoWithUsage) {
  const TempFolder dir;
  const CliRun run = RunCli(dir, GetParam().args);
  EXPECT_EQ(run.status, 2);
  // Only the exit status and the word "usage" on stderr are checked; stdout is not.
  EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(, CliWrongArguments,
                         ::testing::ValuesIn(std::vector<ArgsCase>{
                             {"DecodeWithoutOut", {"decode", "in"}},
                             {"DecodeWithThree", {"decode", "a", "b", "c"}},
                             {"InfoWithoutIn", {"info"}},
                             {"InfoWithTwo", {"info", "a", "b"}},
                         }),
                         test::RowName());

// info: one line on stdout, or the reason on stderr.
struct InfoCase {
  std::string name;
  Bytes in;
  // The exit status expected; 1 marks content the tool refuses.
  int status;
  // The exact stdout expected: the format name, width " x " height, then a newline; it is empty on
  // failure.
  std::string out;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class CliInfoRow : public ::testing::TestWithParam<InfoCase> {};

TEST_P(CliInfoRow, PrintsFormatAndSize) {
  const InfoCase& c = GetParam();
  const TempFolder dir;
  WriteFile(dir / "in", c.in);
  const CliRun run = RunCli(dir, {"info", (dir / "in").string()});
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  // A success writes nothing to stderr; a failure writes exactly one line.
  EXPECT_EQ(Lines(run.err), c.status == 0 ? 0u : 1u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(, CliInfoRow,
                         ::testing::ValuesIn(std::vector<InfoCase>{
                             {"Jpeg", test::EncodeJpeg({.width = 100, .height = 100}), 0,
                              "JPEG 100 x 100\n"},
                             {"Bmp", SmallBmp(7, 3), 0, "BMP 7 x 3\n"},
                             {"Icon", SmallIcon(), 0, "icon 4 x 2\n"},
                             {"Png", kPng, 1, ""},
                             {"Empty", {}, 1, ""},
                         }),
                         test::RowName());

// The cap is checked before reading: a sparse file costs nothing here.
TEST(CliInfo, FileOverTheInputCapIsRefused) {
  const TempFolder dir;
  WriteFile(dir / "big.bmp", SmallBmp(2, 2));
  // Extending the file to one byte over the cap leaves the tail a hole on filesystems that support
  // sparse files, so only its size is large.
  fs::resize_file(dir / "big.bmp", limits::kMaxInputBytes + 1);
  const CliRun run = RunCli(dir, {"info", (dir / "big.bmp").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("exceeds the size limits"), std::string::npos) << run.err;
}

// A FIFO with no writer would block a reader when it is opened, so the tool has to refuse it by
// its file type alone.
TEST(CliInfo, FifoIsRefusedWithoutWaiting) {
  const TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const CliRun run = RunCli(dir, {"info", (dir / "fifo").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
}

TEST(CliInfo, MissingFileExitsTwo) {
  const TempFolder dir;
  const CliRun run = RunCli(dir, {"info", (dir / "nothing-here").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // A path that does not exist gives status 2, like a read failure, not status 1.
  EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tavrin
