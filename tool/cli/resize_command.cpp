// dremlin-cli resize IN OUT: what the resize pane saves for a user who opens
// IN with 按钮8 and presses 按钮7 straight away (for a GIF, its first
// composed image).

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "cli/commands.h"
#include "files/snapshot.h"
#include "files/whole_file.h"
#include "picture/box_image.h"

namespace tavrin::cli {
namespace {

// The button-face colour of a stock desktop theme, which the box shows
// where there is no picture.
constexpr std::uint8_t kFaceRed = 240, kFaceGreen = 240, kFaceBlue = 240;

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

void Complain(const std::string& what) {
  std::fprintf(stderr, "dremlin-cli: resize: %s\n", what.c_str());
}

// The bytes of IN. An empty file is a readable file (the box then shows no
// picture); a missing or unreadable one is an error here, where the window
// would quietly read nothing.
bool ReadInput(const std::filesystem::path& path, Bytes& bytes) {
  bytes = ReadWholeFile(path);
  if (!bytes.empty()) return true;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 &&
      !ec) {
    return true;
  }
  Complain("cannot read " + Quoted(path.string()));
  return false;
}

}  // namespace

int RunResize(Args args) {
  if (args.size() != 2) {
    std::fputs("usage: dremlin-cli resize IN OUT\n", stderr);
    return 2;
  }
  Bytes bytes;
  if (!ReadInput(PathFromUtf8(args[0]), bytes)) return 2;

  const BoxPicture picture(std::move(bytes));
  if (picture.kind() == BoxPicture::Kind::kNone) {
    // Not an error: the box shows its background, and so does OUT.
    std::fprintf(stderr, "dremlin-cli: resize: %s: %s; writing the plain background\n",
                 Quoted(args[0]).c_str(), DecodeErrorText(picture.error()));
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
