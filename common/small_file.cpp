#include "common/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "common/file_descriptor.h"

namespace tavrin {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file,
                                         const SmallFileOptions& options) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
  // below like any other file that is not a regular one.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (!options.follow_links) flags |= O_NOFOLLOW;
  const FileDescriptor fd(::open(file.c_str(), flags));
  if (fd.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

  // One byte past the limit tells a larger file from one of the limit's size.
  const std::size_t wanted = options.max_bytes == SIZE_MAX ? SIZE_MAX : options.max_bytes + 1;
  // The size on disk only sizes the first buffer; the file may change while
  // it is read, so the reads themselves are what count.
  const auto claimed = static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0));
  std::string text;
  text.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(claimed + 1, wanted)));
  std::size_t got = 0;
  while (got < wanted) {
    if (got == text.size())
      text.resize(std::min(wanted, std::max<std::size_t>(text.size() * 2, 4096)));
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > options.max_bytes) {
    if (!options.cut_at_limit) return std::nullopt;
    got = options.max_bytes;
  }
  text.resize(got);
  return text;
}

}  // namespace tavrin
