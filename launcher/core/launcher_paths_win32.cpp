/*
 * Windows answers to the platform questions: the launcher folder is always its own state folder,
 * backslash and the drive colon also separate folders, and the running file's path comes from
 * GetModuleFileNameW.
 */
#include <windows.h>

#include <vector>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/launcher_paths_platform.h"

namespace tavrin {

// A Windows copy is always the portable folder.
bool FolderIsWritable(const std::filesystem::path& folder) { return folder.is_absolute(); }

std::filesystem::path StateFolderFor(const std::filesystem::path& folder) { return folder; }

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

std::filesystem::path RunningExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the name was cut, so the buffer doubles from
    // MAX_PATH and gives up once it holds 32768 wide characters.
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutableName(std::string_view base) { return std::string(base) + ".exe"; }

}  // namespace tavrin
