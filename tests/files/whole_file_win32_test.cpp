// The file layer on Windows (run under wine): share modes, read-only files,
// a target that another program holds open, non-ASCII names. Other
// programs are stood in for by handles this process opens itself, which
// Windows treats the same way.

#include <windows.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/utf8_path.h"
#include "tests/support/temp_folder.h"
#include "tool/files/mapped_file.h"
#include "tool/files/whole_file.h"
#include "tool/files/window_texts.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::FileText;
using test::TempFolder;
using test::WriteFile;

// A handle on `path` as another program would hold it.
class HeldOpen {
 public:
  // Opens an existing file with the given access and share mode; on failure the handle stays
  // INVALID_HANDLE_VALUE, which ok() reports and the destructor skips.
  HeldOpen(const fs::path& path, DWORD access, DWORD share)
      : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Converts each name back to UTF-8 so it compares with the UTF-8 literals of the tests.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(Utf8FromPath(entry.path().filename()));
  return names;
}

TEST(WindowsReadWholeFileTest, ReadsOrRefusesAsTheSharingRulesSay) {
  using Kind = ReadFailure::Kind;
  // Every share flag a holder can grant: reading, writing and deletion.
  constexpr DWORD kAllSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const struct {
    const char* what;
    DWORD access;  // how another program holds the file; 0: nobody holds it
    DWORD share;
    Kind why;
  } cases[] = {
      {"nobody holds it", 0, 0, Kind::kNone},
      {"another reader that lets others read", GENERIC_READ, FILE_SHARE_READ, Kind::kNone},
      {"another reader that shares everything", GENERIC_READ, kAllSharing, Kind::kNone},
      // We let nobody write while we read, so a file open for writing is
      // not read at all, even where its writer would share it.
      {"a writer that shares everything", GENERIC_WRITE, kAllSharing, Kind::kUnreadable},
      {"a writer that shares nothing", GENERIC_WRITE, 0, Kind::kUnreadable},
      {"a reader that lets nobody read", GENERIC_READ, 0, Kind::kUnreadable},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const fs::path path = folder / "头像.jpg";
    WriteFile(path, "picture bytes");
    // Declared after folder, so the handle closes before the folder is removed at the end of each
    // case.
    std::optional<HeldOpen> held;
    if (c.access != 0) {
      held.emplace(path, c.access, c.share);
      ASSERT_TRUE(held->ok()) << c.what;
    }
    ReadFailure why;
    const Bytes bytes = ReadWholeFile(path, &why);
    EXPECT_EQ(why.kind, c.why) << c.what << ": " << why.Text();
    // Any refusal gives empty bytes; a successful read gives exactly what was written.
    EXPECT_EQ(bytes, c.why == Kind::kNone ? AsBytes("picture bytes") : Bytes()) << c.what;
    // The mapped read accepts and refuses the same files.
    const MappedFile mapped(path);
    EXPECT_EQ(mapped.failure().kind, c.why) << c.what << " (mapped)";
    // Content is compared only where both reads succeeded.
    if (c.why == Kind::kNone) {
      EXPECT_EQ(Bytes(mapped.bytes().begin(), mapped.bytes().end()), bytes) << c.what;
    }
  }
}

TEST(WindowsReadWholeFileTest, GivesNothingWhereThereIsNoFileToRead) {
  TempFolder folder;
  WriteFile(folder / "empty", "");
  fs::create_directory(folder / "dir");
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
      {"device", fs::path(L"NUL"), Kind::kNotRegular},
  };
  // ReadWholeFile and MappedFile must give the same kind for each case, the NUL device included.
  for (const auto& c : cases) {
    ReadFailure why;
    EXPECT_TRUE(ReadWholeFile(c.path, &why).empty()) << c.what;
    EXPECT_EQ(why.kind, c.why) << c.what << ": " << why.Text();
    const MappedFile mapped(c.path);
    EXPECT_EQ(mapped.failure().kind, c.why) << c.what << " (mapped)";
  }
}

