#pragma once
// The launcher's skin: a Qt style sheet in the launcher folder that gives
// every window of the process its themed look.

#include <filesystem>

namespace tavrin {

// Reads the style sheet at `skin_file` and applies it to the whole
// application. A missing, unreadable or oversized file leaves the default
// look; the result says whether the skin was applied.
bool ApplySkin(const std::filesystem::path& skin_file);

}  // namespace tavrin
