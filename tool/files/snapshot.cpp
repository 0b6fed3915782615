/*
 * Turns what a control shows into snapshot file bytes, stretching the image only when the
 * requested size differs.
 */
#include "tool/files/snapshot.h"

#include <vector>

#include "common/checked_math.h"
#include "tool/picture/byte_reader.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {

Bytes SnapshotControl(ImageView shown, int width, int height, Resampling resampling) {
  if (shown.channels != 3 || shown.width <= 0 || shown.height <= 0 || width <= 0 || height <= 0) {
    return {};
  }
  // The checked product guards against overflow, and the pixels must be exactly width x height x 3
  // bytes, so a 4 x 2 view needs 24.
  const auto src_bytes =
      CheckedMul(static_cast<std::size_t>(shown.width), static_cast<std::size_t>(shown.height), 3);
  if (!src_bytes || *src_bytes != shown.pixels.size()) return {};
  if (shown.width == width && shown.height == height) return EncodeSnapshotBmp(shown);
  const std::vector<std::uint8_t> scaled = Stretch(shown, width, height, resampling);
  if (scaled.empty()) return {};
  return EncodeSnapshotBmp({scaled, width, height});
}

}  // namespace tavrin
