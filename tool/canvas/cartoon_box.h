#pragma once
// The badge canvas: a background raster under a stack of picture objects,
// composed into the image that the canvas widget paints and the save button
// records. No Qt: the widget registers a repaint handler and paints what
// ComposeCanvas returns.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tool/canvas/shared_pictures.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"

namespace tavrin {

// A rectangle of canvas pixels.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A stored colour: red in the lowest byte, then green, then blue.
// kButtonFace stands for the platform's button-face colour.
using Colour = std::uint32_t;
inline constexpr Colour kButtonFace = 0xFF000000u;

// The colour key given to SetObjectPicture: none, the colour of the decoded
// picture's top-left pixel, or a colour of its own.
enum class KeyKind { kNone, kTopLeft, kColour };
struct ColourKey {
  KeyKind kind = KeyKind::kNone;
  Colour colour = 0;
};

// What the canvas tells about one picture object.
struct ObjectInfo {
  int id = 0;
  double left = 0;
  double top = 0;
  bool visible = true;
  int alpha = 0;  // 0 opaque ... 100 clear
  int layer = 0;
  std::optional<Colour> transparent_color;  // red lowest byte
  bool has_picture = false;
  int width = 0;  // of the picture; 0 without one
  int height = 0;
};

struct CanvasObject;  // the canvas's own record of an object

class CartoonBox {
 public:
  // The drawing area is width x height (100 x 100 in the tool); the
  // button-face colour is what BackColor kButtonFace draws as.
  CartoonBox(int width, int height, Rgb button_face);
  ~CartoonBox();
  CartoonBox(const CartoonBox&) = delete;
  CartoonBox& operator=(const CartoonBox&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  // Settings. Each write rebuilds the background raster and repaints the
  // whole canvas.
  void SetBackColor(Colour colour);
  Colour BackColor() const { return back_color_; }
  void SetPic(ByteView bytes);   // any bytes, empty allowed; kept as given
  void AdoptPic(Bytes&& bytes);  // SetPic taking over bytes the caller no longer needs
  // SetPic for bytes that stay where they are (a mapped file): the canvas
  // reads them in place and holds `owner`, which keeps them valid, as long
  // as it may read them. pic() copies them only when it is first called.
  void SetPicInPlace(ByteView bytes, std::shared_ptr<const void> owner);
  const Bytes& pic() const;
  ByteView pic_bytes() const { return pic_bytes_; }  // pic() without a copy
  void SetPicDrawMode(int mode);  // 0 top-left, 1 stretched, 2 centred, 3 tiled; clamped
  int PicDrawMode() const { return pic_draw_mode_; }
  // How the stretched background scales: the display's colour depth decides
  // (averaging above 16 bits per pixel, else nearest). Default kAverage.
  void SetResampling(Resampling resampling);
  Resampling resampling() const { return resampling_; }
  // Whether photos show upright as their camera tag says (a JPEG's tag;
  // every other picture is upright as stored): the background picture, and
  // the pictures objects are given from then on. Default false: as stored,
  // as the windows show them.
  void SetPicUpright(bool upright);
  bool PicUpright() const { return pic_upright_; }
  // The platform's button-face colour, should it change after creation.
  void SetButtonFace(Rgb button_face);

  // Picture objects. CreateObject returns ids 1, 2, 3, ... and places the
  // object above every object of a lower or equal layer; it repaints nothing.
  int CreateObject(double left = 0, double top = 0, bool visible = true, int layer = 0);
  // Ids of 0 or less, or ids no object has, change nothing. Repaints the
  // areas of the old and of the new picture.
  void SetObjectPicture(int id, ByteView bytes, ColourKey key = {});
  // A picture decoded ahead of time (by DecodeObjectPicture, kept whole)
  // for `bytes`, which must stay valid as long as the canvas: objects given
  // these very bytes (the same memory, as the program's constant artwork
  // is) show it without reading or decoding them. Repaints nothing.
  void HoldPicture(ByteView bytes, ObjectPicture picture);
  // Whole-object transparency in percent, clamped to 0..100; repaints the area.
  void SetObjectAlpha(int id, int alpha);
  std::size_t ObjectCount() const;
  std::optional<ObjectInfo> Object(int id) const;
  std::vector<int> StackingOrder() const;  // ids, bottom to top

  // Decoded pictures that came from identical bytes are held once; this is
  // how many distinct ones the objects hold now, with those given by
  // HoldPicture.
  std::size_t DistinctPictureCount() const;

  // The canvas image within `r`, cut to the drawing area: rows from the top,
  // 3 bytes per pixel in the order blue, green, red (the order of the
  // snapshot file's pixels). Empty when nothing of `r` lies on the canvas.
  std::vector<std::uint8_t> ComposeCanvas(Rect r) const;

  // Called with each area that must be painted again (already cut to the
  // drawing area, never empty).
  void SetRepaintHandler(std::function<void(Rect)> handler);

 private:
  // The background raster is made when a composition first needs it: a
  // canvas whose background is hidden under an opaque object (the badge
  // procedures always put one there) never decodes its picture for it.
  void RebuildBackground();
  void EnsureBackground() const;
  void Repaint(Rect r) const;
  CanvasObject* Find(int id);
  const CanvasObject* Find(int id) const;

  int width_;
  int height_;
  Rgb button_face_;
  Colour back_color_ = kButtonFace;
  // Shared with the objects that show the same bytes (the badge procedures
  // copy the background picture onto the canvas), so a large photo is held
  // once.
  std::shared_ptr<const void> pic_owner_;  // keeps pic_bytes_ valid
  ByteView pic_bytes_;
  mutable std::shared_ptr<const Bytes> pic_;  // what pic() gives; made when first asked for
  int pic_draw_mode_ = 0;
  Resampling resampling_ = Resampling::kAverage;
  bool pic_upright_ = false;
  mutable std::vector<std::uint8_t> background_;  // width_ x height_, blue, green, red
  mutable bool background_stale_ = true;

  std::vector<CanvasObject> objects_;  // by id: objects_[id - 1]
  std::vector<int> stacking_;          // indices into objects_, bottom to top
  SharedPictures pictures_;
  std::function<void(Rect)> repaint_;
};

// Run once when the window has been created: the start object showing the
// current background picture, then the stretched layout.
void SeedCanvas(CartoonBox& canvas);

// A badge button: a copy of the current background picture, then the
// overlay, each as a new object on top.
void ApplyBadge(CartoonBox& canvas, ByteView overlay);

}  // namespace tavrin
