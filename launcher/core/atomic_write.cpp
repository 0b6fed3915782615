#include "launcher/core/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace tavrin {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    char tag[24];
    std::snprintf(tag, sizeof tag, ".new-%016llx", static_cast<unsigned long long>(random()));
    temporary = target;
    temporary.replace_filename(target.filename().native() + tag);
    // O_EXCL | O_NOFOLLOW: never an existing file, never through a link.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // The mode asked for, whatever the umask took away.
  bool ok = ::fchmod(fd, options.mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // rename() replaces a link at the target by the new file; it never writes
  // through it.
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (options.sync_folder) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    return SyncFolder(folder);
  }
  return true;
}

}  // namespace tavrin
