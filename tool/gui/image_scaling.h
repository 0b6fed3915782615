#pragma once
// How the 100 x 100 images reach a screen scaled by a factor (HiDPI). At a
// whole factor every pixel becomes an exact square of device pixels; at any
// other factor neighbouring pixels are blended, so that no column or row is
// drawn wider than the others. The images themselves, and so the
// snapshots, stay 100 x 100 whatever the factor.

class QPainter;

namespace tavrin {

bool IsWholeFactor(double device_pixel_ratio);

// Sets the painter's smoothing for the factor it paints at.
void SetImageScaling(QPainter& painter);

}  // namespace tavrin
