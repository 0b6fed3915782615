// Every file in tests/data/crashers/<format>/ once made a decoder misbehave
// (or is the kind of file that does). Each one must decode to nothing or to
// a picture whose buffers match its size; under the sanitizers a stray read
// or an overflow fails the row. A new finding lands as a file there and
// joins the table without a line of code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/outside_programs.h"
#include "tests/support/temp_folder.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"
#include "tool/picture/object_picture.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

struct Crasher {
  std::string name;  // <format>_<file stem>, for the row's name
  fs::path file;
};

std::vector<Crasher> Crashers() {
  std::vector<Crasher> rows;
  const fs::path root = fs::path(TAVRIN_TEST_DATA) / "crashers";
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (!entry.is_regular_file()) continue;
    std::string name =
        entry.path().parent_path().filename().string() + "_" + entry.path().stem().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    rows.push_back({name, entry.path()});
  }
  std::sort(rows.begin(), rows.end(),
            [](const Crasher& a, const Crasher& b) { return a.name < b.name; });
  return rows;
}

class CrasherTest : public ::testing::TestWithParam<Crasher> {};

TEST_P(CrasherTest, DecodesToNothingOrToAConsistentPicture) {
  const Bytes bytes = test::ReadFile(GetParam().file);
  ASSERT_FALSE(bytes.empty()) << GetParam().file;

  const auto picture = DecodePicture(bytes);
  if (picture) {
    const auto w = static_cast<std::uint64_t>(picture->width);
    const auto h = static_cast<std::uint64_t>(picture->height);
    EXPECT_TRUE(limits::SizeWithinLimits(w, h));
    EXPECT_EQ(picture->bgr.size(), w * h * 3);
    if (picture->HasMask()) {
      EXPECT_EQ(picture->mask.size(), w * h);
    }
  }
  // The canvas reads PNG and GIF overlays through its own path.
  const auto object = DecodeObjectPicture(bytes);
  (void)object;
}

INSTANTIATE_TEST_SUITE_P(Files, CrasherTest, ::testing::ValuesIn(Crashers()), test::RowName());

// An empty table would pass silently if the folder moved.
TEST(CrasherFolder, HoldsFilesForEveryFormat) {
  const auto rows = Crashers();
  for (const char* format : {"bmp", "gif", "ico", "jpeg", "pcx", "png"}) {
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Crasher& row) {
      return row.name.rfind(std::string(format) + "_", 0) == 0;
    })) << format;
  }
}

}  // namespace
}  // namespace tavrin
