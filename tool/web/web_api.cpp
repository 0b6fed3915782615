/*
 * Implements the exported C calls through which the page's worker drives one badge canvas and one
 * picture box that last between calls. Each is made on first use, or made again by its start call.
 * Every call that makes bytes passes them to GiveResult, which keeps them in one buffer;
 * dremlin_result and dremlin_result_size expose that buffer until the next such call replaces or
 * clears it. The open calls return 0 or 1 and leave the words to show as the result. Snapshot
 * bytes that come back from the page are checked against the snapshot header before they are
 * turned into RGBA pixels or a PNG.
 */
#include "tool/web/web_api.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tool/picture/limits.h"
#include "tool/picture/snapshot_bmp.h"
#include "tool/picture/square_crop.h"
#include "tool/web/page_words.h"
#include "tool/web/web_api_state.h"
#include "tool/web/web_core.h"

namespace tavrin::web {
namespace {

// The one result buffer shared by every call. A later result replaces it, so the page must copy it
// out before its next call that makes bytes.
Bytes result;

// Made lazily by Canvas() and PageBox(), or afresh by the start calls, and kept between calls.
std::optional<WebCanvas> canvas;
std::optional<WebBox> box;

// The page's canvas shows photos upright, as its box does.
constexpr BadgeCanvasOptions kPageCanvas{.upright = true};

// A canvas call made before dremlin_canvas_start still gets a canvas, built with the page's
// upright option.
WebCanvas& Canvas() {
  if (!canvas) canvas.emplace(kPageCanvas);
  return *canvas;
}

int GiveText(std::string_view text) { return GiveResult(Bytes(text.begin(), text.end())); }

std::string_view Text(const char* text) {
  // A null name reads as empty, which the opened words then treat as a pasted picture.
  return text == nullptr ? std::string_view() : std::string_view(text);
}

// The words of an open: why it was refused (1), or that it opened (0).
int Said(std::string_view refused, std::string_view opened) {
  // Refusal words win; the opened words are given only when there are none. GiveText's return is
  // ignored, so the return here only tells refused from opened.
  if (!refused.empty()) {
    GiveText(refused);
    return 1;
  }
  GiveText(opened);
  return 0;
}

// The rows of a snapshot the calls above made, or nothing for other bytes.
std::optional<ByteView> SnapshotRows(ByteView snapshot) {
  // Only bytes whose length is exactly the header plus kSide rows, and whose start matches the
  // header byte for byte, are taken. Any other size or header is refused before the rows are read.
  const Bytes header = SnapshotBmpHeader(kSide, kSide);
  const std::size_t row = SnapshotBmpRowBytes(kSide);
  if (snapshot.size() != header.size() + row * kSide ||
      !std::equal(header.begin(), header.end(), snapshot.begin())) {
    return std::nullopt;
  }
  // The view points into the caller's bytes, so it is valid only while they are.
  return snapshot.subspan(header.size());
}

}  // namespace

int GiveResult(Bytes bytes) {
  // An empty result still replaces the previous one, so a call that returns -1 leaves no older
  // bytes to be read.
  result = std::move(bytes);
  return result.empty() ? -1 : 0;
}

void ClearResult() { result.clear(); }

ByteView ViewOf(const std::uint8_t* bytes, std::size_t size) {
  // A null pointer gives an empty view whatever the size says.
  if (bytes == nullptr) return {};
  return {bytes, size};
}

WebBox& PageBox() {
  if (!box) box.emplace();
  return *box;
}

}  // namespace tavrin::web

using tavrin::Bytes;
using tavrin::ByteView;
using tavrin::DecodeError;
using tavrin::web::Canvas;
using tavrin::web::GiveResult;
using tavrin::web::GiveText;
using tavrin::web::kSide;
using tavrin::web::PageBox;
using tavrin::web::Said;
using tavrin::web::SnapshotRows;
using tavrin::web::Text;
using tavrin::web::ViewOf;

