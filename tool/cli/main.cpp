// dremlin-cli: the avatar tool's picture work without a window.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tool/cli/commands.h"

namespace {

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
    "  --help                this text.\n"
    "  --version             the version of the suite.\n";

// A command lasts a few milliseconds and then gives all its memory back at
// once. Handing freed memory to the system on the way (and taking fresh,
// zeroed pages for each large block) only costs time: every page returned
// and taken again is a round trip through the kernel. The first pages of
// the heap, which every command fills (decoder state, the canvas's pictures,
// the snapshot), are taken from the system in one call instead of one fault
// at a time; a fault costs far more than the page itself, above all on a
// virtual machine.
void PrepareMemory() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
#ifdef MADV_POPULATE_WRITE
  // What a badge of a 4000 x 3000 photo uses; a smaller one uses a little less.
  constexpr std::size_t kFirstHeapBytes = 256 << 10;
  void* block = std::malloc(kFirstHeapBytes);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (block != nullptr && page > 0) {
    const auto mask = ~(static_cast<std::uintptr_t>(page) - 1);
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (start + static_cast<std::uintptr_t>(page) - 1) & mask;
    const std::uintptr_t end = (start + kFirstHeapBytes) & mask;
    // Only a hint: nothing changes if the kernel does not take it.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
  std::free(block);  // kept in the heap, which is never trimmed
#endif
}

}  // namespace

int main(int argc, char** argv) {
  PrepareMemory();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::fputs("dremlin-cli " TAVRIN_VERSION "\n", stdout);
    return 0;
  }
  const std::string_view command = args[0];
  const tavrin::cli::Args rest(args.data() + 1, args.size() - 1);
  if (command == "decode") return tavrin::cli::RunDecode(rest);
  if (command == "info") return tavrin::cli::RunInfo(rest);
  if (command == "badge") return tavrin::cli::RunBadge(rest);
  if (command == "resize") return tavrin::cli::RunResize(rest);
  std::fprintf(stderr, "dremlin-cli: unknown command '%.*s'; see --help\n",
               static_cast<int>(command.size()), command.data());
  return 2;
}
