#pragma once
// Where the launcher finds its files: everything lives in the folder of the
// launcher's executable (never the current directory), under fixed names.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

// File names in the launcher folder.
inline constexpr std::string_view kSkinFileName = "VevAzIrorIvi.she";
inline constexpr std::string_view kUpdateFileName = "Update.ini";
inline constexpr std::string_view kConfigFileName = "config.ini";
inline constexpr std::string_view kNameFileName = "name.ini";
// Program base names; ExecutableName adds the platform's suffix.
inline constexpr std::string_view kToolProgramName = "Dremlin";
inline constexpr std::string_view kSiblingProgramName = "Brannet";
// The newest launcher is saved as the base name followed by this.
inline constexpr std::string_view kNewestVersionSuffix = "最新版";

struct LauncherPaths {
  std::filesystem::path folder;  // the folder that holds the executable
  std::string own_name;          // executable file name, no folder, no last extension (UTF-8)

  // folder joined with a file name given as UTF-8 text.
  std::filesystem::path File(std::string_view name) const;
};

// Folder and own name of the launcher whose executable is `executable`.
// "/x/y/Tavrin" gives folder "/x/y" and own name "Tavrin"; only the last
// extension goes ("Ta.vrin.bin" gives "Ta.vrin").
LauncherPaths LauncherPathsFor(const std::filesystem::path& executable);

// The path of the running program's executable, or an empty path when the
// system does not tell it.
std::filesystem::path RunningExecutablePath();

// `base` with the platform's executable suffix: "Dremlin.exe" on Windows,
// "Dremlin" elsewhere.
std::string ExecutableName(std::string_view base);

// Where the newest launcher is saved: folder + base + "最新版" + suffix.
// A base name is a file name, so any path separator or NUL byte in it
// becomes '_' and the file always lands in the launcher folder.
std::filesystem::path NewestVersionPath(const LauncherPaths& paths, std::string_view base);

// Conversions between paths and UTF-8 text, the encoding of every text the
// launcher core hands around.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace tavrin
