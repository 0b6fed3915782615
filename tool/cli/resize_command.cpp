// dremlin-cli resize [--upright] [--crop X,Y,SIDE] IN OUT: what the resize
// pane saves for a user who opens IN with 按钮8 and presses 按钮7 straight
// away (for a GIF, its first composed image). --upright turns a photo as
// its camera tag says; --crop averages a square of the picture (upright
// with --upright) to 100 x 100 instead of stretching all of it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tool/canvas/badge_canvas.h"
#include "tool/cli/commands.h"
#include "tool/cli/options.h"
#include "tool/files/mapped_file.h"
#include "tool/files/whole_file.h"
#include "tool/picture/box_image.h"
#include "tool/picture/decode_picture.h"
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

std::string SquareText(const Square& square) {
  return std::to_string(square.x) + "," + std::to_string(square.y) + "," +
         std::to_string(square.side);
}

// Whether the square lies inside the picture as shown, told from its header
// alone before anything is decoded. A picture the header refuses shows
// nothing, so no square is wrong for it.
bool SquareFits(ByteView bytes, const BoxShape& shape, std::string_view path) {
  const Decoded<PictureSize> size = ProbePicture(bytes);
  if (!size || !shape.square) return true;
  const PixelRect shown =
      UprightRect(size->width, size->height,
                  shape.upright ? PictureOrientation(bytes) : Orientation::kAsStored);
  if (SquareInside(*shape.square, shown.width, shown.height)) return true;
  Complain("the square " + SquareText(*shape.square) + " is not inside " + Quoted(path) +
           ", which is " + std::to_string(shown.width) + " x " + std::to_string(shown.height) +
           (shape.upright ? " upright" : "") +
           " (X + SIDE at most the width, Y + SIDE at most the height)");
  return false;
}

}  // namespace

int RunResize(Args all_args) {
  const std::optional<PictureOptions> options = ParsePictureOptions("resize", all_args, true);
  if (!options || options->operands.size() != 2) {
    std::fputs("usage: dremlin-cli resize [--upright] [--crop X,Y,SIDE] IN OUT\n", stderr);
    return 2;
  }
  const std::vector<std::string_view>& args = options->operands;
  const BoxShape shape{options->upright, options->crop};
  const MappedFile input(PathFromUtf8(args[0]));
  const ReadFailure::Kind failure = input.failure().kind;
  if (failure != ReadFailure::Kind::kNone && failure != ReadFailure::Kind::kEmpty &&
      failure != ReadFailure::Kind::kTooLarge) {
    Complain("cannot read " + Quoted(args[0]) + ": " + input.failure().Text());
    return 2;
  }
  // An empty or oversized file reaches the window as no bytes at all.
  if (!SquareFits(input.bytes(), shape, args[0])) return 2;
  const BoxPicture picture = BoxPicture::Borrowing(input.bytes(), shape);
  if (picture.square_outside()) {  // the header told another size than the data
    Complain("the square " + SquareText(*shape.square) + " is not inside " + Quoted(args[0]) +
             ", which is " + std::to_string(picture.shown_width()) + " x " +
             std::to_string(picture.shown_height()));
    return 2;
  }
  if (picture.kind() == BoxPicture::Kind::kNone) {
    // Not an error: the box shows its background, and so does OUT.
    const std::string why = failure == ReadFailure::Kind::kNone ? DecodeErrorText(picture.error())
                                                                : input.failure().Text();
    std::fprintf(stderr, "dremlin-cli: resize: %s: %s; writing the plain background\n",
                 Quoted(args[0]).c_str(), why.c_str());
  }
  // A stock desktop of more than 16 bits per pixel: the box averages.
  const Bytes snapshot = SnapshotBoxImage(picture.BoxImage(kStockButtonFace, Resampling::kAverage),
                                          Resampling::kAverage);
  std::string error;
  if (snapshot.empty() || !WriteWholeFile(PathFromUtf8(args[1]), snapshot, &error)) {
    Complain("cannot write " + Quoted(args[1]) + (error.empty() ? "" : ": " + error));
    return 2;
  }
  return 0;
}

}  // namespace tavrin::cli
