/*
 * Implements the C calls only tests and the benchmark make. The info, badge and resize calls work
 * on their own short-lived canvas or box and keep nothing. The play and frame calls drive the
 * shared page box on a clock the caller supplies. All results go through the same shared buffer as
 * the shipped calls.
 */
#include "tool/web/web_api_testing.h"

#include <string>
#include <string_view>
#include <vector>

#include "tool/picture/decode_picture.h"
#include "tool/web/web_api_state.h"
#include "tool/web/web_core.h"

using tavrin::Bytes;
using tavrin::DecodeError;
using tavrin::web::GiveResult;
using tavrin::web::ViewOf;

extern "C" {

int dremlin_info(const std::uint8_t* bytes, std::size_t size) {
  const auto probed = tavrin::ProbePicture(ViewOf(bytes, size));
  // A picture whose header does not probe clears the result and returns its DecodeError as a
  // number.
  if (!probed) {
    tavrin::web::ClearResult();
    return static_cast<int>(probed.error());
  }
  const std::string text = std::string(tavrin::FormatName(probed->format)) + " " +
                           std::to_string(probed->width) + " x " + std::to_string(probed->height);
  return GiveResult(Bytes(text.begin(), text.end()));
}

int dremlin_badge(const std::uint8_t* bytes, std::size_t size, const char* names) {
  std::vector<int> overlays;
  const std::string_view list = names == nullptr ? std::string_view() : std::string_view(names);
  // The list is split at commas, and every piece, including an empty one from a trailing comma,
  // must match an overlay name. Otherwise -1 comes back before any picture is decoded.
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    // On the last piece comma is npos, and substr clips the length to the rest of the string.
    const auto overlay = tavrin::web::OverlayNumber(list.substr(start, comma - start));
    if (!overlay) return -1;
    overlays.push_back(*overlay);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  tavrin::web::WebCanvas one;
  // The decode error is ignored, so a picture that does not decode still yields the canvas
  // snapshot with 0.
  one.SetPic(ViewOf(bytes, size));
  for (int overlay : overlays) one.Badge(overlay);
  return GiveResult(one.Snapshot());
}

int dremlin_resize(const std::uint8_t* bytes, std::size_t size) {
  tavrin::web::WebBox one;
  const DecodeError why = one.Open(ViewOf(bytes, size));
  // The snapshot is the result even when the open fails; -1 comes only when no snapshot bytes were
  // made.
  if (GiveResult(one.Snapshot()) != 0) return -1;
  return static_cast<int>(why);
}

void dremlin_box_play_start(double now_ms) {
  // The caller's milliseconds are cut to whole integers.
  tavrin::web::PageBox().Start(static_cast<std::int64_t>(now_ms));
}

int dremlin_box_advance(double now_ms) {
  return tavrin::web::PageBox().Advance(static_cast<std::int64_t>(now_ms)) ? 1 : 0;
}

double dremlin_box_next_due_ms() { return static_cast<double>(tavrin::web::PageBox().NextDueMs()); }

int dremlin_box_frames(int count) {
  // A count below one is refused before the player is touched.
  if (count < 1) return -1;
  return GiveResult(tavrin::web::PageBox().Frames(count));
}

}  // extern "C"
