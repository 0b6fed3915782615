/*
 * Builds the words of the page's message line as UTF-8 strings: two fixed messages, and open or
 * refusal messages put together from a fixed opening, a reason chosen by the decode error, and the
 * file's name. An empty name gets a fixed label for a pasted picture.
 */
#include "tool/web/page_words.h"

namespace tavrin::web {
namespace {

// An empty name means a pasted picture, so a fixed label is used in its place.
std::string Named(std::string_view name) {
  return name.empty() ? std::string("粘贴的图片") : std::string(name);
}

}  // namespace

std::string_view NoticeWords() { return "请用100×100的图片打开！\n没有的请在工具的右边进行更改！"; }

std::string_view StoppedWords() {
  return "无法打开：处理这张图片时出错。页面已恢复，可以继续使用。";
}

std::string RefusedWords(DecodeError why) {
  // The reason starts as the corrupt-picture wording, and kNone and kCorrupt leave it as it is.
  std::string_view reason = "图片已损坏。";
  switch (why) {
    case DecodeError::kTooShort:
      reason = "文件是空的，或短得不像一张图片。";
      break;
    case DecodeError::kUnknownFormat:
      reason = "这不是本工具能读的图片（可用 BMP、JPEG、GIF、ICO、CUR、PCX）。";
      break;
    case DecodeError::kTruncated:
      reason = "图片不完整。";
      break;
    case DecodeError::kUnsupported:
      reason = "不支持这种图片的格式变体。";
      break;
    case DecodeError::kTooLarge:
      reason = "图片太大。";
      break;
    case DecodeError::kNone:
    case DecodeError::kCorrupt:
      break;
  }
  return "无法打开：" + std::string(reason);
}

// A file the page skipped for its size gets the same words as a decode refused as too large. Any
// other file the page could not read gets a general message.
std::string UnreadWords(bool too_large) {
  return too_large ? RefusedWords(DecodeError::kTooLarge) : std::string("无法读取这个文件。");
}

std::string CanvasOpenedWords(std::string_view name) {
  return "已打开 " + Named(name) + "。按徽标按钮加上徽标。";
}

std::string BoxOpenedWords(std::string_view name, bool animated) {
  return "已打开 " + Named(name) + (animated ? "（动画）" : "") + "。";
}

}  // namespace tavrin::web
