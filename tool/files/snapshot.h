#pragma once
// A control's snapshot: what it shows, brought to the requested size and
// laid out as a snapshot file (picture/snapshot_bmp.h).

#include "tool/picture/picture.h"
#include "tool/picture/resample.h"

namespace tavrin {

// `shown` is what the control shows now, 3 channels. When its size differs
// from width x height the image is stretched with `resampling` first; an
// equal size is taken as it is. Empty bytes on any failure (sizes below 1,
// other channels, pixels not matching the view's size), so a failed
// snapshot never becomes a file.
Bytes SnapshotControl(ImageView shown, int width, int height, Resampling resampling);

}  // namespace tavrin
