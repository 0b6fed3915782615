#include "tool/files/window_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <string_view>

namespace tavrin {
namespace {

// Every reason has words of its own; only an unknown one falls back to the
// plain "cannot write".
TEST(WindowTexts, EveryReasonHasItsOwnWords) {
  const WriteReason reasons[] = {
      WriteReason::kNoName,      WriteReason::kNoPermission, WriteReason::kReadOnly,
      WriteReason::kDiskFull,    WriteReason::kQuota,        WriteReason::kTooLarge,
      WriteReason::kNoFolder,    WriteReason::kIsFolder,     WriteReason::kNoReader,
      WriteReason::kNameTooLong, WriteReason::kBusy,         WriteReason::kDiskError,
  };
  std::set<std::string_view> seen;
  for (WriteReason reason : reasons) {
    const std::string_view words = texts::WriteFailureWords(reason);
    EXPECT_NE(words, texts::WriteFailureWords(WriteReason::kOther)) << static_cast<int>(reason);
    EXPECT_TRUE(seen.insert(words).second) << words;
  }
  EXPECT_EQ(texts::WriteFailureWords(WriteReason::kOther), "无法写入文件。");
}

// A failure that carries only an error number is worded from it; one whose
// file layer named the reason, from that.
TEST(WindowTexts, TheBoxNamesTheFileAndTheReason) {
  const struct {
    const char* name;
    WriteFailure failure;
    const char* text;
  } rows[] = {
      {"errno only", {"cannot write the file", ENOSPC}, "没有保存“/tmp/头像.jpg”：磁盘空间不足。"},
      {"a program holds it",
       {"cannot write the file", ETXTBSY},
       "没有保存“/tmp/头像.jpg”：文件正在被使用。"},
      {"no name", {"no file name", 0}, "没有保存“/tmp/头像.jpg”：没有文件名。"},
      {"named by the file layer",
       {"cannot write the file", EIO, WriteReason::kQuota},
       "没有保存“/tmp/头像.jpg”：超出了磁盘配额。"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(texts::FailedSaveText("/tmp/头像.jpg", row.failure), row.text) << row.name;
  }
  EXPECT_EQ(texts::FailedCaptureText("a.jpg"), "没有保存“a.jpg”：无法截取图片。");
}

}  // namespace
}  // namespace tavrin
