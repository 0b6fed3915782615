// The object model: the canvas's settings, its picture objects and their
// stacking, and the two procedures the tool's buttons run. The background
// raster is drawn in background.cpp, composition is in compose.cpp, and
// decoded pictures are shared through shared_pictures.cpp.

#include "tool/canvas/cartoon_box.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "tool/canvas/background.h"
#include "tool/canvas/canvas_object.h"
#include "tool/canvas/geometry.h"
#include "tool/picture/limits.h"

namespace tavrin {
namespace {

// The layout the canvas is stored with: stretched.
constexpr int kStartDrawMode = 1;

// Packs Rgb into the stored layout, red lowest: r 0x12, g 0x34, b 0x56 gives 0x563412.
Colour ColourOf(Rgb rgb) { return Colour{rgb.r} | (Colour{rgb.g} << 8) | (Colour{rgb.b} << 16); }

}  // namespace

// Sides are clamped to 0..limits::kMaxSide, so a negative side gives an empty canvas that composes
// to nothing.
CartoonBox::CartoonBox(int width, int height, Rgb button_face)
    : width_(std::clamp(width, 0, static_cast<int>(limits::kMaxSide))),
      height_(std::clamp(height, 0, static_cast<int>(limits::kMaxSide))),
      button_face_(button_face),
      pic_draw_mode_(kStartDrawMode) {
  // Starting with empty adopted bytes gives pic_ and pic_owner_ values at once, so pic() and
  // pic_bytes() are usable before any SetPic.
  AdoptPic(Bytes());
}

CartoonBox::~CartoonBox() = default;

void CartoonBox::SetRepaintHandler(std::function<void(Rect)> handler) {
  repaint_ = std::move(handler);
}

void CartoonBox::Repaint(Rect r) const {
  const Rect area = Intersect(r, Bounds());
  // Nothing is called without a handler, or for areas that lie wholly off the canvas.
  if (repaint_ && !area.Empty()) repaint_(area);
}

// ---- settings ---------------------------------------------------------------

void CartoonBox::SetBackColor(Colour colour) {
  back_color_ = colour;
  RebuildBackground();
}

void CartoonBox::SetPic(ByteView bytes) { AdoptPic(Bytes(bytes.begin(), bytes.end())); }

void CartoonBox::AdoptPic(Bytes&& bytes) {
  pic_ = std::make_shared<const Bytes>(std::move(bytes));
  // pic_ is both what pic() returns and the owner, so adopted bytes are never copied again.
  pic_bytes_ = *pic_;
  pic_owner_ = pic_;
  RebuildBackground();
}

void CartoonBox::SetPicInPlace(ByteView bytes, std::shared_ptr<const void> owner) {
  // Dropped so that pic() makes a fresh copy of the in-place bytes the first time it is asked.
  pic_.reset();
  pic_bytes_ = bytes;
  pic_owner_ = std::move(owner);
  RebuildBackground();
}

const Bytes& CartoonBox::pic() const {
  // Made on a const canvas on first request, which is why pic_ is mutable.
  if (!pic_) pic_ = std::make_shared<const Bytes>(pic_bytes_.begin(), pic_bytes_.end());
  return *pic_;
}

void CartoonBox::SetPicDrawMode(int mode) {
  // Out-of-range modes pin to the nearest end: 7 becomes 3, and -1 becomes 0.
  pic_draw_mode_ = std::clamp(mode, 0, 3);
  RebuildBackground();
}

void CartoonBox::SetResampling(Resampling resampling) {
  resampling_ = resampling;
  RebuildBackground();
}

void CartoonBox::SetPicUpright(bool upright) {
  pic_upright_ = upright;
  RebuildBackground();
}

void CartoonBox::SetButtonFace(Rgb button_face) {
  button_face_ = button_face;
  RebuildBackground();
}

void CartoonBox::RebuildBackground() {
  // Only marks the raster stale. EnsureBackground draws it from the settings current at the next
  // composition that needs it, so several settings written in a row draw it once.
  background_stale_ = true;
  Repaint(Bounds());
}

void CartoonBox::EnsureBackground() const {
  if (!background_stale_) return;
  background_stale_ = false;
  background_ = DrawBackground(
      width_, height_,
      {back_color_, button_face_, pic_bytes_, pic_draw_mode_, resampling_, pic_upright_});
}

// ---- objects ----------------------------------------------------------------

std::size_t CartoonBox::ObjectCount() const { return objects_.size(); }

CanvasObject* CartoonBox::Find(int id) {
  // Ids are 1-based positions in objects_: id 3 is objects_[2]. Zero, negative and past-the-end
  // ids give null.
  if (id <= 0 || static_cast<std::size_t>(id) > objects_.size()) return nullptr;
  return &objects_[static_cast<std::size_t>(id) - 1];
}

const CanvasObject* CartoonBox::Find(int id) const {
  if (id <= 0 || static_cast<std::size_t>(id) > objects_.size()) return nullptr;
  return &objects_[static_cast<std::size_t>(id) - 1];
}

int CartoonBox::CreateObject(double left, double top, bool visible, int layer) {
  // Once another id would not fit in an int, it returns 0, which Find treats as no object.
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
  // With stacked layers [0, 0, 2], a new layer-0 object goes at position 2: above both 0s and
  // below the 2.
  const auto place = std::upper_bound(
      stacking_.begin(), stacking_.end(), layer,
      [this](int l, int i) { return l < objects_[static_cast<std::size_t>(i)].layer; });
  stacking_.insert(place, index);
  return index + 1;
}

void CartoonBox::SetObjectPicture(int id, ByteView bytes, ColourKey key) {
  CanvasObject* object = Find(id);
  if (object == nullptr) return;
  // Repaints the old picture's area before the picture is dropped, so a smaller or failed new
  // picture still clears it.
  Repaint(AreaOf(*object));
  object->picture.reset();
  object->transparent_color.reset();

  // Objects never move: columns and rows of the picture past the canvas's
  // right and bottom edges can never show, so they are not kept.
  const auto keep = [](int canvas_side, double position) {
    // Canvas width 100 and left 30.7 keep 70 columns. Left 150 gives -50, which is raised to 1.
    // Left -20 keeps 120.
    const std::int64_t beyond = std::int64_t{canvas_side} - TruncatePosition(position);
    return static_cast<int>(std::clamp<std::int64_t>(beyond, 1, std::int64_t{1} << 30));
  };
  // The background picture's own bytes are shared, not copied.
  object->picture = pictures_.Load(bytes, keep(width_, object->left), keep(height_, object->top),
                                   pic_bytes_, pic_owner_, pic_upright_);
  // A picture that fails to load leaves the object with neither a picture nor a key.
  if (!object->picture) return;
  switch (key.kind) {
    case KeyKind::kNone:
      break;
    case KeyKind::kTopLeft:
      // The first pixel of frame 1, read blue, green, red as composition compares pixels.
      object->transparent_color = PixelColour(object->picture->picture.first.bgrt.data());
      break;
    case KeyKind::kColour:
      object->transparent_color =
          key.colour == kButtonFace ? ColourOf(button_face_) : key.colour & 0xFFFFFFu;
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

void CartoonBox::HoldPicture(ByteView bytes, ObjectPicture picture) {
  pictures_.Hold(bytes, std::move(picture));
}

std::size_t CartoonBox::DistinctPictureCount() const { return pictures_.DistinctCount(); }

// ---- the tool's two procedures ------------------------------------------------

void SeedCanvas(CartoonBox& canvas) {
  const int start = canvas.CreateObject(0, 0);
  canvas.SetObjectPicture(start, canvas.pic_bytes());
  // Set after the object. It marks the background stale and repaints the whole canvas.
  canvas.SetPicDrawMode(1);
}

void ApplyBadge(CartoonBox& canvas, ByteView overlay) {
  const int copy = canvas.CreateObject(0, 0);
  // Both new objects are at layer 0, so each goes on top: the overlay lies above the copy of the
  // background picture.
  canvas.SetObjectPicture(copy, canvas.pic_bytes());
  const int mark = canvas.CreateObject(0, 0);
  canvas.SetObjectPicture(mark, overlay);
}

}  // namespace tavrin
