// dremlin-cli badge [--upright] NAMES IN OUT: what the left pane does for a
// user who opens IN, presses the badge buttons NAMES in order and saves the
// canvas. With --upright the canvas takes the photo turned as its camera
// tag says, as the page shows it.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/canvas/cartoon_box.h"
#include "tool/cli/commands.h"
#include "tool/cli/options.h"
#include "tool/files/mapped_file.h"
#include "tool/files/whole_file.h"

namespace tavrin::cli {
namespace {

std::string Quoted(std::string_view text) {
  return std::string(1, '\'').append(text).append(1, '\'');
}

void Complain(const std::string& what) {
  std::fprintf(stderr, "dremlin-cli: badge: %s\n", what.c_str());
}

// The badge names in order; nothing when one of them is unknown.
bool ParseNames(std::string_view list, std::vector<ByteView>& overlays) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view name = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const auto overlay = OverlayByName(name);
    if (!overlay) {
      std::string known;
      for (std::string_view n : kOverlayNames)
        known += (known.empty() ? "" : ", ") + std::string(n);
      Complain("unknown badge " + Quoted(name) + "; the badges are " + known);
      return false;
    }
    overlays.push_back(*overlay);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// IN mapped into memory, where the decoders read it in place: copying a
// large photo into fresh memory costs more than decoding the part of it that
// shows (every page of new memory is a fault). An empty file is a readable
// file (the canvas then has no background picture); a missing or unreadable
// one is an error here, where the window would quietly read nothing.
std::shared_ptr<const MappedFile> ReadInput(const std::filesystem::path& path) {
  auto mapped = std::make_shared<const MappedFile>(path);
  switch (mapped->failure().kind) {
    case ReadFailure::Kind::kNone:
    case ReadFailure::Kind::kEmpty:
      return mapped;
    default:
      break;
  }
  Complain("cannot read " + Quoted(Utf8FromPath(path)) + ": " + mapped->failure().Text());
  return nullptr;
}

}  // namespace

int RunBadge(Args all_args) {
  const std::optional<PictureOptions> options = ParsePictureOptions("badge", all_args, false);
  if (!options || options->operands.size() != 3) {
    std::fputs(
        "usage: dremlin-cli badge [--upright] NAMES IN OUT   (NAMES: comma-separated, of phone, "
        "red-diamond, member, svip)\n",
        stderr);
    return 2;
  }
  const std::vector<std::string_view>& args = options->operands;
  std::vector<ByteView> overlays;
  if (!ParseNames(args[0], overlays)) return 2;
  std::shared_ptr<const MappedFile> picture = ReadInput(PathFromUtf8(args[1]));
  if (!picture) return 2;

  // The canvas as the window starts it on a stock desktop of more than 16
  // bits per pixel, then 按钮1, the badge buttons and 按钮2.
  // With --upright the canvas turns the photo itself, from the mapped file.
  const std::unique_ptr<CartoonBox> canvas =
      NewBadgeCanvas(kStockButtonFace, Resampling::kAverage, {.upright = options->upright});
  const ByteView bytes = picture->bytes();
  canvas->SetPicInPlace(bytes, std::move(picture));
  for (ByteView overlay : overlays) ApplyBadge(*canvas, overlay);

  const Bytes snapshot = SnapshotBadgeCanvas(*canvas);
  std::string error;
  if (snapshot.empty() || !WriteWholeFile(PathFromUtf8(args[2]), snapshot, &error)) {
    Complain("cannot write " + Quoted(args[2]) + (error.empty() ? "" : ": " + error));
    return 2;
  }
  return 0;
}

}  // namespace tavrin::cli
