// The atomic writer on Windows: a new file beside the target, flushed with
// FlushFileBuffers, then renamed over the target with MoveFileExW, written
// through to the disk.

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "common/atomic_write.h"
#include "common/file_write.h"
#include "common/windows_error.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

bool Fail(AtomicWriteError* error, AtomicWriteStep step, DWORD windows_error = GetLastError()) {
  errno = ErrnoFromWindowsError(windows_error);
  if (error != nullptr) *error = {step, errno, windows_error};
  return false;
}

}  // namespace

// Windows flushes a rename made with MOVEFILE_WRITE_THROUGH before the call
// returns, and a folder cannot be flushed by an ordinary user: nothing to do.
bool SyncFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Create(const fs::path& folder, const AtomicWriteOptions& options,
                        AtomicWriteError* error) {
  Discard();
  folder_ = folder.empty() ? fs::path(".") : folder;
  sync_folder_ = options.sync_folder;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = NextName();
    // CREATE_NEW: never an existing file. No sharing: nobody else writes,
    // reads or removes it while it is being made.
    HANDLE handle = CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file_ = reinterpret_cast<std::intptr_t>(handle);
      return true;
    }
    const DWORD why = GetLastError();
    path_.clear();
    if (why != ERROR_FILE_EXISTS && why != ERROR_ALREADY_EXISTS) {
      return Fail(error, AtomicWriteStep::kCreate, why);
    }
  }
  return Fail(error, AtomicWriteStep::kCreate, ERROR_FILE_EXISTS);
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes, AtomicWriteError* error) {
  if (file_ == -1) return Fail(error, AtomicWriteStep::kWrite, ERROR_INVALID_HANDLE);
  return WriteAll(file_, bytes) || Fail(error, AtomicWriteStep::kWrite);
}

bool AtomicFile::Commit(const fs::path& target, AtomicWriteError* error) {
  if (file_ == -1) return Fail(error, AtomicWriteStep::kWrite, ERROR_INVALID_HANDLE);
  if (!FlushFileBuffers(AsHandle(file_))) {
    Fail(error, AtomicWriteStep::kWrite);
    Discard();
    return false;
  }
  HANDLE handle = AsHandle(file_);
  file_ = -1;
  if (!CloseHandle(handle)) {
    Fail(error, AtomicWriteStep::kWrite);
    Discard();
    return false;
  }
  // The rename replaces the target in one step. (ReplaceFileW would also
  // carry the target's security over, but where it fails it can leave a
  // temporary file of its own in the folder.) The target's visible
  // attributes go over to the new file first.
  const DWORD old_attributes = GetFileAttributesW(target.c_str());
  if (old_attributes != INVALID_FILE_ATTRIBUTES) {
    const DWORD kept = old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0) SetFileAttributesW(path_.c_str(), kept);
  }
  if (!MoveFileExW(path_.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(error, AtomicWriteStep::kReplace);
    Discard();
    return false;
  }
  path_.clear();
  return true;
}

void AtomicFile::Discard() {
  const int saved = errno;
  const DWORD saved_windows = GetLastError();
  if (file_ != -1) CloseHandle(AsHandle(file_));
  file_ = -1;
  if (!path_.empty()) DeleteFileW(path_.c_str());
  path_.clear();
  SetLastError(saved_windows);
  errno = saved;
}

fs::path AtomicFile::NextName() const {
  static std::atomic<unsigned> counter{0};
  const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
  return folder_ /
         (".tavrin-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n) + ".tmp");
}

}  // namespace tavrin
