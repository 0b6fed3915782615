// Placeholder until this command is written.
#include <cstdio>

#include "cli/commands.h"

namespace tavrin::cli {

int RunDecode(Args) {
  std::fputs("dremlin-cli: 'decode' is not available in this build yet\n", stderr);
  return 2;
}

int RunInfo(Args) {
  std::fputs("dremlin-cli: 'info' is not available in this build yet\n", stderr);
  return 2;
}

}  // namespace tavrin::cli
