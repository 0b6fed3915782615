#pragma once
// The own-name record name.ini: one line with the launcher's own name, ended
// by CR LF, rewritten at every start and read back by the update prompt to
// name the newest version's file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The base name used when name.ini's first line is empty.
inline constexpr std::string_view kDefaultBaseName = "Text3";

// Replaces folder/name.ini (atomically, never through a link) by own_name +
// CR LF. False when the file cannot be written completely.
[[nodiscard]] bool WriteNameRecord(const std::filesystem::path& folder, std::string_view own_name);

// The base name from folder/name.ini: its first line (ended by CR or LF) up
// to the first '='; "Text3" when that line is empty. nullopt when the file
// is missing or is not a regular file that can be read.
std::optional<std::string> ReadBaseName(const std::filesystem::path& folder);

}  // namespace tavrin
