#include "common/atomic_write.h"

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
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // The file system may not offer unnamed files; a named one may still do.
  }
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    path_ = NextName();
    // O_EXCL: never an existing file, never through a link.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    path_.clear();
    if (errno != EEXIST) return Fail(error, AtomicWriteStep::kCreate);
  }
  if (fd_ < 0) {
    errno = EEXIST;
    return Fail(error, AtomicWriteStep::kCreate);
  }
  if (options.owner || options.group) {
    const uid_t owner = options.owner.value_or(static_cast<uid_t>(-1));
    const gid_t group = options.group.value_or(static_cast<gid_t>(-1));
    struct stat made {};
    if (::fstat(fd_, &made) != 0) {
      Fail(error, AtomicWriteStep::kOwner);
      Discard();
      return false;
    }
    if (((options.owner && made.st_uid != owner) || (options.group && made.st_gid != group)) &&
        ::fchown(fd_, owner, group) != 0) {
      Fail(error, AtomicWriteStep::kOwner);
      Discard();
      return false;
    }
  }
  // After fchown, which may clear the set-id bits.
  if (options.mode && ::fchmod(fd_, *options.mode & 07777) != 0) {
    Fail(error, AtomicWriteStep::kOwner);
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes, AtomicWriteError* error) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail(error, AtomicWriteStep::kWrite);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, AtomicWriteStep::kWrite);
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::Write(std::string_view bytes, AtomicWriteError* error) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

bool AtomicFile::Commit(const fs::path& target, AtomicWriteError* error) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail(error, AtomicWriteStep::kWrite);
  }
  if (::fsync(fd_) != 0) {
    Fail(error, AtomicWriteStep::kWrite);
    Discard();
    return false;
  }
  if (path_.empty()) {
    // An unnamed file gets a name of its own first: a link cannot replace
    // an existing name, a rename can.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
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
  const int fd = fd_;
  fd_ = -1;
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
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

bool WriteFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                         const AtomicWriteOptions& options, AtomicWriteError* error) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  AtomicFile file;
  return file.Create(folder, options, error) && file.Write(bytes, error) && file.Commit(target, error);
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options, AtomicWriteError* error) {
  return WriteFileAtomically(
      target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), options,
      error);
}

}  // namespace tavrin
