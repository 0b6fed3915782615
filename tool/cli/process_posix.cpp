// dremlin-cli on POSIX systems: the heap set up for a short command; the
// arguments are already UTF-8 text.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tool/cli/commands.h"

namespace tavrin::cli {
namespace {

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

std::vector<std::string> PrepareProcess(int argc, char** argv) {
  PrepareMemory();
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace tavrin::cli
