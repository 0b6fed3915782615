/*
 * Turns a write failure's reason into the few UTF-8 words the person reads, and builds the
 * failed-save and failed-capture box texts from them. Both box texts go through NotSaved, so they
 * share one frame: the path in quotation marks, then the reason.
 */
#include "tool/files/window_texts.h"

namespace tavrin::texts {
namespace {

// The path is put in the text as given; no step here checks that it is valid UTF-8.
std::string NotSaved(std::string_view path, std::string_view why) {
  std::string text = "没有保存“";
  text += path;
  text += "”：";
  text += why;
  return text;
}

}  // namespace

std::string_view WriteFailureWords(WriteReason reason) {
  switch (reason) {
    case WriteReason::kNoName:
      return "没有文件名。";
    case WriteReason::kNoPermission:
      return "没有写入权限。";
    case WriteReason::kReadOnly:
      return "磁盘是只读的。";
    case WriteReason::kDiskFull:
      return "磁盘空间不足。";
    case WriteReason::kQuota:
      return "超出了磁盘配额。";
    case WriteReason::kTooLarge:
      return "文件太大。";
    case WriteReason::kNoFolder:
      return "文件夹不存在。";
    case WriteReason::kIsFolder:
      return "这是一个文件夹，不是文件。";
    case WriteReason::kNoReader:
      return "没有程序在读取这个管道。";
    case WriteReason::kNameTooLong:
      return "文件名太长。";
    case WriteReason::kBusy:
      return "文件正在被使用。";
    case WriteReason::kDiskError:
      return "读写磁盘时出错。";
    // kOther, and any value the switch does not name, leaves the switch and gets the general words
    // below.
    case WriteReason::kOther:
      break;
  }
  return "无法写入文件。";
}

std::string FailedSaveText(std::string_view path, const WriteFailure& failure) {
  return NotSaved(path, WriteFailureWords(failure.Reason()));
}

std::string FailedCaptureText(std::string_view path) { return NotSaved(path, "无法截取图片。"); }

}  // namespace tavrin::texts
