#pragma once
// The commands of dremlin-cli. Each takes its own arguments (after the
// command name) and returns the process's exit status.

#include <span>
#include <string_view>

namespace tavrin::cli {

using Args = std::span<const std::string_view>;

int RunDecode(Args args);  // decode IN OUT
int RunInfo(Args args);    // info IN
int RunBadge(Args args);   // badge NAMES IN OUT
int RunResize(Args args);  // resize IN OUT

}  // namespace tavrin::cli
