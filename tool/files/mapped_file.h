#pragma once
// The mapping variant of ReadWholeFile, for dremlin-cli's commands: the same
// files are accepted and refused for the same reasons, but the content is
// mapped into memory instead of copied.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>

#include "tool/files/whole_file.h"
#include "tool/picture/limits.h"
#include "tool/picture/picture.h"

namespace tavrin {

// PATH mapped into memory: the decoders read the page cache in place, with
// no copy and no zero-filled buffer, which is a good part of the time a
// large photo takes. If another program cuts the file short while it is
// mapped, the process stops with SIGBUS; the command line accepts that, the
// window reads files whole instead.
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& path) {
    using Kind = ReadFailure::Kind;
    if (path.empty()) {
      failure_ = {Kind::kMissing, ENOENT};
      return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      failure_ = {error == ENOENT || error == ENOTDIR ? Kind::kMissing : Kind::kUnreadable, error};
      return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      failure_ = {Kind::kUnreadable, errno};
    } else if (!S_ISREG(info.st_mode)) {
      failure_ = {Kind::kNotRegular, 0};
    } else if (info.st_size <= 0) {
      failure_ = {Kind::kEmpty, 0};
    } else if (static_cast<std::uint64_t>(info.st_size) > limits::kMaxInputBytes) {
      failure_ = {Kind::kTooLarge, 0};
    } else {
      const auto size = static_cast<std::size_t>(info.st_size);
      void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (data == MAP_FAILED) {
        failure_ = {Kind::kUnreadable, errno};
      } else {
        data_ = data;
        size_ = size;
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(data_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // kNone when the content is mapped; else why there are no bytes.
  const ReadFailure& failure() const { return failure_; }
  ByteView bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

 private:
  ReadFailure failure_;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tavrin
