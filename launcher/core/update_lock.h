#pragma once
// One update at a time per launcher folder. Every process that changes what
// an update changes (the prompt's download, Brannet's check and install, a
// recovery at start-up) holds this lock for as long as it does so: an
// exclusive flock on "update.lock" in the folder. The file itself is never
// removed, so two processes can never lock two different files of that
// name; the kernel drops the lock when its holder ends, however it ends.

#include <filesystem>
#include <functional>
#include <string_view>

#include "launcher/core/launcher_paths.h"

namespace tavrin {

inline constexpr std::string_view kLockFileName = kUpdateLockFileName;

enum class LockStatus {
  kHeld,         // this object holds the lock
  kBusy,         // another process (or another object) holds it
  kUnavailable,  // the lock file cannot be opened (folder not writable or not absolute, a link
                 // planted there)
};

class UpdateLock {
 public:
  explicit UpdateLock(std::filesystem::path folder);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

  // Takes the lock if it is free, at once.
  LockStatus TryLock();
  // Takes the lock, waiting as long as another holds it.
  LockStatus Lock();
  // The same, but gives up (kBusy) once `keep_waiting` says no; it is asked
  // about ten times a second while the lock is busy.
  LockStatus Lock(const std::function<bool()>& keep_waiting);
  void Unlock();

  bool held() const { return fd_ >= 0; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  LockStatus Take(bool wait);

  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace tavrin
