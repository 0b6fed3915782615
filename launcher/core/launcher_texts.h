#pragma once
// The texts that the launcher's decisions show, as UTF-8, for every shell.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/utf8_path.h"

namespace tavrin::launcher_texts {

// The title of the launcher's message boxes.
inline constexpr std::string_view kMessageTitle = "提示";

inline std::string Welcome(std::string_view own_name) { return "欢迎使用" + std::string(own_name); }

inline std::string CannotStart(const std::filesystem::path& program) {
  return "无法启动程序：\n" + Utf8FromPath(program);
}
inline std::string CannotWrite(const std::filesystem::path& file) {
  return "无法写入文件：\n" + Utf8FromPath(file);
}
inline std::string CannotOpen(const std::filesystem::path& file) {
  return "无法打开文件：\n" + Utf8FromPath(file);
}

}  // namespace tavrin::launcher_texts
