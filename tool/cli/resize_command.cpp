// Placeholder until this command is written.
#include <cstdio>

#include "cli/commands.h"

namespace tavrin::cli {

int RunResize(Args) {
  std::fputs("dremlin-cli: 'resize' is not available in this build yet\n", stderr);
  return 2;
}

}  // namespace tavrin::cli
