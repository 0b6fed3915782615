// Commands not built yet. Each moves to its own file when it is written, and
// its stub leaves this file.
#include <cstdio>

#include "cli/commands.h"

namespace tavrin::cli {

namespace {
int NotYet(const char* name) {
  std::fprintf(stderr, "dremlin-cli: '%s' is not available in this build yet\n", name);
  return 2;
}
}  // namespace

int RunDecode(Args) { return NotYet("decode"); }
int RunInfo(Args) { return NotYet("info"); }
int RunBadge(Args) { return NotYet("badge"); }
int RunResize(Args) { return NotYet("resize"); }

}  // namespace tavrin::cli
