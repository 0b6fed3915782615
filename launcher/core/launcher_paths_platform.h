#pragma once
// What launcher_paths.cpp asks of the system, one answer per platform:
// launcher_paths_posix.cpp and launcher_paths_win32.cpp, chosen by CMake.

#include <filesystem>

namespace tavrin {

// Where the launcher whose folder is `folder` (absolute) writes: the folder
// itself when the user may write there, else a per-user folder that this
// makes when it is missing.
std::filesystem::path StateFolderFor(const std::filesystem::path& folder);

// Whether `c` separates folders in a path on this system.
bool IsPathSeparator(char c);

}  // namespace tavrin
