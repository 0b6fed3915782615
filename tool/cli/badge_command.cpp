// Placeholder until this command is written.
#include <cstdio>

#include "cli/commands.h"

namespace tavrin::cli {

int RunBadge(Args) {
  std::fputs("dremlin-cli: 'badge' is not available in this build yet\n", stderr);
  return 2;
}

}  // namespace tavrin::cli
