#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "picture/limits.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Closes a descriptor when it goes out of scope unless released first.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports whether the kernel accepted the close; a failed
  // close after writing can mean lost data.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string Reason(const char* step, int error_number) {
  return std::string(step) + ": " + std::strerror(error_number);
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// A name that no other file in `folder` has, opened for writing. Starting
// with a dot keeps it out of ordinary folder listings for the moment it lives.
FileDescriptor CreateTempFile(const fs::path& folder, fs::path& temp_path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
    temp_path = folder / (".tavrin-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
  }
  errno = EEXIST;
  return FileDescriptor(-1);
}

bool WriteAll(int fd, ByteView bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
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

// Makes the rename itself durable. A failure here leaves the new content in
// place, so it is not reported.
void SyncFolder(const fs::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

Bytes ReadWholeFile(const fs::path& path) {
  if (path.empty()) return {};
  // O_NONBLOCK keeps a FIFO from stalling the open; it is refused below.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return {};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > limits::kMaxInputBytes) {
    return {};
  }

  Bytes bytes(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (n == 0) break;  // the file shrank since fstat
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

bool WriteWholeFile(const fs::path& path, ByteView bytes) {
  return WriteWholeFile(path, bytes, nullptr);
}

bool WriteWholeFile(const fs::path& path, ByteView bytes, std::string* error) {
  if (path.empty()) {
    SetError(error, "no file name");
    return false;
  }
  const fs::path target = ResolveLinks(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  // An existing target that we may not write stays as it is, although the
  // folder would let us replace it.
  struct stat existing {};
  const bool target_exists = ::stat(target.c_str(), &existing) == 0;
  if (target_exists) {
    if (S_ISDIR(existing.st_mode)) {
      SetError(error, Reason("cannot replace the file", EISDIR));
      return false;
    }
    if (::access(target.c_str(), W_OK) != 0) {
      SetError(error, Reason("cannot replace the file", errno));
      return false;
    }
  }

  fs::path temp_path;
  FileDescriptor temp = CreateTempFile(folder, temp_path);
  if (!temp.valid()) {
    SetError(error, Reason("cannot create the file", errno));
    return false;
  }
  auto fail = [&](const char* step) {
    const int saved = errno;
    if (temp.valid()) temp.Close();
    ::unlink(temp_path.c_str());
    SetError(error, Reason(step, saved));
    return false;
  };

  if (target_exists && S_ISREG(existing.st_mode) &&
      ::fchmod(temp.get(), existing.st_mode & 07777) != 0) {
    return fail("cannot keep the file's permissions");
  }
  if (!WriteAll(temp.get(), bytes)) return fail("cannot write the file");
  if (::fsync(temp.get()) != 0) return fail("cannot write the file");
  if (!temp.Close()) return fail("cannot write the file");
  if (::rename(temp_path.c_str(), target.c_str()) != 0) return fail("cannot replace the file");
  SyncFolder(folder);
  return true;
}

}  // namespace tavrin
