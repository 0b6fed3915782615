// dremlin-cli decode [--upright] IN OUT, and info IN.
//
// Exit status: 0 done; 1 IN is not a picture the tool reads (the reason on
// stderr, nothing written); 2 IN cannot be read, OUT cannot be written, or
// the arguments are wrong.

#include <cstdio>
#include <optional>
#include <string>

#include "tool/cli/commands.h"
#include "tool/cli/options.h"
#include "tool/files/whole_file.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin::cli {
namespace {

constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;

// Reads IN whole through the same reader as the window; on failure prints
// why and sets `status`. An empty or oversized file is refused as the
// decoder refuses it; IN that is missing, not a regular file (a folder, a
// FIFO) or unreadable is a failure to read.
std::optional<Bytes> ReadInput(const std::string& path, int& status) {
  ReadFailure why;
  Bytes bytes = ReadWholeFile(PathFromUtf8(path), &why);
  switch (why.kind) {
    case ReadFailure::Kind::kNone:
    case ReadFailure::Kind::kEmpty:
      return bytes;
    case ReadFailure::Kind::kTooLarge:
      std::fprintf(stderr, "dremlin-cli: %s: %s\n", path.c_str(),
                   DecodeErrorText(DecodeError::kTooLarge));
      status = kExitRefused;
      return std::nullopt;
    case ReadFailure::Kind::kMissing:
    case ReadFailure::Kind::kNotRegular:
    case ReadFailure::Kind::kUnreadable:
      break;
  }
  std::fprintf(stderr, "dremlin-cli: cannot read %s: %s\n", path.c_str(), why.Text().c_str());
  status = kExitFailed;
  return std::nullopt;
}

// Reads and decodes IN, and tells how it is turned upright when asked
// (else as stored); on failure prints why and sets `status`.
Decoded<Picture> ReadPicture(const std::string& path, bool upright, Orientation& orientation,
                             int& status) {
  const std::optional<Bytes> in = ReadInput(path, status);
  if (!in) return DecodeError::kTruncated;
  auto picture = DecodePicture(*in);
  if (!picture) {
    std::fprintf(stderr, "dremlin-cli: %s: %s\n", path.c_str(), DecodeErrorText(picture.error()));
    status = kExitRefused;
    return picture;
  }
  orientation = upright ? PictureOrientation(*in) : Orientation::kAsStored;
  return picture;
}

}  // namespace

int RunDecode(Args all_args) {
  const std::optional<PictureOptions> options = ParsePictureOptions("decode", all_args, false);
  if (!options || options->operands.size() != 2) {
    std::fputs("usage: dremlin-cli decode [--upright] IN OUT\n", stderr);
    return kExitFailed;
  }
  const std::string in_path(options->operands[0]);
  const std::string out_path(options->operands[1]);
  int status = 0;
  Orientation orientation = Orientation::kAsStored;
  auto picture = ReadPicture(in_path, options->upright, orientation, status);
  if (!picture) return status;
  // Icons and cursors are drawn over white, as the canvas draws them.
  Picture& flat = *picture;
  FlattenMaskInPlace(flat, Rgb{0xFF, 0xFF, 0xFF});
  if (SnapshotBmpHeader(flat.width, flat.height).empty() ||
      flat.bgr.size() !=
          static_cast<std::size_t>(flat.width) * static_cast<std::size_t>(flat.height) * 3) {
    std::fprintf(stderr, "dremlin-cli: %s: cannot be laid out as a BMP file\n", in_path.c_str());
    return kExitFailed;
  }
  // Upright, the rows are gathered from the stored picture into the file.
  const Bytes bmp = EncodeSnapshotBmp(flat.view(), orientation);
  flat = {};
  std::string error;
  if (bmp.empty() || !WriteWholeFile(PathFromUtf8(out_path), bmp, &error)) {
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
  int status = 0;
  const std::optional<Bytes> in = ReadInput(path, status);
  if (!in) return status;
  const auto size = ProbePicture(*in);
  if (!size) {
    std::fprintf(stderr, "dremlin-cli: %s: %s\n", path.c_str(), DecodeErrorText(size.error()));
    return kExitRefused;
  }
  std::printf("%s %d x %d\n", FormatName(size->format), size->width, size->height);
  return 0;
}

}  // namespace tavrin::cli
