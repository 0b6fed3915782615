// Writing whole files on Windows. The same rules as on POSIX systems: an
// existing file is replaced in one step where it can be (a new file in the
// same folder, flushed, then renamed over it), written in place where replacing
// would change what the name stands for, and left alone when another
// program has it open.

#include <windows.h>

#include <cerrno>
#include <string>

#include "common/atomic_write.h"
#include "common/file_write.h"
#include "common/windows_error.h"
#include "tool/files/whole_file.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

bool Fail(WriteFailure* failure, const char* step, int error_number) {
  if (failure != nullptr) *failure = {step, error_number};
  return false;
}

bool FailWindows(WriteFailure* failure, const char* step, DWORD windows_error = GetLastError()) {
  if (failure != nullptr) {
    *failure = {step, ErrnoFromWindowsError(windows_error),
                WriteReasonFromSystemError(windows_error)};
  }
  return false;
}

// An atomic write's failure, by the system's own code where it kept one.
bool FailAtomic(WriteFailure* failure, const char* step, const AtomicWriteError& error) {
  if (error.system_error != 0) return FailWindows(failure, step, error.system_error);
  return Fail(failure, step, error.error_number);
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

bool SetLength(HANDLE file, std::size_t length) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(length);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Writes into the existing file without replacing it: opened with no
// sharing (so it fails while another program has the file open), the space
// reserved first (a full disk then leaves the old content), written, cut to
// length and flushed.
bool WriteInPlace(const fs::path& target, ByteView bytes, WriteFailure* failure) {
  Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FailWindows(failure, "cannot open the file");
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    // A device takes the bytes as they come.
    if (!WriteAll(reinterpret_cast<NativeFile>(file.get()), bytes))
      return FailWindows(failure, "cannot write the file");
    return file.Close() ? true : FailWindows(failure, "cannot write the file");
  }
  LARGE_INTEGER old_length{};
  if (!GetFileSizeEx(file.get(), &old_length)) return FailWindows(failure, "cannot open the file");
  if (static_cast<std::uint64_t>(old_length.QuadPart) < bytes.size() &&
      !SetLength(file.get(), bytes.size())) {
    return FailWindows(failure, "cannot write the file");
  }
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) ||
      !WriteAll(reinterpret_cast<NativeFile>(file.get()), bytes) || !SetEndOfFile(file.get()) ||
      !FlushFileBuffers(file.get())) {
    return FailWindows(failure, "cannot write the file");
  }
  if (!file.Close()) return FailWindows(failure, "cannot write the file");
  return true;
}

// Whether other names share the file's content (hard links). False when the
// file cannot be asked.
bool HasOtherNames(const fs::path& target) {
  Handle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return file.valid() && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
}

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers do not name.
constexpr DWORD kDiskQuotaExceeded = 1295;

}  // namespace

WriteReason WriteReasonFromSystemError(std::uint32_t code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return WriteReason::kNoPermission;
    case ERROR_WRITE_PROTECT:
      return WriteReason::kReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return WriteReason::kDiskFull;
    case kDiskQuotaExceeded:
      return WriteReason::kQuota;
    case ERROR_FILE_TOO_LARGE:
      return WriteReason::kTooLarge;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:  // a folder on the way is a file
    case ERROR_NOT_READY:  // a drive without its disk
    case ERROR_DEV_NOT_EXIST:
      return WriteReason::kNoFolder;
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_BAD_PIPE:
      return WriteReason::kNoReader;
    case ERROR_FILENAME_EXCED_RANGE:
      return WriteReason::kNameTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:  // also a program that runs from the file
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
      return WriteReason::kBusy;
    default:
      return WriteReasonFromErrno(ErrnoFromWindowsError(code));
  }
}

bool WriteWholeFile(const fs::path& path, ByteView bytes, WriteFailure* failure) {
  if (path.empty()) return Fail(failure, "no file name", 0);
  const fs::path& target = path;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND) return FailWindows(failure, "cannot create the file", why);
    AtomicWriteError error;
    if (WriteFileAtomically(target, bytes, {}, &error)) return true;
    return FailAtomic(failure,
                      error.step == AtomicWriteStep::kCreate  ? "cannot create the file"
                      : error.step == AtomicWriteStep::kWrite ? "cannot write the file"
                                                              : "cannot replace the file",
                      error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Fail(failure, "cannot replace a folder", EISDIR);
  // A read-only file stays as it is, although the folder would let us
  // replace it.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return Fail(failure, "cannot replace the file", EACCES);
  // Replacing would part the file from its other names.
  if (HasOtherNames(target)) return WriteInPlace(target, bytes, failure);

  AtomicWriteError error;
  if (WriteFileAtomically(target, bytes, {}, &error)) return true;
  switch (error.step) {
    case AtomicWriteStep::kCreate:
    case AtomicWriteStep::kOwner:
      // No new file can be made in the folder: write the file in place.
      return WriteInPlace(target, bytes, failure);
    case AtomicWriteStep::kWrite:
      return FailAtomic(failure, "cannot write the file", error);
    case AtomicWriteStep::kReplace:
      break;
  }
  // Typically another program has the target open: it stays as it was.
  return FailAtomic(failure, "cannot replace the file", error);
}

}  // namespace tavrin
