// dremlin-cli decode IN OUT, and info IN.
//
// Exit status: 0 done; 1 IN is not a picture the tool reads (the reason on
// stderr, nothing written); 2 IN cannot be read, OUT cannot be written, or
// the arguments are wrong.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tool/cli/commands.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin::cli {
namespace {

constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;

struct Input {
  Bytes bytes;
  bool too_large = false;
  std::string error;  // not empty: IN could not be read
};

// Reads IN whole, but never more than the input cap: a larger file is
// refused after reading one byte past the cap.
Input ReadInput(const std::string& path) {
  Input in;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    in.error = std::strerror(errno);
    return in;
  }
  struct stat info {};
  if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > limits::kMaxInputBytes) {
      std::fclose(file);
      in.too_large = true;
      return in;
    }
    in.bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  }
  // Files that do not know their size (pipes) are read up to the cap too.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  while (true) {
    const std::size_t have = in.bytes.size();
    if (have > limits::kMaxInputBytes) {
      in.too_large = true;
      in.bytes.clear();
      break;
    }
    in.bytes.resize(have + kChunk);
    const std::size_t got = std::fread(in.bytes.data() + have, 1, kChunk, file);
    in.bytes.resize(have + got);
    if (got < kChunk) {
      if (std::ferror(file)) in.error = std::strerror(errno);
      break;
    }
  }
  std::fclose(file);
  return in;
}

bool WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The picture as a 24-bit BMP file, sent to `fd` row by row (bottom row
// first) through a small buffer: a large picture is never held twice.
bool WriteBmp(int fd, const Picture& picture) {
  const Bytes header = SnapshotBmpHeader(picture.width, picture.height);
  if (header.empty() || !WriteAll(fd, header)) return false;
  const auto width = static_cast<std::size_t>(picture.width);
  const std::size_t row = SnapshotBmpRowBytes(picture.width);
  constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  const std::size_t rows_per_write = std::max<std::size_t>(1, kBufferBytes / row);
  Bytes buffer;
  buffer.reserve(rows_per_write * row);
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::uint8_t* from = picture.bgr.data() + static_cast<std::size_t>(y) * width * 3;
    buffer.insert(buffer.end(), from, from + width * 3);
    buffer.resize(buffer.size() + row - width * 3, 0);  // padding
    if (buffer.size() + row > buffer.capacity() || y == 0) {
      if (!WriteAll(fd, buffer)) return false;
      buffer.clear();
    }
  }
  return true;
}

// Writes OUT through a temporary file beside it and a rename, so OUT is
// either the whole new file or left as it was. Empty on success, else the
// reason.
std::string WriteOutput(const std::string& path, const Picture& picture) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file private; give it the mode a new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteBmp(fd, picture) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return std::strerror(error);
  }
  return {};
}

// Reads and decodes IN; on failure prints why and sets `status`.
Decoded<Picture> ReadPicture(const std::string& path, int& status) {
  const Input in = ReadInput(path);
  if (!in.error.empty()) {
    std::fprintf(stderr, "dremlin-cli: cannot read %s: %s\n", path.c_str(), in.error.c_str());
    status = kExitFailed;
    return DecodeError::kTruncated;
  }
  auto picture = in.too_large ? Decoded<Picture>(DecodeError::kTooLarge) : DecodePicture(in.bytes);
  if (!picture) {
    std::fprintf(stderr, "dremlin-cli: %s: %s\n", path.c_str(), DecodeErrorText(picture.error()));
    status = kExitRefused;
  }
  return picture;
}

}  // namespace

int RunDecode(Args args) {
  if (args.size() != 2) {
    std::fputs("usage: dremlin-cli decode IN OUT\n", stderr);
    return kExitFailed;
  }
  const std::string in_path(args[0]);
  const std::string out_path(args[1]);
  int status = 0;
  auto picture = ReadPicture(in_path, status);
  if (!picture) return status;
  // Icons and cursors are drawn over white, as the canvas draws them. The
  // picture is held once and written row by row.
  Picture& flat = *picture;
  FlattenMaskInPlace(flat, 0xFF, 0xFF, 0xFF);
  if (SnapshotBmpHeader(flat.width, flat.height).empty() ||
      flat.bgr.size() != static_cast<std::size_t>(flat.width) * static_cast<std::size_t>(flat.height) * 3) {
    std::fprintf(stderr, "dremlin-cli: %s: cannot be laid out as a BMP file\n", in_path.c_str());
    return kExitFailed;
  }
  const std::string error = WriteOutput(out_path, flat);
  if (!error.empty()) {
    std::fprintf(stderr, "dremlin-cli: cannot write %s: %s\n", out_path.c_str(), error.c_str());
    return kExitFailed;
  }
  return 0;
}

int RunInfo(Args args) {
  if (args.size() != 1) {
    std::fputs("usage: dremlin-cli info IN\n", stderr);
    return kExitFailed;
  }
  // What IN's header says: only the header is read, however large the picture.
  const std::string path(args[0]);
  const Input in = ReadInput(path);
  if (!in.error.empty()) {
    std::fprintf(stderr, "dremlin-cli: cannot read %s: %s\n", path.c_str(), in.error.c_str());
    return kExitFailed;
  }
  const auto size = in.too_large ? Decoded<PictureSize>(DecodeError::kTooLarge) : ProbePicture(in.bytes);
  if (!size) {
    std::fprintf(stderr, "dremlin-cli: %s: %s\n", path.c_str(), DecodeErrorText(size.error()));
    return kExitRefused;
  }
  std::printf("%s %d x %d\n", FormatName(size->format), size->width, size->height);
  return 0;
}

}  // namespace tavrin::cli
