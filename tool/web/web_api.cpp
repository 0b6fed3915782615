#include "tool/web/web_api.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/picture/decode_picture.h"
#include "tool/picture/snapshot_bmp.h"
#include "tool/web/web_core.h"

namespace {

using tavrin::Bytes;
using tavrin::ByteView;

Bytes result;

int Give(Bytes bytes) {
  result = std::move(bytes);
  return result.empty() ? -1 : 0;
}

ByteView View(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) return {};
  return {bytes, size};
}

int Code(tavrin::DecodeError error) { return static_cast<int>(error); }

std::optional<tavrin::web::WebCanvas> canvas;
std::optional<tavrin::web::WebBox> box;

tavrin::web::WebCanvas& Canvas() {
  if (!canvas) canvas.emplace();
  return *canvas;
}

tavrin::web::WebBox& Box() {
  if (!box) box.emplace();
  return *box;
}

}  // namespace

extern "C" {

std::uint8_t* dremlin_alloc(std::size_t size) {
  return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}
void dremlin_free(std::uint8_t* bytes) { std::free(bytes); }

const std::uint8_t* dremlin_result() { return result.data(); }
std::size_t dremlin_result_size() { return result.size(); }

int dremlin_info(const std::uint8_t* bytes, std::size_t size) {
  const auto probed = tavrin::ProbePicture(View(bytes, size));
  if (!probed) {
    result.clear();
    return Code(probed.error());
  }
  const std::string text = std::string(tavrin::FormatName(probed->format)) + " " +
                           std::to_string(probed->width) + " x " + std::to_string(probed->height);
  return Give(Bytes(text.begin(), text.end()));
}

int dremlin_badge(const std::uint8_t* bytes, std::size_t size, const char* names) {
  std::vector<int> overlays;
  const std::string_view list = names == nullptr ? std::string_view() : std::string_view(names);
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const auto overlay = tavrin::web::OverlayNumber(list.substr(start, comma - start));
    if (!overlay) return -1;
    overlays.push_back(*overlay);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  tavrin::web::WebCanvas one;
  one.SetPic(View(bytes, size));
  for (int overlay : overlays) one.Badge(overlay);
  return Give(one.Snapshot());
}

int dremlin_resize(const std::uint8_t* bytes, std::size_t size) {
  tavrin::web::WebBox one;
  const tavrin::DecodeError why = one.Open(View(bytes, size));
  if (Give(one.Snapshot()) != 0) return -1;
  return Code(why);
}

void dremlin_canvas_start() { canvas.emplace(); }

int dremlin_canvas_set_pic(const std::uint8_t* bytes, std::size_t size) {
  return Code(Canvas().SetPic(View(bytes, size)));
}

int dremlin_canvas_badge(int overlay) { return Canvas().Badge(overlay) ? 0 : -1; }

int dremlin_canvas_snapshot() { return Give(Canvas().Snapshot()); }

int dremlin_box_open(const std::uint8_t* bytes, std::size_t size) {
  return Code(Box().Open(View(bytes, size)));
}

void dremlin_box_start() { box.emplace(); }

int dremlin_box_animated() { return Box().Animated() ? 1 : 0; }

int dremlin_box_snapshot() { return Give(Box().Snapshot()); }

void dremlin_box_play_start(double now_ms) { Box().Start(static_cast<std::int64_t>(now_ms)); }

int dremlin_box_advance(double now_ms) { return Box().Advance(static_cast<std::int64_t>(now_ms)) ? 1 : 0; }

double dremlin_box_next_due_ms() { return static_cast<double>(Box().NextDueMs()); }

double dremlin_box_wait_ms() { return static_cast<double>(Box().WaitMs()); }

int dremlin_box_wake() { return Box().Wake() ? 1 : 0; }

int dremlin_box_frames(int count) {
  if (count < 1) return -1;
  return Give(Box().Frames(count));
}

int dremlin_png_of_snapshot(const std::uint8_t* bmp, std::size_t size) {
  const ByteView snapshot = View(bmp, size);
  const Bytes header = tavrin::SnapshotBmpHeader(tavrin::web::kSide, tavrin::web::kSide);
  const std::size_t row = tavrin::SnapshotBmpRowBytes(tavrin::web::kSide);
  if (snapshot.size() != header.size() + row * tavrin::web::kSide ||
      !std::equal(header.begin(), header.end(), snapshot.begin())) {
    result.clear();
    return -1;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = tavrin::web::kSide;
  image.height = tavrin::web::kSide;
  image.format = PNG_FORMAT_BGR;
  // Components per row, negative: the snapshot's rows run from the bottom up.
  const auto stride = -static_cast<png_int_32>(row);
  const std::uint8_t* pixels = snapshot.data() + header.size();
  png_alloc_size_t png_size = 0;
  if (png_image_write_to_memory(&image, nullptr, &png_size, 0, pixels, stride, nullptr) == 0) {
    png_image_free(&image);
    result.clear();
    return -1;
  }
  Bytes png(png_size);
  if (png_image_write_to_memory(&image, png.data(), &png_size, 0, pixels, stride, nullptr) == 0) {
    png_image_free(&image);
    result.clear();
    return -1;
  }
  png.resize(png_size);
  return Give(std::move(png));
}

}  // extern "C"
