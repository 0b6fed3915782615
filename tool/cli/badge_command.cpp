// dremlin-cli badge NAMES IN OUT: what the left pane does for a user who
// opens IN, presses the badge buttons NAMES in order and saves the canvas.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "tool/assets/assets.h"
#include "tool/canvas/cartoon_box.h"
#include "tool/cli/commands.h"
#include "tool/files/mapped_file.h"
#include "tool/files/whole_file.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin::cli {
namespace {

constexpr int kSide = 100;
constexpr Rgb kButtonFaceColour{240, 240, 240};

std::string Quoted(std::string_view text) { return std::string(1, '\'').append(text).append(1, '\''); }

void Complain(const std::string& what) { std::fprintf(stderr, "dremlin-cli: badge: %s\n", what.c_str()); }

// The badge names in order; nothing when one of them is unknown.
bool ParseNames(std::string_view list, std::vector<ByteView>& overlays) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view name =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const auto overlay = OverlayByName(name);
    if (!overlay) {
      std::string known;
      for (std::string_view n : kOverlayNames) known += (known.empty() ? "" : ", ") + std::string(n);
      Complain("unknown badge " + Quoted(name) + "; the badges are " + known);
      return false;
    }
    overlays.push_back(*overlay);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// Asks the kernel for the pages of fresh memory about to be written in one
// call, instead of taking a fault on each page as the copy first touches it
// (on a virtual machine each fault is costly; a large photo has hundreds of
// pages). Only a hint: nothing changes if the kernel does not take it.
void PrefaultForWriting(std::uint8_t* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
  if (page > 0 && size > 0) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

// The bytes of IN. An empty file is a readable file (the canvas then has no
// background picture); a missing or unreadable one is an error here, where
// the window would quietly read nothing. The file is mapped and copied once
// (a large photo's bytes are then never zeroed first).
bool ReadInput(const std::filesystem::path& path, Bytes& bytes) {
  const MappedFile mapped(path);
  switch (mapped.failure().kind) {
    case ReadFailure::Kind::kNone: {
      const ByteView view = mapped.bytes();
      bytes.reserve(view.size());
      PrefaultForWriting(bytes.data(), view.size());
      bytes.assign(view.begin(), view.end());
      return true;
    }
    case ReadFailure::Kind::kEmpty:
      return true;
    default:
      break;
  }
  Complain("cannot read " + Quoted(path.string()) + ": " + mapped.failure().Text());
  return false;
}

}  // namespace

int RunBadge(Args args) {
  if (args.size() != 3) {
    std::fputs("usage: dremlin-cli badge NAMES IN OUT   (NAMES: comma-separated, of phone, "
               "red-diamond, member, svip)\n",
               stderr);
    return 2;
  }
  std::vector<ByteView> overlays;
  if (!ParseNames(args[0], overlays)) return 2;
  Bytes picture;
  if (!ReadInput(PathFromUtf8(args[1]), picture)) return 2;

  // The canvas as the window starts it, then 按钮1 and the badge buttons.
  CartoonBox canvas(kSide, kSide, kButtonFaceColour);
  canvas.SetResampling(Resampling::kAverage);
  canvas.SetPic(SamplePortrait());
  SeedCanvas(canvas);
  canvas.AdoptPic(std::move(picture));
  for (ByteView overlay : overlays) ApplyBadge(canvas, overlay);

  const Bytes snapshot = EncodeSnapshotBmp({canvas.ComposeCanvas(canvas.Bounds()), kSide, kSide});
  std::string error;
  if (snapshot.empty() || !WriteWholeFile(PathFromUtf8(args[2]), snapshot, &error)) {
    Complain("cannot write " + Quoted(args[2]) + (error.empty() ? "" : ": " + error));
    return 2;
  }
  return 0;
}

}  // namespace tavrin::cli
