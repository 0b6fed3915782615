// The bounded read of small files that the launcher's records, profiles,
// journal and signatures go through.

#include "common/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

TEST(SmallFile, ReadsRegularFilesWithinTheLimit) {
  test::TempFolder folder;
  folder.Write("four", "abcd");
  folder.Write("five", "abcde");
  folder.Write("empty", "");
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "four", folder / "link");

  struct Row {
    const char* name;
    const char* file;
    SmallFileOptions options;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"within", "four", {.max_bytes = 4}, "abcd"},
      {"over_the_limit", "five", {.max_bytes = 4}, std::nullopt},
      {"over_the_limit_cut", "five", {.max_bytes = 4, .cut_at_limit = true}, "abcd"},
      {"empty", "empty", {.max_bytes = 4}, ""},
      {"missing", "missing", {}, std::nullopt},
      {"folder", "folder", {}, std::nullopt},
      {"fifo_without_writer_returns_at_once", "fifo", {}, std::nullopt},
      {"link_followed", "link", {}, "abcd"},
      {"link_refused", "link", {.follow_links = false}, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReadSmallFile(folder / row.file, row.options), row.expected) << row.name;
  }
}

// The size on disk is not trusted: a file that claims to be small but keeps
// giving bytes (a /proc file claims 0) is read up to the limit only.
TEST(SmallFile, SizeOnDiskIsNotTrusted) {
  const std::optional<std::string> maps =
      ReadSmallFile("/proc/self/maps", {.max_bytes = 64, .cut_at_limit = true});
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->size(), 64u);
  EXPECT_EQ(ReadSmallFile("/proc/self/maps", {.max_bytes = 64}), std::nullopt);
}

}  // namespace
}  // namespace tavrin
