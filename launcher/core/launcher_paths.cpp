#include "core/launcher_paths.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#include <vector>
#endif

namespace tavrin {

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::filesystem::path LauncherPaths::File(std::string_view name) const {
  return folder / PathFromUtf8(name);
}

LauncherPaths LauncherPathsFor(const std::filesystem::path& executable) {
  LauncherPaths paths;
  paths.folder = executable.parent_path();
  // stem() drops only the last extension and keeps a leading dot.
  paths.own_name = Utf8FromPath(executable.filename().stem());
  return paths;
}

std::filesystem::path RunningExecutablePath() {
#if defined(_WIN32)
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
#elif defined(__linux__)
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
#else
  return {};
#endif
}

std::string ExecutableName(std::string_view base) {
  std::string name(base);
#if defined(_WIN32)
  name += ".exe";
#endif
  return name;
}

std::filesystem::path NewestVersionPath(const LauncherPaths& paths, std::string_view base) {
  std::string name(base);
  for (char& c : name) {
#if defined(_WIN32)
    const bool separator = c == '/' || c == '\\' || c == ':';
#else
    const bool separator = c == '/';
#endif
    if (separator || c == '\0') c = '_';
  }
  name += kNewestVersionSuffix;
  return paths.File(ExecutableName(name));
}

}  // namespace tavrin
