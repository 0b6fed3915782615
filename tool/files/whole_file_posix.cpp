// Writing whole files on POSIX systems.

#include "tool/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/atomic_write.h"
#include "common/file_descriptor.h"
#include "common/file_write.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

bool Fail(WriteFailure* failure, const char* step, int error_number) {
  if (failure != nullptr) *failure = {step, error_number};
  return false;
}

// Follows symbolic links to the file they name, so that replacing the file
// keeps the link instead of turning it into a plain file.
fs::path ResolveLinks(fs::path target) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(target, ec); ++hops) {
    fs::path link = fs::read_symlink(target, ec);
    if (ec) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

}  // namespace

namespace {

enum class Replaced { kDone, kFailed, kNotPossible };

// The one-step replacement through a temporary file. kNotPossible (nothing
// touched) when the folder takes no new file, or the new file could not be
// given the existing file's owner and group.
Replaced ReplaceByNewFile(const fs::path& target, const fs::path& folder, ByteView bytes,
                          const struct stat* existing, WriteFailure* failure) {
  AtomicWriteOptions options;
  if (existing != nullptr) {
    options.mode = existing->st_mode & 07777;
    options.owner = existing->st_uid;
    options.group = existing->st_gid;
  }
  AtomicWriteError error;
  if (WriteFileAtomically(target, bytes, options, &error)) {
    // Makes the rename itself durable. A failure here leaves the new content
    // in place, so it is not reported.
    SyncFolder(folder);
    return Replaced::kDone;
  }
  switch (error.step) {
    case AtomicWriteStep::kCreate:
      if (existing != nullptr) return Replaced::kNotPossible;
      Fail(failure, "cannot create the file", error.error_number);
      return Replaced::kFailed;
    case AtomicWriteStep::kOwner:
      return Replaced::kNotPossible;
    case AtomicWriteStep::kWrite:
      Fail(failure, "cannot write the file", error.error_number);
      return Replaced::kFailed;
    case AtomicWriteStep::kReplace:
      break;
  }
  Fail(failure, "cannot replace the file", error.error_number);
  return Replaced::kFailed;
}

// Writes into what `target` names without replacing it: a regular file is
// overwritten and cut to the new length, a device or FIFO gets the bytes.
bool WriteInPlace(const fs::path& target, ByteView bytes, WriteFailure* failure) {
  // O_NONBLOCK: a FIFO that nobody reads fails the open (ENXIO) instead of
  // waiting for a reader forever.
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    return Fail(failure, errno == ENXIO ? "nothing reads from the file" : "cannot open the file",
                errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Fail(failure, "cannot open the file", errno);
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Fail(failure, "cannot open the file", errno);
  }
  const bool regular = S_ISREG(info.st_mode);
  if (regular && !bytes.empty()) {
    // Space first: a full disk or a size limit then fails before the old
    // content is touched. File systems without the call just go on.
    const int reserved = ::posix_fallocate(file.get(), 0, static_cast<off_t>(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
      return Fail(failure, "cannot write the file", reserved);
    }
  }
  if (!WriteAll(file.get(), bytes)) return Fail(failure, "cannot write the file", errno);
  if (regular && (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0 ||
                  ::fsync(file.get()) != 0)) {
    return Fail(failure, "cannot write the file", errno);
  }
  if (!file.Close()) return Fail(failure, "cannot write the file", errno);
  return true;
}

}  // namespace

WriteReason WriteReasonFromSystemError(std::uint32_t code) {
  return WriteReasonFromErrno(static_cast<int>(code));
}

bool WriteWholeFile(const fs::path& path, ByteView bytes, WriteFailure* failure) {
  if (path.empty()) return Fail(failure, "no file name", 0);
  const fs::path target = ResolveLinks(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    if (errno != ENOENT) return Fail(failure, "cannot create the file", errno);
    return ReplaceByNewFile(target, folder, bytes, nullptr, failure) == Replaced::kDone;
  }
  if (S_ISDIR(existing.st_mode)) return Fail(failure, "cannot replace a folder", EISDIR);
  // A device or a FIFO stays what it is.
  if (!S_ISREG(existing.st_mode)) return WriteInPlace(target, bytes, failure);
  // A file that we may not write stays as it is, although the folder would
  // let us replace it.
  if (::access(target.c_str(), W_OK) != 0) {
    return Fail(failure, "cannot replace the file", errno);
  }
  // Replacing would part the file from its other names.
  if (existing.st_nlink > 1) return WriteInPlace(target, bytes, failure);
  switch (ReplaceByNewFile(target, folder, bytes, &existing, failure)) {
    case Replaced::kDone:
      return true;
    case Replaced::kFailed:
      return false;
    case Replaced::kNotPossible:
      break;
  }
  return WriteInPlace(target, bytes, failure);
}

}  // namespace tavrin
