// Any bytes into DecodePicture: a picture or nothing, never a crash, a
// read out of bounds or an allocation past the limits. JPEG bytes also go
// through the scaled decoder the resize pane uses and the top-left decoder
// of the canvas's objects; CheckPicture must tell what DecodePicture gives,
// and the picture box's header look-up must read within the bytes.
//
// The seeds in fuzz/corpus/decode_picture are small files of every kind,
// written with the fixture writers of tests/support.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tool/picture/box_image.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/limits.h"

namespace {

void CheckShape(const tavrin::Decoded<tavrin::Picture>& picture) {
  if (!picture) return;
  const auto w = static_cast<std::uint64_t>(picture->width);
  const auto h = static_cast<std::uint64_t>(picture->height);
  if (!tavrin::limits::SizeWithinLimits(w, h) || picture->bgr.size() != w * h * 3 ||
      (picture->HasMask() && picture->mask.size() != w * h)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrin::ByteView bytes(data, size);
  const auto picture = tavrin::DecodePicture(bytes);
  CheckShape(picture);
  const auto size_only = tavrin::CheckPicture(bytes);
  if (size_only.error() != picture.error()) std::abort();
  if (picture && (size_only->width != picture->width || size_only->height != picture->height ||
                  size_only->format != picture->format)) {
    std::abort();
  }
  // What decodes, decodes at the size its header told.
  const auto probed = tavrin::ProbePicture(bytes);
  if (picture && (!probed || probed->width != picture->width ||
                  probed->height != picture->height || probed->format != picture->format)) {
    std::abort();
  }
  (void)tavrin::QuickToDecode(bytes);
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    // Rows handed over one by one are the picture's, and so is the outcome.
    struct Rows final : tavrin::RowSink {
      int width = 0;
      tavrin::Bytes bgr;
      void Begin(int w, int) override { width = w; }
      void Row(std::span<const std::uint8_t> row) override {
        if (row.size() != static_cast<std::size_t>(width) * 3) std::abort();
        bgr.insert(bgr.end(), row.begin(), row.end());
      }
    } rows;
    const auto size_by_rows = tavrin::DecodeJpegRows(bytes, rows);
    if (size_by_rows.error() != picture.error()) std::abort();
    if (picture && rows.bgr != picture->bgr) std::abort();
    const auto top_left = tavrin::DecodeJpegTopLeft(bytes, 100, 100);
    if (top_left.has_value() != picture.has_value()) std::abort();
    if (top_left) {
      CheckShape(top_left->picture);
      if (top_left->picture.width != std::min(100, picture->width)) std::abort();
    }
  }
  return 0;
}
