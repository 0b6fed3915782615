// Reading and writing whole files: what is the same on every system. The
// opening (input_file_*.cpp) and the writing (whole_file_*.cpp) have one
// implementation per system behind whole_file.h.

#include "tool/files/whole_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "tool/files/input_file.h"
#include "tool/files/mapped_file.h"

namespace tavrin {

namespace fs = std::filesystem;

// The buffer is sized from the length at open, and reads fill it until it is full or the file
// ends; the reason is copied first so a refused file still reports it.
Bytes ReadWholeFile(const fs::path& path, ReadFailure* why) {
  files_internal::InputFile file(path);
  if (why != nullptr) *why = file.failure();
  if (file.failure().kind != ReadFailure::Kind::kNone) return {};
  Bytes bytes(file.size());
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t n = 0;
    int error = 0;
    if (!file.Read(bytes.data() + got, bytes.size() - got, n, error)) {
      if (why != nullptr) *why = {ReadFailure::Kind::kUnreadable, error};
      return {};
    }
    // A read of 0 bytes ends the loop early; the resize below then drops the unfilled tail.
    if (n == 0) break;  // the file shrank since it was opened
    got += n;
  }
  bytes.resize(got);
  // A file emptied after it was opened reports kEmpty rather than kNone.
  if (bytes.empty() && why != nullptr) *why = {ReadFailure::Kind::kEmpty, 0};
  return bytes;
}

MappedFile::MappedFile(const fs::path& path) {
  files_internal::InputFile file(path);
  failure_ = file.failure();
  // On a refusal data_ stays null and size_ stays 0, so bytes() is empty.
  if (failure_.kind != ReadFailure::Kind::kNone) return;
  int error = 0;
  data_ = file.Map(error);
  if (data_ == nullptr) {
    failure_ = {ReadFailure::Kind::kUnreadable, error};
    return;
  }
  // size_ is set only after a successful map; the mapping stays after InputFile closes its file at
  // the end of this constructor.
  size_ = file.size();
}

// Unmap ignores a null pointer, so a failed construction unmaps nothing.
MappedFile::~MappedFile() { files_internal::InputFile::Unmap(data_, size_); }

std::string ReadFailure::Text() const {
  std::string text;
  switch (kind) {
    case Kind::kNone:
      return "read";
    case Kind::kMissing:
      text = "no such file";
      break;
    case Kind::kNotRegular:
      return "not a regular file";
    case Kind::kEmpty:
      return "the file is empty";
    case Kind::kTooLarge:
      return "the file is too large";
    case Kind::kUnreadable:
      text = "cannot read the file";
      break;
  }
  // A missing file's text leaves out the system message; kNone, kNotRegular, kEmpty and kTooLarge
  // have already returned above.
  if (error_number != 0 && kind != Kind::kMissing)
    text += std::string(": ") + std::strerror(error_number);
  return text;
}

WriteReason WriteReasonFromErrno(int error_number) {
  switch (error_number) {
    // 0 means no system error; the POSIX layer reports an empty path with error number 0.
    case 0:
      return WriteReason::kNoName;
    case EACCES:
    case EPERM:
      return WriteReason::kNoPermission;
    case EROFS:
      return WriteReason::kReadOnly;
    case ENOSPC:
      return WriteReason::kDiskFull;
#ifdef EDQUOT  // not every C library names it
    case EDQUOT:
      return WriteReason::kQuota;
#endif
    case EFBIG:
      return WriteReason::kTooLarge;
    case ENOENT:
    case ENOTDIR:
      return WriteReason::kNoFolder;
    case EISDIR:
      return WriteReason::kIsFolder;
    case ENXIO:
      return WriteReason::kNoReader;
    case ENAMETOOLONG:
      return WriteReason::kNameTooLong;
    case EBUSY:
    case ETXTBSY:
      return WriteReason::kBusy;
    case EIO:
      return WriteReason::kDiskError;
    default:
      return WriteReason::kOther;
  }
}

std::string WriteFailure::Text() const {
  // Without an error number the text is the step alone, for example "no file name".
  if (error_number == 0) return step;
  return step + ": " + std::strerror(error_number);
}

bool WriteWholeFile(const fs::path& path, ByteView bytes) {
  // The cast picks the WriteFailure overload, because a bare nullptr would match the std::string*
  // overload as well.
  return WriteWholeFile(path, bytes, static_cast<WriteFailure*>(nullptr));
}

bool WriteWholeFile(const fs::path& path, ByteView bytes, std::string* error) {
  WriteFailure failure;
  if (WriteWholeFile(path, bytes, &failure)) return true;
  // Only the text reaches the caller; the failure's reason is dropped by this overload.
  if (error != nullptr) *error = failure.Text();
  return false;
}

}  // namespace tavrin
