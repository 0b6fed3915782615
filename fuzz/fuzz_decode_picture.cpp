// Any bytes into DecodePicture: a picture or nothing, never a crash, a
// read out of bounds or an allocation past the limits. The bytes also go
// through the row-by-row decode the resize pane uses and the top-left decode
// of the canvas's objects, which must give what DecodePicture gives;
// CheckPicture and ProbePicture must tell what DecodePicture gives, and the
// picture box's header look-up must read within the bytes. A small JPEG
// shown upright in the box must be the stretch of its picture turned.
//
// The seeds in fuzz/corpus/decode_picture are small files of every kind,
// written with the fixture writers of tests/support.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tool/picture/box_image.h"
#include "tool/picture/decode_picture.h"
#include "tool/picture/limits.h"
#include "tool/picture/object_picture.h"
#include "tool/picture/orientation.h"
#include "tool/picture/resample.h"
#include "tool/picture/snapshot_bmp.h"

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
  if (picture && (!probed || probed->width != picture->width || probed->height != picture->height ||
                  probed->format != picture->format)) {
    std::abort();
  }
  (void)tavrin::QuickToDecode(bytes);
  // The narrower requests of the format table give what the whole decode
  // gives: the rows in order (icons over white) and the top-left part.
  struct Rows final : tavrin::RowSink {
    int width = 0;
    tavrin::Bytes bgr;
    void Begin(int w, int) override { width = w; }
    void Row(std::span<const std::uint8_t> row) override {
      if (row.size() != static_cast<std::size_t>(width) * 3) std::abort();
      bgr.insert(bgr.end(), row.begin(), row.end());
    }
  } rows;
  const auto size_by_rows = tavrin::DecodePictureRows(bytes, rows, tavrin::Rgb{255, 255, 255});
  if (size_by_rows.error() != picture.error()) std::abort();
  if (picture && rows.bgr != tavrin::FlattenMask(*picture, tavrin::Rgb{255, 255, 255}).bgr)
    std::abort();
  const auto top_left = tavrin::DecodePictureTopLeft(bytes, 100, 100);
  if (top_left.error() != picture.error()) std::abort();
  if (top_left) {
    CheckShape(top_left->picture);
    if (top_left->picture.width != std::min(100, picture->width)) std::abort();
  }
  // A JPEG shown upright in the box is the stretch of its picture turned,
  // whatever its tag says (the box turns only its 100 x 100 result).
  if (picture && picture->format == tavrin::PictureFormat::kJpeg &&
      static_cast<std::uint64_t>(picture->width) * static_cast<std::uint64_t>(picture->height) <=
          (1u << 16)) {
    const tavrin::Orientation orientation = tavrin::PictureOrientation(bytes);
    const tavrin::PixelRect up = tavrin::UprightRect(picture->width, picture->height, orientation);
    const tavrin::BoxPicture box(bytes, tavrin::BoxShape{.upright = true});
    if (box.BoxImage(tavrin::Rgb{1, 2, 3}, tavrin::Resampling::kAverage) !=
        tavrin::Stretch({tavrin::TurnImage(picture->view(), orientation), up.width, up.height, 3},
                        100, 100, tavrin::Resampling::kAverage)) {
      std::abort();
    }
    // So is the canvas's upright object: the top-left of the turned picture.
    const auto object = tavrin::DecodeUprightObjectPicture(bytes, 37, 100);
    if (!object || object->width != up.width || object->height != up.height) std::abort();
    const std::vector<std::uint8_t> turned = tavrin::TurnImage(picture->view(), orientation);
    for (int y = 0; y < object->kept_height; ++y) {
      for (int x = 0; x < object->kept_width; ++x) {
        const std::size_t from = (static_cast<std::size_t>(y) * static_cast<std::size_t>(up.width) +
                                  static_cast<std::size_t>(x)) *
                                 3;
        const std::size_t to =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(object->kept_width) +
             static_cast<std::size_t>(x)) *
            4;
        if (!std::equal(turned.begin() + static_cast<std::ptrdiff_t>(from),
                        turned.begin() + static_cast<std::ptrdiff_t>(from + 3),
                        object->first.bgrt.begin() + static_cast<std::ptrdiff_t>(to))) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
