#pragma once
// A control's snapshot: what it shows, brought to the requested size and
// laid out as a snapshot file (picture/snapshot_bmp.h).

#include <cstdint>
#include <span>

#include "tool/picture/picture.h"
#include "tool/picture/resample.h"

namespace tavrin {

// `bgr` is what the control shows now: src_w x src_h pixels, rows from the
// top, blue, green, red. When that size differs from width x height the
// image is stretched with `resampling` first; an equal size is taken as it
// is. Empty bytes on any failure (sizes below 1, `bgr` not matching its
// size), so a failed snapshot never becomes a file.
Bytes SnapshotControl(int src_w, int src_h, std::span<const std::uint8_t> bgr, int width,
                      int height, Resampling resampling);

}  // namespace tavrin
