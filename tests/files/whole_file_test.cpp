/*
 * Exercises ReadWholeFile and WriteWholeFile on POSIX files inside a fresh TempFolder. Reads are
 * checked for full content and for the ReadFailure kind given to missing, empty, non-regular and
 * oversized files. Writes are checked for the resulting bytes, for leftover names in the folder
 * through OtherNames, and for keeping what a name stands for: permissions, owner, symbolic and
 * hard links, devices and FIFOs. Some cases run the write as an unprivileged user, one needs root,
 * and some lower RLIMIT_FSIZE so a write fails part-way.
 */
#include "tool/files/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::AsUnprivilegedUser;
using test::FileText;
using test::GiveToUnprivilegedUser;
using test::TempFolder;
using test::TheUnprivilegedUser;
using test::WriteFile;

// Names in `folder` other than `keep`: a leftover temporary file shows here.
std::vector<std::string> OtherNames(const fs::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // A directory entry's filename() is never empty, so an empty keep lists every name.
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(ReadWholeFileTest, GivesTheWholeFile) {
  TempFolder folder;
  std::string content(70000, '\0');
  // 70000 bytes with a pattern that repeats every 256 bytes and starts with a zero byte, so a
  // short read or text handling would change the result.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteFile(folder / "a.bin", content);
  EXPECT_EQ(ReadWholeFile(folder / "a.bin"), AsBytes(content));
}

TEST(ReadWholeFileTest, GivesNothingWhereThereIsNoFileToRead) {
  TempFolder folder;
  WriteFile(folder / "empty", "");
  fs::create_directory(folder / "dir");
  // A FIFO with no writer has to be refused as not regular instead of being waited on.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  using Kind = ReadFailure::Kind;
  const struct {
    const char* what;
    fs::path path;
    Kind why;
  } cases[] = {
      {"empty path", fs::path(), Kind::kMissing},
      {"missing file", folder / "missing.jpg", Kind::kMissing},
      {"missing folder", folder / "no-folder" / "a.jpg", Kind::kMissing},
      {"empty file", folder / "empty", Kind::kEmpty},
      {"folder", folder / "dir", Kind::kNotRegular},
      {"fifo with no writer", folder / "fifo", Kind::kNotRegular},
      // A device that never ends.
      {"character device", fs::path("/dev/zero"), Kind::kNotRegular},
  };
  // Each case runs once without a ReadFailure and once with one, whose Text() is printed on a
  // mismatch.
  for (const auto& c : cases) {
    EXPECT_TRUE(ReadWholeFile(c.path).empty()) << c.what;
    ReadFailure why;
    EXPECT_TRUE(ReadWholeFile(c.path, &why).empty()) << c.what;
    EXPECT_EQ(why.kind, c.why) << c.what << ": " << why.Text();
  }
}

TEST(ReadWholeFileTest, RefusesFilesAboveTheInputLimit) {
  TempFolder folder;
  const fs::path big = folder / "big";
  WriteFile(big, "BM");
  // Sparse: no disk blocks behind the length.
  fs::resize_file(big, limits::kMaxInputBytes + 1);
  EXPECT_TRUE(ReadWholeFile(big).empty());
  ReadFailure why;
  EXPECT_TRUE(ReadWholeFile(big, &why).empty());
  EXPECT_EQ(why.kind, ReadFailure::Kind::kTooLarge);

  // Shrunk to 16 bytes ("BM" and 14 zeros), the same file reads, and the kind left in why as
  // kTooLarge goes back to kNone.
  fs::resize_file(big, 16);
  EXPECT_EQ(ReadWholeFile(big, &why).size(), 16u);
  EXPECT_EQ(why.kind, ReadFailure::Kind::kNone);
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
  WriteFile(target, std::string(40000, 'x'));
  EXPECT_TRUE(WriteWholeFile(target, AsBytes("short")));
  // 40000 x's replaced by five bytes: nothing of the old tail may remain.
  EXPECT_EQ(FileText(target), "short");
  EXPECT_TRUE(OtherNames(folder.path(), "old.jpg").empty());
}

TEST(WriteWholeFileTest, EmptyBytesLeaveAnEmptyFile) {
  TempFolder folder;
  const fs::path target = folder / "old.jpg";
  WriteFile(target, "content");
  // Empty content keeps the file, truncated to zero length, rather than removing it.
  EXPECT_TRUE(WriteWholeFile(target, {}));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(WriteWholeFileTest, EmptyPathTouchesNothing) {
  TempFolder folder;
  const fs::path before = fs::current_path();
  // Working inside the folder means that a write resolving the empty path to a relative name would
  // land here, where is_empty would catch it.
  fs::current_path(folder.path());
  std::string error;
  EXPECT_FALSE(WriteWholeFile(fs::path(), AsBytes("x"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_empty(folder.path()));
  // The checks above are EXPECTs, which do not return early, so the old working folder is restored
  // even when one fails.
  fs::current_path(before);
}

TEST(WriteWholeFileTest, KeepsThePermissionsOfAReplacedFile) {
  TempFolder folder;
  const fs::path target = folder / "shared.jpg";
  WriteFile(target, "old");
  // Mode 0640 has to survive the replacement instead of the mode a new file would get.
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(WriteWholeFile(target, AsBytes("new")));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
}

TEST(WriteWholeFileTest, WritesThroughASymbolicLink) {
  TempFolder folder;
  WriteFile(folder / "real.jpg", "old");
  fs::create_symlink("real.jpg", folder / "link.jpg");
  // The link's relative target resolves in the link's own folder; the bytes must reach real.jpg
  // while the link stays a link.
  ASSERT_TRUE(WriteWholeFile(folder / "link.jpg", AsBytes("new")));
  EXPECT_TRUE(fs::is_symlink(folder / "link.jpg"));
  EXPECT_EQ(FileText(folder / "real.jpg"), "new");
}

TEST(WriteWholeFileTest, FailsWhereNoFileCanBeCreated) {
  TempFolder folder;
  WriteFile(folder / "plain", "not a folder");
  fs::create_directory(folder / "dir");
  WriteFile(folder / "dir" / "inside", "kept");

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
  // The failed writes left the file used as a folder and the folder's content untouched, and
  // created no other names: the folder holds only plain and dir.
  EXPECT_EQ(FileText(folder / "plain"), "not a folder");
  EXPECT_EQ(FileText(folder / "dir" / "inside"), "kept");
  EXPECT_EQ(OtherNames(folder.path(), "").size(), 2u);
  EXPECT_EQ(OtherNames(folder / "dir", "inside").size(), 0u);
}

// What an ordinary user may and may not do. The folder and the file belong
// to that user; the modes take rights away.
TEST(WriteWholeFileTest, AsAnOrdinaryUserOnlyWritableFilesAreWritten) {
  const struct {
    const char* what;
    fs::perms folder_mode;
    bool file_exists;
    fs::perms file_mode;
    bool written;
  } cases[] = {
      // The file is written in place: the save still happens.
      {"writable file, folder without write permission", fs::perms(0500), true, fs::perms(0600),
       true},
      {"new file, folder without write permission", fs::perms(0500), false, fs::perms(0600), false},
      {"read-only file, writable folder", fs::perms(0700), true, fs::perms(0400), false},
      {"read-only file, read-only folder", fs::perms(0500), true, fs::perms(0400), false},
  };
  // Each case gets its own folder; the file, when present, and the folder are given to the
  // unprivileged user before the modes are applied.
  for (const auto& c : cases) {
    TempFolder folder;
    const fs::path target = folder / "avatar.jpg";
    if (c.file_exists) {
      // Longer than "new", so an in-place write that did not truncate would read "new content,
      // longer than the new".
      WriteFile(target, "old content, longer than the new");
      GiveToUnprivilegedUser(target);
      fs::permissions(target, c.file_mode);
    }
    GiveToUnprivilegedUser(folder.path());
    fs::permissions(folder.path(), c.folder_mode);
    const bool written =
        AsUnprivilegedUser([&target] { return WriteWholeFile(target, AsBytes("new")); });
    // Write permission is given back at once, before the checks read and list the folder.
    fs::permissions(folder.path(), fs::perms(0700));

    EXPECT_EQ(written, c.written) << c.what;
    if (c.file_exists) {
      EXPECT_EQ(FileText(target), c.written ? "new" : "old content, longer than the new") << c.what;
    } else {
      EXPECT_FALSE(fs::exists(target)) << c.what;
    }
    EXPECT_TRUE(OtherNames(folder.path(), "avatar.jpg").empty()) << c.what;
  }
}

// A name that stands for more than a plain file of ours keeps standing for
// it: other hard links see the new content, a device stays a device.
TEST(WriteWholeFileTest, WritesInPlaceWhereReplacingWouldChangeWhatTheNameIs) {
  TempFolder folder;
  const fs::path target = folder / "avatar.jpg";
  WriteFile(target, "old content, longer than the new");
  fs::create_hard_link(target, folder / "other-name.jpg");
  // The inode number shows whether the name still refers to the same file or to a replacement.
  const auto inode = [](const fs::path& p) {
    struct stat info {};
    ::stat(p.c_str(), &info);
    return info.st_ino;
  };
  const auto before = inode(target);
  ASSERT_TRUE(WriteWholeFile(target, AsBytes("new")));
  EXPECT_EQ(FileText(target), "new");
  EXPECT_EQ(FileText(folder / "other-name.jpg"), "new");
  // Same inode and still two links: the bytes went into the existing file, which both names see.
  EXPECT_EQ(inode(target), before);
  EXPECT_EQ(fs::hard_link_count(target), 2u);
  EXPECT_EQ(OtherNames(folder.path(), "avatar.jpg"), std::vector<std::string>{"other-name.jpg"});

  // Straight, and through a link of ours.
  fs::create_symlink("/dev/null", folder / "null.jpg");
  // 30054 bytes, the size of a 100 x 100 snapshot, go to the device, and the name is checked to
  // remain a character device rather than a regular file put in its place.
  for (const fs::path& device : {fs::path("/dev/null"), folder / "null.jpg"}) {
    std::string error;
    EXPECT_TRUE(WriteWholeFile(device, Bytes(30054, 0x42), &error)) << device << ": " << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null")) << device;
  }
  EXPECT_TRUE(fs::is_symlink(folder / "null.jpg"));
}

TEST(WriteWholeFileTest, AFifoIsWrittenIntoWhenSomethingReadsIt) {
  TempFolder folder;
  const fs::path fifo = folder / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // Nobody reads: refused at once instead of waiting for a reader.
  std::string error;
  EXPECT_FALSE(WriteWholeFile(fifo, AsBytes("BM"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_fifo(fifo));

  // O_NONBLOCK lets the read end open without waiting for a writer; while it stays open, the write
  // can go through.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteWholeFile(fifo, AsBytes("BM123"), &error)) << error;
  char got[16] = {};
  // All five bytes arrive in one read; the 16-byte buffer leaves room to notice extra bytes.
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got, 5), "BM123");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(OtherNames(folder.path(), "pipe.jpg").empty());
}

// Root replaces another user's file; the new file is that user's again.
TEST(WriteWholeFileTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
  TempFolder folder;
  const fs::path target = folder / "theirs.jpg";
  WriteFile(target, "old");
  // Owner and group of another account; the write, done as root, must hand the new file back to
  // them.
  ASSERT_EQ(::chown(target.c_str(), test::AnotherUser().uid, test::AnotherUser().gid), 0);
  ASSERT_TRUE(WriteWholeFile(target, AsBytes("new")));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, test::AnotherUser().uid);
  EXPECT_EQ(info.st_gid, test::AnotherUser().gid);
  EXPECT_EQ(FileText(target), "new");
}

// A write that fails part-way (here: the process may not grow a file past
// 16 bytes, which holds for root too) must leave the old file as it was and
// no temporary file behind, whether the file was to be replaced or written
// in place (a second hard link).
TEST(WriteWholeFileTest, AFailedWriteLeavesTheExistingFileIntact) {
  // false: a file with a single name; true: a second hard link, so the file is written in place.
  for (const bool second_link : {false, true}) {
    TempFolder folder;
    const fs::path target = folder / "kept.jpg";
    WriteFile(target, "old content");
    if (second_link) fs::create_hard_link(target, folder / "link.jpg");

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the file size limit raises SIGXFSZ, which would end the process; with the signal
    // ignored, the write call fails instead.
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 16 bytes is far below the 30054 being written, so the new write is the one that hits the
    // limit.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The write runs under the limit; the limit and the handler are restored right after, before
    // any check.
    const bool written = WriteWholeFile(target, Bytes(30054, 0x42), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(written) << second_link;
    EXPECT_NE(error.find("write"), std::string::npos) << error;
    EXPECT_EQ(FileText(target), "old content") << second_link;
    // With the hard link, its name is the one other entry; without it there is none, so no
    // temporary file stayed.
    EXPECT_EQ(OtherNames(folder.path(), "kept.jpg").size(), second_link ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tavrin
