#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "picture/limits.h"
#include "temp_folder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::FileText;
using test::PutFile;
using test::TempFolder;

// Names in `folder` other than `keep`: a leftover temporary file shows here.
std::vector<std::string> OtherNames(const fs::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(ReadWholeFileTest, GivesTheWholeFile) {
  TempFolder folder;
  std::string content(70000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  PutFile(folder / "a.bin", content);
  EXPECT_EQ(ReadWholeFile(folder / "a.bin"), AsBytes(content));
}

TEST(ReadWholeFileTest, GivesNothingWhereThereIsNoFileToRead) {
  TempFolder folder;
  PutFile(folder / "empty", "");
  fs::create_directory(folder / "dir");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  const struct {
    const char* what;
    fs::path path;
  } cases[] = {
      {"empty path", fs::path()},
      {"missing file", folder / "missing.jpg"},
      {"empty file", folder / "empty"},
      {"folder", folder / "dir"},
      {"fifo with no writer", folder / "fifo"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(ReadWholeFile(c.path).empty()) << c.what;
  }
}

TEST(ReadWholeFileTest, RefusesFilesAboveTheInputLimit) {
  TempFolder folder;
  const fs::path big = folder / "big";
  PutFile(big, "BM");
  // Sparse: no disk blocks behind the length.
  fs::resize_file(big, limits::kMaxInputBytes + 1);
  EXPECT_TRUE(ReadWholeFile(big).empty());

  fs::resize_file(big, 16);
  EXPECT_EQ(ReadWholeFile(big).size(), 16u);
}

TEST(WriteWholeFileTest, CreatesANewFile) {
  TempFolder folder;
  const fs::path target = folder / "new.jpg";
  EXPECT_TRUE(WriteWholeFile(target, AsBytes("BM123")));
  EXPECT_EQ(FileText(target), "BM123");
  EXPECT_TRUE(OtherNames(folder.path(), "new.jpg").empty());
}

TEST(WriteWholeFileTest, ReplacesALongerFileCompletely) {
  TempFolder folder;
  const fs::path target = folder / "old.jpg";
  PutFile(target, std::string(40000, 'x'));
  EXPECT_TRUE(WriteWholeFile(target, AsBytes("short")));
  EXPECT_EQ(FileText(target), "short");
  EXPECT_TRUE(OtherNames(folder.path(), "old.jpg").empty());
}

TEST(WriteWholeFileTest, EmptyBytesLeaveAnEmptyFile) {
  TempFolder folder;
  const fs::path target = folder / "old.jpg";
  PutFile(target, "content");
  EXPECT_TRUE(WriteWholeFile(target, {}));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(WriteWholeFileTest, EmptyPathTouchesNothing) {
  TempFolder folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.path());
  std::string error;
  EXPECT_FALSE(WriteWholeFile(fs::path(), AsBytes("x"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_empty(folder.path()));
  fs::current_path(before);
}

TEST(WriteWholeFileTest, KeepsThePermissionsOfAReplacedFile) {
  TempFolder folder;
  const fs::path target = folder / "shared.jpg";
  PutFile(target, "old");
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(WriteWholeFile(target, AsBytes("new")));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
}

TEST(WriteWholeFileTest, WritesThroughASymbolicLink) {
  TempFolder folder;
  PutFile(folder / "real.jpg", "old");
  fs::create_symlink("real.jpg", folder / "link.jpg");
  ASSERT_TRUE(WriteWholeFile(folder / "link.jpg", AsBytes("new")));
  EXPECT_TRUE(fs::is_symlink(folder / "link.jpg"));
  EXPECT_EQ(FileText(folder / "real.jpg"), "new");
}

TEST(WriteWholeFileTest, FailsWhereNoFileCanBeCreated) {
  TempFolder folder;
  PutFile(folder / "plain", "not a folder");
  fs::create_directory(folder / "dir");
  PutFile(folder / "dir" / "inside", "kept");

  const struct {
    const char* what;
    fs::path path;
  } cases[] = {
      {"missing folder", folder / "missing" / "a.jpg"},
      {"a file used as folder", folder / "plain" / "a.jpg"},
      {"target is a folder", folder / "dir"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteWholeFile(c.path, AsBytes("BM"), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  EXPECT_EQ(FileText(folder / "plain"), "not a folder");
  EXPECT_EQ(FileText(folder / "dir" / "inside"), "kept");
  EXPECT_EQ(OtherNames(folder.path(), "").size(), 2u);
  EXPECT_EQ(OtherNames(folder / "dir", "inside").size(), 0u);
}

TEST(WriteWholeFileTest, AnUnwritableFolderLeavesTheExistingFileIntact) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempFolder folder;
  const fs::path target = folder / "kept.jpg";
  PutFile(target, "old content");
  fs::permissions(folder.path(), fs::perms(0500));
  std::string error;
  EXPECT_FALSE(WriteWholeFile(target, AsBytes("new"), &error));
  fs::permissions(folder.path(), fs::perms(0700));
  EXPECT_EQ(FileText(target), "old content");
  EXPECT_TRUE(OtherNames(folder.path(), "kept.jpg").empty());
}

TEST(WriteWholeFileTest, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempFolder folder;
  const fs::path target = folder / "locked.jpg";
  PutFile(target, "old content");
  fs::permissions(target, fs::perms(0444));
  EXPECT_FALSE(WriteWholeFile(target, AsBytes("new")));
  EXPECT_EQ(FileText(target), "old content");
}

// A write that fails part-way (here: the process may not grow a file past
// 16 bytes, which holds for root too) must leave the old file as it was and
// no temporary file behind.
TEST(WriteWholeFileTest, AFailedWriteLeavesTheExistingFileIntact) {
  TempFolder folder;
  const fs::path target = folder / "kept.jpg";
  PutFile(target, "old content");

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = WriteWholeFile(target, Bytes(30054, 0x42), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_NE(error.find("write"), std::string::npos) << error;
  EXPECT_EQ(FileText(target), "old content");
  EXPECT_TRUE(OtherNames(folder.path(), "kept.jpg").empty());
}

}  // namespace
}  // namespace tavrin
