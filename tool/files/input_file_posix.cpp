#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tool/files/input_file.h"

namespace tavrin::files_internal {

InputFile::InputFile(const std::filesystem::path& path) {
  using Kind = ReadFailure::Kind;
  if (path.empty()) {
    failure_ = {Kind::kMissing, ENOENT};
    return;
  }
  // O_NONBLOCK keeps a FIFO from stalling the open; Classify refuses it.
  // (POSIX has no share modes: a file another program writes is read as it
  // stands.)
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    // A FIFO opened for reading never fails; a device may.
    failure_ = {error == ENOENT || error == ENOTDIR ? Kind::kMissing : Kind::kUnreadable, error};
    return;
  }
  file_ = fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    failure_ = {Kind::kUnreadable, errno};
    Close();
    return;
  }
  Classify(S_ISREG(info.st_mode), info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0);
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  file_ = -1;
}

bool InputFile::Read(std::uint8_t* into, std::size_t max, std::size_t& got, int& error_number) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file_), into, max);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) {
      error_number = errno;
      return false;
    }
  }
}

const std::uint8_t* InputFile::Map(int& error_number) {
  void* data =
      ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, static_cast<int>(file_), 0);
  if (data == MAP_FAILED) {
    error_number = errno;
    return nullptr;
  }
  return static_cast<const std::uint8_t*>(data);
}

void InputFile::Unmap(const std::uint8_t* data, std::size_t size) {
  if (data != nullptr) ::munmap(const_cast<std::uint8_t*>(data), size);
}

}  // namespace tavrin::files_internal
