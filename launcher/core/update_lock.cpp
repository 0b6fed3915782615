#include "launcher/core/update_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/utf8_path.h"

namespace tavrin {

UpdateLock::UpdateLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

UpdateLock::~UpdateLock() { Unlock(); }

LockStatus UpdateLock::TryLock() { return Take(false); }

LockStatus UpdateLock::Lock() { return Take(true); }

LockStatus UpdateLock::Lock(const std::function<bool()>& keep_waiting) {
  for (;;) {
    const LockStatus status = Take(false);
    if (status != LockStatus::kBusy || !keep_waiting()) return status;
    // flock cannot wait with a deadline; a window that is closed meanwhile
    // must not hang on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void UpdateLock::Unlock() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the flock
  fd_ = -1;
}

LockStatus UpdateLock::Take(bool wait) {
  if (fd_ >= 0) return LockStatus::kHeld;
  // A lock file relative to the current directory is another file than the
  // other installers lock, and would let everything that follows run there.
  if (!IsLauncherFolder(folder_)) return LockStatus::kUnavailable;
  const std::filesystem::path file = folder_ / PathFromUtf8(kLockFileName);
  // Never through a link: a planted link would let another file decide.
  // Close-on-exec: a program started meanwhile must not keep the lock alive.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return LockStatus::kUnavailable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return LockStatus::kUnavailable;
  }
  int status = 0;
  do {
    status = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? LockStatus::kBusy : LockStatus::kUnavailable;
  }
  fd_ = fd;
  return LockStatus::kHeld;
}

}  // namespace tavrin
