// dremlin-cli resize IN OUT: what the resize pane saves for a user who opens
// IN with 按钮8 and presses 按钮7 straight away (for a GIF, its first
// composed image).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "files/snapshot.h"
#include "files/whole_file.h"
#include "picture/box_image.h"
#include "picture/limits.h"

namespace tavrin::cli {
namespace {

// The button-face colour of a stock desktop theme, which the box shows
// where there is no picture.
constexpr std::uint8_t kFaceRed = 240, kFaceGreen = 240, kFaceBlue = 240;

std::string Quoted(std::string_view text) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about
  // "'" + std::string(text).
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

void Complain(const std::string& what) {
  std::fprintf(stderr, "dremlin-cli: resize: %s\n", what.c_str());
}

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

}  // namespace

int RunResize(Args args) {
  if (args.size() != 2) {
    std::fputs("usage: dremlin-cli resize IN OUT\n", stderr);
    return 2;
  }
  const MappedInput input(PathFromUtf8(args[0]));
  if (input.status() == MappedInput::Status::kUnreadable) {
    Complain("cannot read " + Quoted(args[0]));
    return 2;
  }
  // An empty or oversized file reaches the window as no bytes at all.
  const BoxPicture picture = BoxPicture::Borrowing(input.bytes());
  if (picture.kind() == BoxPicture::Kind::kNone) {
    // Not an error: the box shows its background, and so does OUT.
    const char* why = input.status() == MappedInput::Status::kEmpty      ? "the file is empty"
                      : input.status() == MappedInput::Status::kTooLarge ? "the file is too large"
                                                                         : DecodeErrorText(picture.error());
    std::fprintf(stderr, "dremlin-cli: resize: %s: %s; writing the plain background\n",
                 Quoted(args[0]).c_str(), why);
  }
  // A display of more than 16 bits per pixel: the box averages.
  const Bytes snapshot =
      SnapshotControl(kBoxSide, kBoxSide,
                      picture.BoxImage(kFaceRed, kFaceGreen, kFaceBlue, Resampling::kAverage),
                      kBoxSide, kBoxSide, Resampling::kAverage);
  std::string error;
  if (snapshot.empty() || !WriteWholeFile(PathFromUtf8(args[1]), snapshot, &error)) {
    Complain("cannot write " + Quoted(args[1]) + (error.empty() ? "" : ": " + error));
    return 2;
  }
  return 0;
}

}  // namespace tavrin::cli
