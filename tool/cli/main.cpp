// dremlin-cli: the avatar tool's picture work without a window.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tool/cli/commands.h"

namespace {

// Printed on stdout with exit 0 when asked for by --help or -h, and on stderr with exit 2 when no
// argument is given at all.
constexpr const char* kHelp =
    "usage: dremlin-cli COMMAND ARGS...\n"
    "\n"
    "  decode IN OUT         decode IN and write it at its own size as a 24-bit BMP\n"
    "                        (icons and cursors over white, a GIF's first image).\n"
    "                        exit 0; 1 when IN is not a picture the tool reads\n"
    "                        (the reason on stderr, nothing written); 2 when IN\n"
    "                        cannot be read or OUT cannot be written.\n"
    "  info IN               print the format, width and height of IN, or the\n"
    "                        reason it is refused (exit 1).\n"
    "  badge NAMES IN OUT    start a canvas as the window does, make IN its\n"
    "                        background picture, apply the comma-separated badges\n"
    "                        (phone, red-diamond, member, svip) in order and write\n"
    "                        the 100 x 100 canvas as a 30,054-byte snapshot.\n"
    "  resize IN OUT         write what the resize pane shows for IN (a GIF's first\n"
    "                        composed image) as a 30,054-byte snapshot.\n"
    "\n"
    "  decode, badge and resize take --upright: a JPEG photo is turned or mirrored\n"
    "  as its camera's orientation tag says, as the page shows it (without it the\n"
    "  pixels are taken as stored, as the windows take them). resize takes\n"
    "  --crop X,Y,SIDE: the square of SIDE pixels whose top-left pixel is X,Y (in\n"
    "  the upright picture with --upright) is averaged to 100 x 100 instead of the\n"
    "  whole picture; a square not inside the picture is refused (exit 2).\n"
    "\n"
    "  --help                this text.\n"
    "  --version             the version of the suite.\n";

}  // namespace

int main(int argc, char** argv) {
  // Runs before anything else allocates, so the per-system setup (on POSIX, the heap tuning)
  // covers every command; the result holds the arguments without the program's name.
  const std::vector<std::string> arguments = tavrin::cli::PrepareProcess(argc, argv);
  // These views point into `arguments`, which lives until main returns, so every command may keep
  // them for its whole run.
  std::vector<std::string_view> args(arguments.begin(), arguments.end());
  // No arguments is a usage error; asking for help is not, hence the different stream and exit
  // status.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    // TAVRIN_VERSION is pasted between the two literals, so it has to be a string literal given at
    // build time.
    std::fputs("dremlin-cli " TAVRIN_VERSION "\n", stdout);
    return 0;
  }
  const std::string_view command = args[0];
  // Only what follows the command name goes on; args is not empty here, so the size never wraps.
  const tavrin::cli::Args rest(args.data() + 1, args.size() - 1);
  if (command == "decode") return tavrin::cli::RunDecode(rest);
  if (command == "info") return tavrin::cli::RunInfo(rest);
  if (command == "badge") return tavrin::cli::RunBadge(rest);
  if (command == "resize") return tavrin::cli::RunResize(rest);
  // The view is printed with an explicit length rather than relied on to end in a NUL.
  std::fprintf(stderr, "dremlin-cli: unknown command '%.*s'; see --help\n",
               static_cast<int>(command.size()), command.data());
  return 2;
}
