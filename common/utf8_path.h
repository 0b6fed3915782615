#pragma once
// Paths and UTF-8 text: every file name both programs hand around (dialog
// results, command-line arguments, names in config files) is UTF-8 text;
// these turn it into the form the file system wants and back. On Windows
// that form is UTF-16, and these are the one place where the two meet.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// UTF-8 text as UTF-16 and back, for the Windows window's captions and
// dialogs. Ill-formed input never throws: it gives empty text.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace tavrin