extern "C" {

std::uint8_t* dremlin_alloc(std::size_t size) {
  // Zero is raised to one byte so that a successful allocation is never null. The open calls take
  // null bytes to mean a file the page could not read.
  return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}
void dremlin_free(std::uint8_t* bytes) { std::free(bytes); }

// The pointer goes stale when the next result is given.
const std::uint8_t* dremlin_result() { return tavrin::web::result.data(); }
std::size_t dremlin_result_size() { return tavrin::web::result.size(); }

std::size_t dremlin_largest_file() { return tavrin::limits::kMaxInputBytes; }

int dremlin_notice_words() { return GiveText(tavrin::web::NoticeWords()); }

int dremlin_stopped_words() { return GiveText(tavrin::web::StoppedWords()); }

// Replaces any existing canvas, dropping its picture and badges.
void dremlin_canvas_start() { tavrin::web::canvas.emplace(tavrin::web::kPageCanvas); }

int dremlin_canvas_open(const std::uint8_t* bytes, std::size_t size, const char* name) {
  // Null bytes mean the page did not or could not read the file. The canvas still takes empty
  // bytes, and the size only chooses between the too-large words and the unread words.
  if (bytes == nullptr) {
    Canvas().SetPic({});
    return Said(tavrin::web::UnreadWords(size > tavrin::limits::kMaxInputBytes), {});
  }
  // SetPic installs the bytes even when they are refused; the refusal only changes the words.
  const DecodeError why = Canvas().SetPic(ViewOf(bytes, size));
  return Said(why == DecodeError::kNone ? std::string() : tavrin::web::RefusedWords(why),
              tavrin::web::CanvasOpenedWords(Text(name)));
}

int dremlin_canvas_badge(const char* button) {
  // The badge buttons of the window, in the order of their overlays.
  static constexpr std::array<std::string_view, 4> kButtons = {"按钮3", "按钮4", "按钮5", "按钮6"};
  // The position in this list is the overlay number Badge takes, so the order must match the
  // overlays' order.
  const auto found = std::find(kButtons.begin(), kButtons.end(), Text(button));
  if (found == kButtons.end()) return -1;
  // Badge gives false when the number has no overlay bytes.
  return Canvas().Badge(static_cast<int>(found - kButtons.begin())) ? 0 : -1;
}

int dremlin_canvas_snapshot() { return GiveResult(Canvas().Snapshot()); }

int dremlin_box_open(const std::uint8_t* bytes, std::size_t size, const char* name) {
  if (bytes == nullptr) {
    // Null bytes: the box opens empty bytes and shows only its background.
    PageBox().Open({});
    return Said(tavrin::web::UnreadWords(size > tavrin::limits::kMaxInputBytes), {});
  }
  const DecodeError why = PageBox().Open(ViewOf(bytes, size));
  // Animated() is read after Open, so the opened words tell whether the new picture plays.
  return Said(why == DecodeError::kNone ? std::string() : tavrin::web::RefusedWords(why),
              tavrin::web::BoxOpenedWords(Text(name), PageBox().Animated()));
}

// Replaces the box with a fresh one over the sample picture, dropping any chosen square.
void dremlin_box_start() { tavrin::web::box.emplace(); }

int dremlin_box_animated() { return PageBox().Animated() ? 1 : 0; }

int dremlin_box_snapshot() { return GiveResult(PageBox().Snapshot()); }

// Side -1 is worked out here against the box's current upright size: for example, 300 x 200 gives
// the square at 50, 0 with side 200. Side 0 leaves no square, so the whole picture is shown. Any
// other side goes to Show, which refuses a square that does not lie inside the picture.
int dremlin_box_show(int x, int y, int side) {
  std::optional<tavrin::Square> square;
  if (side == -1) {
    square = tavrin::LargestCentredSquare(PageBox().ShownWidth(), PageBox().ShownHeight());
  } else if (side != 0) {
    square = tavrin::Square{x, y, side};
  }
  return PageBox().Show(square) ? 0 : -1;
}

int dremlin_box_shape() {
  const auto& square = PageBox().square();
  // With no square the three square fields are zeros, so SIDE 0 reads as the whole picture.
  const tavrin::Square shown = square ? *square : tavrin::Square{};
  return GiveText(std::to_string(PageBox().ShownWidth()) + ',' +
                  std::to_string(PageBox().ShownHeight()) + ',' + std::to_string(shown.x) + ',' +
                  std::to_string(shown.y) + ',' + std::to_string(shown.side));
}

int dremlin_box_preview(int max_side) {
  int width = 0;
  int height = 0;
  Bytes pixels = PageBox().Preview(max_side, width, height);
  // An empty preview clears the result, so -1 never leaves an older result to be read.
  if (pixels.empty()) {
    tavrin::web::ClearResult();
    return -1;
  }
  // Only the low 16 bits of each side are written; for example, a width of 300 gives the bytes 44,
  // 1. Preview limits max_side to 4096, so the sides fit.
  Bytes sized = {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
  sized.insert(sized.end(), pixels.begin(), pixels.end());
  return GiveResult(std::move(sized));
}

double dremlin_box_wait_ms() { return static_cast<double>(PageBox().WaitMs()); }

int dremlin_box_wake() { return PageBox().Wake() ? 1 : 0; }

int dremlin_pixels_of_snapshot(const std::uint8_t* bmp, std::size_t size) {
  const auto rows = SnapshotRows(ViewOf(bmp, size));
  if (!rows) {
    tavrin::web::ClearResult();
    return -1;
  }
  const std::size_t row = tavrin::SnapshotBmpRowBytes(kSide);
  // Four bytes per pixel, for kSide by kSide pixels.
  Bytes pixels(static_cast<std::size_t>(kSide) * kSide * 4);
  std::uint8_t* to = pixels.data();
  for (int y = 0; y < kSide; ++y) {
    // Stored bottom row first, each pixel blue, green, red.
    const std::uint8_t* from = rows->data() + static_cast<std::size_t>(kSide - 1 - y) * row;
    for (int x = 0; x < kSide; ++x, from += 3, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = 255;
    }
  }
  return GiveResult(std::move(pixels));
}

// libpng's simplified writer is run twice: with a null buffer it reports the size it needs, then a
// buffer of that size is filled.
int dremlin_png_of_snapshot(const std::uint8_t* bmp, std::size_t size) {
  const auto rows = SnapshotRows(ViewOf(bmp, size));
  if (!rows) {
    tavrin::web::ClearResult();
    return -1;
  }
  const std::size_t row = tavrin::SnapshotBmpRowBytes(kSide);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  // BGR matches the snapshot's stored channel order, so the pixels need no swapping.
  image.format = PNG_FORMAT_BGR;
  // Components per row, negative: the snapshot's rows run from the bottom up.
  const auto stride = -static_cast<png_int_32>(row);
  // The pointer is the start of the buffer even with the negative stride; libpng then reads the
  // last stored row as the top of the image.
  const std::uint8_t* pixels = rows->data();
  png_alloc_size_t png_size = 0;
  if (png_image_write_to_memory(&image, nullptr, &png_size, 0, pixels, stride, nullptr) == 0) {
    // Releases what libpng kept in the image after a failed write.
    png_image_free(&image);
    tavrin::web::ClearResult();
    return -1;
  }
  Bytes png(png_size);
  if (png_image_write_to_memory(&image, png.data(), &png_size, 0, pixels, stride, nullptr) == 0) {
    png_image_free(&image);
    tavrin::web::ClearResult();
    return -1;
  }
  // The second pass may write fewer bytes than the first pass asked for, so the buffer is cut to
  // the size actually written.
  png.resize(png_size);
  return GiveResult(std::move(png));
}

}  // extern "C"
