#include "common/atomic_write.h"
#include "common/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace tavrin {
namespace {

namespace fs = std::filesystem;

bool Fail(AtomicWriteError* error, AtomicWriteStep step) {
  if (error != nullptr) *error = {step, errno};
  return false;
}

static_assert(sizeof(uid_t) <= sizeof(std::uint32_t) && sizeof(gid_t) <= sizeof(std::uint32_t));

}  // namespace

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Create(const fs::path& folder, const AtomicWriteOptions& options,
                        AtomicWriteError* error) {
  Discard();
  folder_ = folder.empty() ? fs::path(".") : folder;
  sync_folder_ = options.sync_folder;
  // An unnamed file needs /proc/self/fd to be given a name later.
  if (::access("/proc/self/fd", X_OK) == 0) {
    file_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // The file system may not offer unnamed files; a named one may still do.
  }
  for (int attempt = 0; file_ < 0 && attempt < 100; ++attempt) {
    path_ = NextName();
    // O_EXCL: never an existing file, never through a link.
    file_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file_ >= 0) break;
    path_.clear();
    if (errno != EEXIST) return Fail(error, AtomicWriteStep::kCreate);
  }
  if (file_ < 0) {
    errno = EEXIST;
    return Fail(error, AtomicWriteStep::kCreate);
  }
  const int fd = static_cast<int>(file_);
  if (options.owner || options.group) {
    const auto owner = static_cast<uid_t>(options.owner.value_or(static_cast<std::uint32_t>(-1)));
    const auto group = static_cast<gid_t>(options.group.value_or(static_cast<std::uint32_t>(-1)));
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
      Fail(error, AtomicWriteStep::kOwner);
      Discard();
      return false;
    }
    if (((options.owner && made.st_uid != owner) || (options.group && made.st_gid != group)) &&
        ::fchown(fd, owner, group) != 0) {
      Fail(error, AtomicWriteStep::kOwner);
      Discard();
      return false;
    }
  }
  // After fchown, which may clear the set-id bits.
  if (options.mode && ::fchmod(fd, static_cast<mode_t>(*options.mode & 07777)) != 0) {
    Fail(error, AtomicWriteStep::kOwner);
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes, AtomicWriteError* error) {
  if (file_ < 0) {
    errno = EBADF;
    return Fail(error, AtomicWriteStep::kWrite);
  }
  return WriteAll(file_, bytes) || Fail(error, AtomicWriteStep::kWrite);
}

bool AtomicFile::Commit(const fs::path& target, AtomicWriteError* error) {
  if (file_ < 0) {
    errno = EBADF;
    return Fail(error, AtomicWriteStep::kWrite);
  }
  const int fd = static_cast<int>(file_);
  if (::fsync(fd) != 0) {
    Fail(error, AtomicWriteStep::kWrite);
    Discard();
    return false;
  }
  if (path_.empty()) {
    // An unnamed file gets a name of its own first: a link cannot replace
    // an existing name, a rename can.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path name = NextName();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        path_ = name;
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (path_.empty()) {
      Fail(error, AtomicWriteStep::kReplace);
      Discard();
      return false;
    }
  }
  file_ = -1;
  // A failed close after writing can mean lost data.
  if (::close(fd) != 0) {
    Fail(error, AtomicWriteStep::kWrite);
    Discard();
    return false;
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    Fail(error, AtomicWriteStep::kReplace);
    Discard();
    return false;
  }
  path_.clear();
  if (sync_folder_ && !SyncFolder(folder_)) return Fail(error, AtomicWriteStep::kReplace);
  return true;
}

void AtomicFile::Discard() {
  const int saved = errno;
  if (file_ >= 0) ::close(static_cast<int>(file_));
  file_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  errno = saved;
}

fs::path AtomicFile::NextName() const {
  // Starting with a dot keeps it out of ordinary folder listings for the
  // moment it has a name.
  static std::atomic<unsigned> counter{0};
  const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
  return folder_ / (".tavrin-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
}

}  // namespace tavrin
