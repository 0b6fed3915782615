// Composition: the canvas image within a rectangle is the background raster
// with the visible objects blended over it, bottom to top.

#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "tool/canvas/canvas_object.h"
#include "tool/canvas/cartoon_box.h"
#include "tool/canvas/geometry.h"

namespace tavrin {
namespace {

// n / 255 to the nearest integer, halves away from zero (255 is odd, so an
// exact half never occurs and this is plain rounding on both sides of zero).
int RoundDiv255(int n) { return n >= 0 ? (n + 127) / 255 : -((127 - n) / 255); }

// The image being composed: `area` of the canvas, 3 bytes per pixel.
struct Composition {
  Rect area;
  std::vector<std::uint8_t> pixels;

  std::uint8_t* At(int x, int y) {
    return pixels.data() +
           (static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(area.width) +
            static_cast<std::size_t>(x - area.left)) *
               3;
  }
};

// An opaque object that covers the whole rectangle hides everything under it.
bool Covers(const CanvasObject& object, Rect r) {
  return object.visible && object.picture && object.picture->opaque && object.alpha == 0 &&
         !object.transparent_color && Contains(AreaOf(object), r);
}

// The stacking position of the topmost object that covers `r`, if any.
std::optional<std::size_t> FindTopmostCovering(const std::vector<CanvasObject>& objects,
                                               const std::vector<int>& stacking, Rect r) {
  for (std::size_t k = stacking.size(); k-- > 0;) {
    if (Covers(objects[static_cast<std::size_t>(stacking[k])], r)) return k;
  }
  return std::nullopt;
}

void CopyBackground(const std::vector<std::uint8_t>& background, int background_width,
                    Composition& out) {
  const Rect r = out.area;
  const auto row_bytes = static_cast<std::size_t>(r.width) * 3;
  const auto stride = static_cast<std::size_t>(background_width);
  for (int y = r.top; y < r.top + r.height; ++y) {
    const std::uint8_t* src =
        background.data() +
        (static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.left)) * 3;
    std::memcpy(out.At(r.left, y), src, row_bytes);
  }
}

// One object over what lies under it: key-coloured pixels leave it, and each
// other pixel's transparency byte adds to the object's own transparency.
void BlendObject(const CanvasObject& object, Composition& out) {
  if (!object.visible || !object.picture) return;
  const Rect whole = AreaOf(object);
  const Rect area = Intersect(whole, out.area);
  if (area.Empty()) return;

  // Whatever lies on the canvas is within the kept part of frame 1.
  const ObjectPicture& picture = object.picture->picture;
  const auto pw = static_cast<std::size_t>(picture.kept_width);
  const int alpha_t = (object.alpha * 255 + 50) / 100;
  const bool keyed = object.transparent_color.has_value();
  const Colour key = object.transparent_color.value_or(0);
  for (int y = area.top; y < area.top + area.height; ++y) {
    const std::uint8_t* s =
        picture.first.bgrt.data() + (static_cast<std::size_t>(y - whole.top) * pw +
                                     static_cast<std::size_t>(area.left - whole.left)) *
                                        4;
    std::uint8_t* d = out.At(area.left, y);
    for (int x = 0; x < area.width; ++x, s += 4, d += 3) {
      if (keyed && PixelColour(s) == key) continue;
      const int t = alpha_t + s[3];
      if (t <= 0) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      } else if (t < 255) {
        const int weight = 255 - t;
        for (int c = 0; c < 3; ++c) {
          d[c] = static_cast<std::uint8_t>(d[c] + RoundDiv255((s[c] - d[c]) * weight));
        }
      }
    }
  }
}

}  // namespace

// Find the topmost covering object, blend each visible object above it.
// Under a covering object nothing shows, so composition starts there: after
// n badges the stack holds 2n + 1 objects, and a repaint blends only the top
// few. Without one, the background raster is the bottom.
std::vector<std::uint8_t> CartoonBox::ComposeCanvas(Rect r) const {
  r = Intersect(r, Bounds());
  if (r.Empty()) return {};
  Composition out{r, std::vector<std::uint8_t>(static_cast<std::size_t>(r.width) *
                                               static_cast<std::size_t>(r.height) * 3)};
  const std::optional<std::size_t> covering = FindTopmostCovering(objects_, stacking_, r);
  if (!covering) {
    EnsureBackground();
    CopyBackground(background_, width_, out);
  }
  for (std::size_t k = covering.value_or(0); k < stacking_.size(); ++k) {
    BlendObject(objects_[static_cast<std::size_t>(stacking_[k])], out);
  }
  return std::move(out.pixels);
}

}  // namespace tavrin
