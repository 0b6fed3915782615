#include "tool/files/snapshot.h"

#include <vector>

#include "common/checked_math.h"
#include "tool/picture/byte_reader.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {

Bytes SnapshotControl(int src_w, int src_h, std::span<const std::uint8_t> bgr, int width,
                      int height, Resampling resampling) {
  if (src_w <= 0 || src_h <= 0 || width <= 0 || height <= 0) return {};
  const auto src_bytes =
      CheckedMul(static_cast<std::size_t>(src_w), static_cast<std::size_t>(src_h), 3);
  if (!src_bytes || *src_bytes != bgr.size()) return {};
  if (src_w == width && src_h == height) return EncodeSnapshotBmp(width, height, bgr);
  const std::vector<std::uint8_t> scaled =
      Stretch(bgr, src_w, src_h, 3, width, height, resampling);
  if (scaled.empty()) return {};
  return EncodeSnapshotBmp(width, height, scaled);
}

}  // namespace tavrin