TEST(WindowsReadWholeFileTest, ReadsNamesInAnyScriptFromUtf8) {
  TempFolder folder;
  // Each name is written through WriteWholeFile and read back, with its own text as content.
  for (const char* name : {"头像.jpg", "Ünïcödé.bmp", "emoji-😀.gif", "plain.pcx"}) {
    const fs::path path = folder.path() / PathFromUtf8(name);
    ASSERT_TRUE(WriteWholeFile(path, AsBytes(name))) << name;
    // Converting to a path and back gives the same UTF-8 bytes.
    EXPECT_EQ(Utf8FromPath(path.filename()), name);
    EXPECT_EQ(ReadWholeFile(path), AsBytes(name)) << name;
    // The name on the disk is the UTF-16 spelling of the UTF-8 text.
    EXPECT_NE(GetFileAttributesW((folder.path().wstring() + L"\\" + WideFromUtf8(name)).c_str()),
              INVALID_FILE_ATTRIBUTES)
        << name;
  }
}

TEST(WindowsWriteWholeFileTest, CreatesAndReplacesLeavingNothingBehind) {
  TempFolder folder;
  const fs::path path = folder / "保存.jpg";
  // Create the file, then shrink it from 30054 bytes to five, then to nothing.
  ASSERT_TRUE(WriteWholeFile(path, AsBytes(std::string(30054, 'a'))));
  EXPECT_EQ(FileText(path), std::string(30054, 'a'));
  // A shorter content replaces a longer one completely.
  ASSERT_TRUE(WriteWholeFile(path, AsBytes("short")));
  EXPECT_EQ(FileText(path), "short");
  ASSERT_TRUE(WriteWholeFile(path, Bytes()));
  EXPECT_EQ(FileText(path), "");
  // One name only: no temporary file remains after three writes.
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"保存.jpg"});
}

TEST(WindowsWriteWholeFileTest, LeavesTheTargetAsItWasWhenItCannotBeWritten) {
  constexpr DWORD kReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // The last two cases share reading, and one of them writing, but never deletion; the write is
  // still expected to fail.
  const struct {
    const char* what;
    bool read_only;
    DWORD access;  // how another program holds the target; 0: nobody
    DWORD share;
  } cases[] = {
      {"read-only file", true, 0, 0},
      {"open elsewhere, shared with nobody", false, GENERIC_READ, 0},
      {"open elsewhere for reading and writing, not for removal", false,
       GENERIC_READ | GENERIC_WRITE, kReadWrite},
      {"open elsewhere for reading, not for removal", false, GENERIC_READ, FILE_SHARE_READ},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const fs::path path = folder / "old.jpg";
    WriteFile(path, "old content");
    if (c.read_only) {
      // The read-only attribute alone, with no handle open, must stop the write.
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    std::optional<HeldOpen> held;
    if (c.access != 0) {
      // A held handle stands in for another program; its share mode decides what the write may do.
      held.emplace(path, c.access, c.share);
      ASSERT_TRUE(held->ok()) << c.what;
    }
    WriteFailure failure;
    EXPECT_FALSE(WriteWholeFile(path, AsBytes("new"), &failure)) << c.what;
    // A nonzero error number shows the failure carries the system's reason, not just false.
    EXPECT_NE(failure.error_number, 0) << c.what << ": " << failure.Text();
    // The handle is closed and the read-only attribute dropped before the file is read back, so
    // the checks and the folder's removal see a plain file.
    held.reset();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FileText(path), "old content") << c.what;
    // Exactly the old name: a failed write left no temporary file.
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"old.jpg"}) << c.what;
  }
}

