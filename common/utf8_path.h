#pragma once
// Paths and UTF-8 text: every file name both programs hand around (dialog
// results, command-line arguments, names in config files) is UTF-8 text;
// these turn it into the form the file system wants and back.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace tavrin
