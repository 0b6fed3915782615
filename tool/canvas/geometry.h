#pragma once
// Rectangle arithmetic and drawn positions shared by the canvas's own files.
// Not for callers outside tool/canvas.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tool/canvas/cartoon_box.h"

namespace tavrin {

// The part of `a` that lies in `b`; empty when they do not meet. Computed in
// 64 bits, so rectangles near the ends of int never wrap.
inline Rect Intersect(Rect a, Rect b) {
  const std::int64_t left = std::max<std::int64_t>(a.left, b.left);
  const std::int64_t top = std::max<std::int64_t>(a.top, b.top);
  const std::int64_t right =
      std::min<std::int64_t>(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width);
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height);
  if (right <= left || bottom <= top || a.Empty() || b.Empty()) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

inline bool Contains(Rect outer, Rect inner) {
  return !inner.Empty() && inner.left >= outer.left && inner.top >= outer.top &&
         std::int64_t{inner.left} + inner.width <= std::int64_t{outer.left} + outer.width &&
         std::int64_t{inner.top} + inner.height <= std::int64_t{outer.top} + outer.height;
}

// Object positions are real numbers; drawing truncates them toward zero.
// Far-off positions are pinned where no picture can reach the canvas anyway.
inline int TruncatePosition(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kFar = 1 << 30;
  return static_cast<int>(std::trunc(std::clamp(v, -kFar, kFar)));
}

}  // namespace tavrin
