#pragma once
// One picture object as the canvas holds it, shared by the object model and
// the composition. Not for callers outside tool/canvas: they see ObjectInfo.

#include <cstdint>
#include <memory>
#include <optional>

#include "tool/canvas/cartoon_box.h"
#include "tool/canvas/geometry.h"
#include "tool/canvas/shared_pictures.h"

namespace tavrin {

struct CanvasObject {
  int id = 0;
  double left = 0;
  double top = 0;
  bool visible = true;
  int alpha = 0;  // 0 opaque ... 100 clear
  int layer = 0;
  std::optional<Colour> transparent_color;  // 24-bit, red lowest byte
  std::shared_ptr<const SharedPicture> picture;
};

// Where the object's whole picture lies on the canvas; empty without one.
inline Rect AreaOf(const CanvasObject& object) {
  if (!object.picture) return {};
  return {TruncatePosition(object.left), TruncatePosition(object.top),
          object.picture->picture.width, object.picture->picture.height};
}

// The colour of a stored blue, green, red pixel, as a colour key compares it.
inline Colour PixelColour(const std::uint8_t* bgr) {
  return Colour{bgr[2]} | (Colour{bgr[1]} << 8) | (Colour{bgr[0]} << 16);
}

}  // namespace tavrin
