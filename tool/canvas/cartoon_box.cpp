#include "tool/canvas/cartoon_box.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "tool/picture/decode_picture.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/limits.h"
#include "tool/picture/snapshot_bmp.h"

namespace tavrin {

// A decoded picture shared by every object whose bytes were identical. The
// bytes stay with it so that a hash hit can be confirmed.
struct CartoonBox::SharedPicture {
  std::shared_ptr<const Bytes> bytes;
  ObjectPicture picture;
  bool opaque = false;  // no pixel of frame 1 has a transparency byte above 0
};

struct CartoonBox::CanvasObject {
  int id = 0;
  double left = 0;
  double top = 0;
  bool visible = true;
  int alpha = 0;
  int layer = 0;
  std::optional<Colour> transparent_color;  // 24-bit, red lowest byte
  std::shared_ptr<const SharedPicture> picture;
};

namespace {

// The layout the canvas is stored with: stretched.
constexpr int kStartDrawMode = 1;

Rect Intersect(Rect a, Rect b) {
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

bool Contains(Rect outer, Rect inner) {
  return !inner.Empty() && inner.left >= outer.left && inner.top >= outer.top &&
         std::int64_t{inner.left} + inner.width <= std::int64_t{outer.left} + outer.width &&
         std::int64_t{inner.top} + inner.height <= std::int64_t{outer.top} + outer.height;
}

// Object positions are real numbers; drawing truncates them toward zero.
// Far-off positions are pinned where no picture can reach the canvas anyway.
int TruncatePosition(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kFar = 1 << 30;
  return static_cast<int>(std::trunc(std::clamp(v, -kFar, kFar)));
}

// n / 255 to the nearest integer, halves away from zero (255 is odd, so an
// exact half never occurs and this is plain rounding on both sides of zero).
int RoundDiv255(int n) { return n >= 0 ? (n + 127) / 255 : -((127 - n) / 255); }

Colour PixelColour(const std::uint8_t* bgr) {
  return Colour{bgr[2]} | (Colour{bgr[1]} << 8) | (Colour{bgr[0]} << 16);
}

std::uint64_t HashBytes(ByteView bytes) {
  // Word-at-a-time multiply-rotate; hits are confirmed by comparing bytes.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h = (h << 29) | (h >> 35);
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h ^ (h >> 32);
}

}  // namespace

CartoonBox::CartoonBox(int width, int height, Rgb button_face)
    : width_(std::clamp(width, 0, static_cast<int>(limits::kMaxSide))),
      height_(std::clamp(height, 0, static_cast<int>(limits::kMaxSide))),
      button_face_(button_face),
      pic_draw_mode_(kStartDrawMode) {
  RebuildBackground();
}

CartoonBox::~CartoonBox() = default;

void CartoonBox::SetRepaintHandler(std::function<void(Rect)> handler) {
  repaint_ = std::move(handler);
}

void CartoonBox::Repaint(Rect r) const {
  const Rect area = Intersect(r, Bounds());
  if (repaint_ && !area.Empty()) repaint_(area);
}

// ---- settings ---------------------------------------------------------------

void CartoonBox::SetBackColor(Colour colour) {
  back_color_ = colour;
  RebuildBackground();
}

void CartoonBox::SetPic(ByteView bytes) {
  pic_ = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
  RebuildBackground();
}

void CartoonBox::AdoptPic(Bytes&& bytes) {
  pic_ = std::make_shared<const Bytes>(std::move(bytes));
  RebuildBackground();
}

void CartoonBox::SetPicDrawMode(int mode) {
  pic_draw_mode_ = std::clamp(mode, 0, 3);
  RebuildBackground();
}

void CartoonBox::SetResampling(Resampling resampling) {
  resampling_ = resampling;
  RebuildBackground();
}

void CartoonBox::SetButtonFace(Rgb button_face) {
  button_face_ = button_face;
  RebuildBackground();
}

void CartoonBox::RebuildBackground() {
  background_stale_ = true;
  Repaint(Bounds());
}

void CartoonBox::EnsureBackground() const {
  if (!background_stale_) return;
  background_stale_ = false;
  const auto w = static_cast<std::size_t>(width_);
  const auto h = static_cast<std::size_t>(height_);
  background_.assign(w * h * 3, 0);

  Rgb fill = button_face_;
  if (back_color_ != kButtonFace) {
    fill = {static_cast<std::uint8_t>(back_color_), static_cast<std::uint8_t>(back_color_ >> 8),
            static_cast<std::uint8_t>(back_color_ >> 16)};
  }
  for (std::size_t i = 0; i < w * h; ++i) {
    background_[i * 3] = fill.b;
    background_[i * 3 + 1] = fill.g;
    background_[i * 3 + 2] = fill.r;
  }

  // The background picture is read by DecodePicture alone: PNG and anything
  // else it refuses leave the plain colour. A JPEG stretched with averaging
  // is decoded only as large as the canvas needs, through libjpeg's DCT
  // scaling (whose output pixels are block means), as the picture box does.
  const Bytes& pic = *pic_;
  const bool scaled_jpeg = pic_draw_mode_ == 1 && resampling_ == Resampling::kAverage &&
                           pic.size() >= 6 && SniffJpeg(pic);
  Decoded<Picture> decoded = pic.empty() ? Decoded<Picture>(DecodeError::kTooShort)
                             : scaled_jpeg ? DecodeJpegScaled(pic, width_, height_)
                                           : DecodePicture(pic);
  const bool usable = decoded && decoded->width > 0 && decoded->height > 0 &&
                      decoded->bgr.size() == static_cast<std::size_t>(decoded->width) *
                                                 static_cast<std::size_t>(decoded->height) * 3;
  if (usable && w > 0 && h > 0) {
    // Icons and cursors are drawn onto white.
    Picture& picture = *decoded;
    FlattenMaskInPlace(picture, Rgb{255, 255, 255});
    const int pw = picture.width;
    const int ph = picture.height;
    if (pic_draw_mode_ == 1) {
      background_ = Stretch(picture.view(), width_, height_, resampling_);
    } else {
      // Copies of the unscaled picture with their top-left corners at
      // (x0 + i*pw, y0 + j*ph), cut to the drawing area: one copy for
      // top-left and centred, as many as fit for tiled.
      const bool tiled = pic_draw_mode_ == 3;
      const int x0 = pic_draw_mode_ == 2 ? (width_ - pw) / 2 : 0;
      const int y0 = pic_draw_mode_ == 2 ? (height_ - ph) / 2 : 0;
      for (int ty = y0; ty < height_; ty += ph) {
        for (int tx = x0; tx < width_; tx += pw) {
          const Rect copy = Intersect({tx, ty, pw, ph}, Bounds());
          for (int y = copy.top; y < copy.top + copy.height; ++y) {
            const std::uint8_t* src =
                picture.bgr.data() +
                (static_cast<std::size_t>(y - ty) * static_cast<std::size_t>(pw) +
                 static_cast<std::size_t>(copy.left - tx)) * 3;
            std::uint8_t* dst =
                background_.data() +
                (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(copy.left)) * 3;
            std::memcpy(dst, src, static_cast<std::size_t>(copy.width) * 3);
          }
          if (!tiled) break;
        }
        if (!tiled) break;
      }
    }
  }
}

// ---- objects ----------------------------------------------------------------

std::size_t CartoonBox::ObjectCount() const { return objects_.size(); }

CartoonBox::CanvasObject* CartoonBox::Find(int id) {
  if (id <= 0 || static_cast<std::size_t>(id) > objects_.size()) return nullptr;
  return &objects_[static_cast<std::size_t>(id) - 1];
}

const CartoonBox::CanvasObject* CartoonBox::Find(int id) const {
  if (id <= 0 || static_cast<std::size_t>(id) > objects_.size()) return nullptr;
  return &objects_[static_cast<std::size_t>(id) - 1];
}

int CartoonBox::CreateObject(double left, double top, bool visible, int layer) {
  if (objects_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  CanvasObject object;
  object.id = static_cast<int>(objects_.size()) + 1;
  object.left = left;
  object.top = top;
  object.visible = visible;
  object.layer = layer;
  objects_.push_back(std::move(object));

  // The stack is ordered by layer; the new object goes above every object of
  // a lower or equal layer, which for equal layers is the top.
  const int index = static_cast<int>(objects_.size()) - 1;
  const auto place = std::upper_bound(
      stacking_.begin(), stacking_.end(), layer,
      [this](int l, int i) { return l < objects_[static_cast<std::size_t>(i)].layer; });
  stacking_.insert(place, index);
  return index + 1;
}

Rect CartoonBox::AreaOf(const CanvasObject& object) const {
  if (!object.picture) return {};
  return {TruncatePosition(object.left), TruncatePosition(object.top),
          object.picture->picture.width, object.picture->picture.height};
}

std::shared_ptr<const CartoonBox::SharedPicture> CartoonBox::LoadPicture(ByteView bytes,
                                                                          int keep_width,
                                                                          int keep_height) {
  if (bytes.empty()) return nullptr;
  // A held picture serves when it keeps at least what is asked for.
  auto keeps_enough = [&](const ObjectPicture& p) {
    return p.kept_width >= std::min(keep_width, p.width) &&
           p.kept_height >= std::min(keep_height, p.height);
  };
  const std::uint64_t hash = HashBytes(bytes);
  auto [begin, end] = picture_cache_.equal_range(hash);
  for (auto it = begin; it != end; ++it) {
    if (auto shared = it->second.lock();
        shared && keeps_enough(shared->picture) &&
        std::equal(bytes.begin(), bytes.end(), shared->bytes->begin(), shared->bytes->end())) {
      return shared;
    }
  }

  Decoded<ObjectPicture> decoded = DecodeObjectPicture(bytes, keep_width, keep_height);
  if (!decoded) return nullptr;
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(decoded->kept_width, 0)) *
      static_cast<std::size_t>(std::max(decoded->kept_height, 0));
  if (pixels == 0 || decoded->width <= 0 || decoded->height <= 0 ||
      decoded->first.bgrt.size() != pixels * 4) {
    return nullptr;
  }

  auto shared = std::make_shared<SharedPicture>();
  // The background picture's own bytes are shared, not copied.
  shared->bytes = bytes.data() == pic_->data() && bytes.size() == pic_->size()
                      ? pic_
                      : std::make_shared<const Bytes>(bytes.begin(), bytes.end());
  shared->picture = std::move(*decoded);
  const auto& bgrt = shared->picture.first.bgrt;
  shared->opaque = true;
  for (std::size_t i = 3; i < bgrt.size(); i += 4) {
    if (bgrt[i] != 0) {
      shared->opaque = false;
      break;
    }
  }

  // Entries of pictures no object holds any more are dropped each time the
  // cache has doubled, which keeps the sweep's cost constant per insert.
  if (picture_cache_.size() >= sweep_at_) {
    std::erase_if(picture_cache_, [](const auto& entry) { return entry.second.expired(); });
    sweep_at_ = std::max<std::size_t>(16, picture_cache_.size() * 2);
  }
  picture_cache_.emplace(hash, shared);
  return shared;
}

void CartoonBox::SetObjectPicture(int id, ByteView bytes, ColourKey key) {
  CanvasObject* object = Find(id);
  if (object == nullptr) return;
  Repaint(AreaOf(*object));
  object->picture.reset();
  object->transparent_color.reset();

  // Objects never move: columns and rows of the picture past the canvas's
  // right and bottom edges can never show, so they are not kept.
  const auto keep = [](int canvas_side, double position) {
    const std::int64_t beyond = std::int64_t{canvas_side} - TruncatePosition(position);
    return static_cast<int>(std::clamp<std::int64_t>(beyond, 1, std::int64_t{1} << 30));
  };
  object->picture = LoadPicture(bytes, keep(width_, object->left), keep(height_, object->top));
  if (!object->picture) return;
  switch (key.kind) {
    case KeyKind::kNone:
      break;
    case KeyKind::kTopLeft:
      object->transparent_color = PixelColour(object->picture->picture.first.bgrt.data());
      break;
    case KeyKind::kColour:
      object->transparent_color =
          key.colour == kButtonFace
              ? Colour{button_face_.r} | (Colour{button_face_.g} << 8) | (Colour{button_face_.b} << 16)
              : key.colour & 0xFFFFFFu;
      break;
  }
  Repaint(AreaOf(*object));
}

void CartoonBox::SetObjectAlpha(int id, int alpha) {
  CanvasObject* object = Find(id);
  if (object == nullptr) return;
  object->alpha = std::clamp(alpha, 0, 100);
  Repaint(AreaOf(*object));
}

std::optional<ObjectInfo> CartoonBox::Object(int id) const {
  const CanvasObject* object = Find(id);
  if (object == nullptr) return std::nullopt;
  ObjectInfo info;
  info.id = object->id;
  info.left = object->left;
  info.top = object->top;
  info.visible = object->visible;
  info.alpha = object->alpha;
  info.layer = object->layer;
  info.transparent_color = object->transparent_color;
  if (object->picture) {
    info.has_picture = true;
    info.width = object->picture->picture.width;
    info.height = object->picture->picture.height;
  }
  return info;
}

std::vector<int> CartoonBox::StackingOrder() const {
  std::vector<int> ids;
  ids.reserve(stacking_.size());
  for (int index : stacking_) ids.push_back(index + 1);
  return ids;
}

std::size_t CartoonBox::DistinctPictureCount() const {
  return static_cast<std::size_t>(std::count_if(
      picture_cache_.begin(), picture_cache_.end(),
      [](const auto& entry) { return !entry.second.expired(); }));
}

// ---- composition ------------------------------------------------------------

std::vector<std::uint8_t> CartoonBox::ComposeCanvas(Rect r) const {
  r = Intersect(r, Bounds());
  if (r.Empty()) return {};
  const auto rw = static_cast<std::size_t>(r.width);
  std::vector<std::uint8_t> out(rw * static_cast<std::size_t>(r.height) * 3);

  // An opaque object that covers the whole rectangle hides everything under
  // it, so composition starts there. After n badges the stack holds 2n + 1
  // objects, and this keeps a repaint from blending all of them.
  auto covers = [&](const CanvasObject& object) {
    return object.visible && object.picture && object.picture->opaque && object.alpha == 0 &&
           !object.transparent_color && Contains(AreaOf(object), r);
  };
  std::size_t start = 0;
  bool covered = false;
  for (std::size_t k = stacking_.size(); k-- > 0;) {
    if (covers(objects_[static_cast<std::size_t>(stacking_[k])])) {
      start = k;
      covered = true;
      break;
    }
  }
  if (!covered) {
    EnsureBackground();
    for (int y = 0; y < r.height; ++y) {
      const std::uint8_t* src =
          background_.data() + (static_cast<std::size_t>(r.top + y) * static_cast<std::size_t>(width_) +
                                static_cast<std::size_t>(r.left)) * 3;
      std::memcpy(out.data() + static_cast<std::size_t>(y) * rw * 3, src, rw * 3);
    }
  }

  for (std::size_t k = start; k < stacking_.size(); ++k) {
    const CanvasObject& object = objects_[static_cast<std::size_t>(stacking_[k])];
    if (!object.visible || !object.picture) continue;
    const Rect whole = AreaOf(object);
    const Rect area = Intersect(whole, r);
    if (area.Empty()) continue;

    // Whatever lies on the canvas is within the kept part of frame 1.
    const ObjectPicture& picture = object.picture->picture;
    const auto pw = static_cast<std::size_t>(picture.kept_width);
    const int alpha_t = (object.alpha * 255 + 50) / 100;
    const bool keyed = object.transparent_color.has_value();
    const Colour key = object.transparent_color.value_or(0);
    for (int y = area.top; y < area.top + area.height; ++y) {
      const std::uint8_t* s =
          picture.first.bgrt.data() + (static_cast<std::size_t>(y - whole.top) * pw +
                                       static_cast<std::size_t>(area.left - whole.left)) * 4;
      std::uint8_t* d = out.data() + (static_cast<std::size_t>(y - r.top) * rw +
                                      static_cast<std::size_t>(area.left - r.left)) * 3;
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
  return out;
}

// ---- the tool's two procedures ------------------------------------------------

void SeedCanvas(CartoonBox& canvas) {
  const int start = canvas.CreateObject(0, 0);
  canvas.SetObjectPicture(start, canvas.Pic());
  canvas.SetPicDrawMode(1);
}

void ApplyBadge(CartoonBox& canvas, ByteView overlay) {
  const int copy = canvas.CreateObject(0, 0);
  canvas.SetObjectPicture(copy, canvas.Pic());
  const int mark = canvas.CreateObject(0, 0);
  canvas.SetObjectPicture(mark, overlay);
}

}  // namespace tavrin
