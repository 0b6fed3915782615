/*
 * Turns on smooth image scaling only at fractional device ratios; a painter without a device
 * counts as ratio 1.
 */
#include "gui/image_scaling.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace tavrin {

bool IsWholeFactor(double device_pixel_ratio) {
  // The tolerance absorbs rounding: 2.0000001 counts as whole, 1.25 does not.
  return std::abs(device_pixel_ratio - std::round(device_pixel_ratio)) < 1e-6;
}

void SetImageScaling(QPainter& painter) {
  const QPaintDevice* device = painter.device();
  const double ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, !IsWholeFactor(ratio));
}

}  // namespace tavrin
