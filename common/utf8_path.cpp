/*
 * Converts between UTF-8 text and paths by way of std::u8string, so the path library does the
 * transcoding to the system's form.
 */
#include "common/utf8_path.h"

#include <exception>

namespace tavrin {

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::wstring WideFromUtf8(std::string_view text) {
  // The path's wide conversion may throw on ill-formed text. That is caught here and turned into
  // empty text.
  try {
    return PathFromUtf8(text).wstring();
  } catch (const std::exception&) {
    return {};
  }
}

std::string Utf8FromWide(std::wstring_view text) {
  try {
    return Utf8FromPath(std::filesystem::path(text));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace tavrin