TEST(WindowsWriteWholeFileTest, RefusesWhatIsNoFileToWrite) {
  TempFolder folder;
  fs::create_directory(folder / "dir");
  const struct {
    const char* what;
    fs::path path;
  } cases[] = {
      {"empty path", fs::path()},
      {"folder", folder / "dir"},
      {"missing folder", folder / "no-folder" / "a.jpg"},
      {"bad name", folder / "a?.jpg"},
  };
  for (const auto& c : cases) {
    WriteFailure failure;
    // Only the refusal is checked; the reason differs by case.
    EXPECT_FALSE(WriteWholeFile(c.path, AsBytes("x"), &failure)) << c.what;
  }
  // The folder named as target survives the refused write.
  EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

TEST(WindowsWriteWholeFileTest, WritesAFileWithOtherNamesInPlace) {
  TempFolder folder;
  WriteFile(folder / "a.jpg", "old content, longer");
  // b.jpg is a second name for the same file.
  ASSERT_TRUE(CreateHardLinkW((folder / "b.jpg").c_str(), (folder / "a.jpg").c_str(), nullptr));
  ASSERT_TRUE(WriteWholeFile(folder / "a.jpg", AsBytes("new")));
  EXPECT_EQ(FileText(folder / "a.jpg"), "new");
  // The new bytes reached the other name too, so the file was written in place rather than
  // replaced.
  EXPECT_EQ(FileText(folder / "b.jpg"), "new");
}

// The system's own codes name what errno cannot on Windows: the person
// reads the same words as on any other system.
TEST(WindowsWriteWholeFileTest, NamesTheReasonFromTheSystemsCode) {
  const struct {
    DWORD code;  // 1295: ERROR_DISK_QUOTA_EXCEEDED, not named by mingw-w64
    WriteReason reason;
    const char* words;
  } cases[] = {
      {ERROR_WRITE_PROTECT, WriteReason::kReadOnly, "磁盘是只读的。"},
      {1295, WriteReason::kQuota, "超出了磁盘配额。"},
      {ERROR_FILE_TOO_LARGE, WriteReason::kTooLarge, "文件太大。"},
      {ERROR_DIRECTORY, WriteReason::kNoFolder, "文件夹不存在。"},
      {ERROR_NOT_READY, WriteReason::kNoFolder, "文件夹不存在。"},
      {ERROR_PIPE_NOT_CONNECTED, WriteReason::kNoReader, "没有程序在读取这个管道。"},
      {ERROR_USER_MAPPED_FILE, WriteReason::kBusy, "文件正在被使用。"},
      {ERROR_SHARING_VIOLATION, WriteReason::kBusy, "文件正在被使用。"},
      {ERROR_ACCESS_DENIED, WriteReason::kNoPermission, "没有写入权限。"},
      {ERROR_DISK_FULL, WriteReason::kDiskFull, "磁盘空间不足。"},
      {ERROR_PATH_NOT_FOUND, WriteReason::kNoFolder, "文件夹不存在。"},
      {ERROR_FILENAME_EXCED_RANGE, WriteReason::kNameTooLong, "文件名太长。"},
      {ERROR_CRC, WriteReason::kDiskError, "读写磁盘时出错。"},
  };
  // Each system code maps to a WriteReason, and each reason to its words.
  for (const auto& c : cases) {
    EXPECT_EQ(WriteReasonFromSystemError(c.code), c.reason) << c.code;
    EXPECT_EQ(texts::WriteFailureWords(c.reason), c.words) << c.code;
  }
  // A real failure carries its reason: a folder that does not exist.
  TempFolder folder;
  WriteFailure failure;
  // A missing folder gives a real WriteFailure whose reason is kNoFolder.
  ASSERT_FALSE(WriteWholeFile(folder / "no-folder" / "a.jpg", AsBytes("x"), &failure));
  EXPECT_EQ(failure.Reason(), WriteReason::kNoFolder) << failure.Text();
  // FailedSaveText puts the file name and the reason's words into one sentence.
  EXPECT_EQ(texts::FailedSaveText("a.jpg", failure), "没有保存“a.jpg”：文件夹不存在。");
}

}  // namespace
}  // namespace tavrin
