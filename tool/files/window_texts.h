#pragma once
// The tool window's own texts, the same in every front end, in UTF-8: the
// notice before 按钮1's dialog, the hint line, and the words of the box
// that reports a failed save.

#include <string>
#include <string_view>

#include "tool/files/whole_file.h"

namespace tavrin::texts {

// The notice that 按钮1 shows before its dialog, and its box's caption.
inline constexpr std::string_view kNotice =
    "请用100×100的图片打开！\r\n没有的请在工具的右边进行更改！";
inline constexpr std::string_view kNoticeCaption = "信息：";

// 透明标签1, the red hint line across the bottom of the window.
inline constexpr std::string_view kHint =
    "请用100×100的图片打开！没有的请在工具的右边进行更改在保存打开！";

// The caption of the box that reports a failed save.
inline constexpr std::string_view kErrorCaption = "错误：";

// Why a write failed, in a few words for the person (the system's English
// message is for dremlin-cli's stderr).
std::string_view WriteFailureWords(WriteReason reason);

// What the box says when the snapshot could not be written to `path`, and
// when there was no snapshot to write (the capture failed).
std::string FailedSaveText(std::string_view path, const WriteFailure& failure);
std::string FailedCaptureText(std::string_view path);

}  // namespace tavrin::texts
