#pragma once
// A picture file mapped into memory for the commands that read one.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>

#include "picture/limits.h"
#include "picture/picture.h"

namespace tavrin::cli {

// IN mapped into memory: the decoders read the page cache in place, with no
// copy and no zero-filled buffer, which is a good part of the time a large
// photo takes. If another program cuts the file short while it is mapped,
// the process stops with SIGBUS; the command line accepts that, the window
// reads files whole instead.
class MappedInput {
 public:
  enum class Status { kMapped, kEmpty, kTooLarge, kUnreadable };

  explicit MappedInput(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      const auto size = static_cast<std::size_t>(info.st_size);
      if (size == 0) {
        status_ = Status::kEmpty;
      } else if (size > limits::kMaxInputBytes) {
        status_ = Status::kTooLarge;
      } else {
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data != MAP_FAILED) {
          data_ = data;
          size_ = size;
          status_ = Status::kMapped;
        }
      }
    }
    ::close(fd);
  }
  ~MappedInput() {
    if (data_ != nullptr) ::munmap(data_, size_);
  }
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  Status status() const { return status_; }
  ByteView bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

 private:
  Status status_ = Status::kUnreadable;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tavrin::cli
