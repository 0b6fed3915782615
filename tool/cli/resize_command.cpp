// dremlin-cli resize IN OUT: what the resize pane saves for a user who opens
// IN with 按钮8 and presses 按钮7 straight away (for a GIF, its first
// composed image).

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tool/canvas/badge_canvas.h"
#include "tool/cli/commands.h"
#include "tool/files/mapped_file.h"
#include "tool/files/whole_file.h"
#include "tool/picture/box_image.h"
#include "tool/picture/window_constants.h"

namespace tavrin::cli {
namespace {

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


}  // namespace

int RunResize(Args args) {
  if (args.size() != 2) {
    std::fputs("usage: dremlin-cli resize IN OUT\n", stderr);
    return 2;
  }
  const MappedFile input(PathFromUtf8(args[0]));
  const ReadFailure::Kind failure = input.failure().kind;
  if (failure != ReadFailure::Kind::kNone && failure != ReadFailure::Kind::kEmpty &&
      failure != ReadFailure::Kind::kTooLarge) {
    Complain("cannot read " + Quoted(args[0]) + ": " + input.failure().Text());
    return 2;
  }
  // An empty or oversized file reaches the window as no bytes at all.
  const BoxPicture picture = BoxPicture::Borrowing(input.bytes());
  if (picture.kind() == BoxPicture::Kind::kNone) {
    // Not an error: the box shows its background, and so does OUT.
    const std::string why =
        failure == ReadFailure::Kind::kNone ? DecodeErrorText(picture.error()) : input.failure().Text();
    std::fprintf(stderr, "dremlin-cli: resize: %s: %s; writing the plain background\n",
                 Quoted(args[0]).c_str(), why.c_str());
  }
  // A stock desktop of more than 16 bits per pixel: the box averages.
  const Bytes snapshot =
      SnapshotBoxImage(picture.BoxImage(kStockButtonFace, Resampling::kAverage), Resampling::kAverage);
  std::string error;
  if (snapshot.empty() || !WriteWholeFile(PathFromUtf8(args[1]), snapshot, &error)) {
    Complain("cannot write " + Quoted(args[1]) + (error.empty() ? "" : ": " + error));
    return 2;
  }
  return 0;
}

}  // namespace tavrin::cli
