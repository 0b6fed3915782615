#pragma once
// The commands of dremlin-cli. Each takes its own arguments (after the
// command name) and returns the process's exit status.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::cli {

using Args = std::span<const std::string_view>;

int RunDecode(Args args);  // decode IN OUT
int RunInfo(Args args);    // info IN
int RunBadge(Args args);   // badge NAMES IN OUT
int RunResize(Args args);  // resize IN OUT

// Readies the process for a command and gives its arguments (without the
// program's name) as UTF-8 text; one implementation per system
// (process_posix.cpp, process_win32.cpp).
std::vector<std::string> PrepareProcess(int argc, char** argv);

}  // namespace tavrin::cli
