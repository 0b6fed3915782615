#pragma once
// The page's canvas and picture box over the core, started and drawn as the
// window and dremlin-cli start and draw them. Every call into the canvas
// and the box that the page needs is in this file pair.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tool/canvas/badge_canvas.h"
#include "tool/canvas/cartoon_box.h"
#include "tool/picture/box_animation.h"
#include "tool/picture/box_image.h"
#include "tool/picture/picture.h"
#include "tool/picture/window_constants.h"

namespace tavrin::web {

inline constexpr int kSide = kControlSide;
// The side the page draws the photo to choose a square on within.
inline constexpr int kPreviewSide = 240;

// 0 phone, 1 red-diamond, 2 member, 3 svip; nothing for another name.
std::optional<int> OverlayNumber(std::string_view name);

// The badge canvas 动画框1: seeded over the sample portrait.
class WebCanvas {
 public:
  WebCanvas();
  // Started with the canvas options (the page's: photos upright).
  explicit WebCanvas(BadgeCanvasOptions options);
  // 按钮1: the canvas takes the bytes whatever they are; the answer is why
  // DecodePicture refuses them (kNone: it decodes them).
  DecodeError SetPic(ByteView bytes);
  // A badge button by its overlay's number; false for another number.
  bool Badge(int overlay);
  // The 30,054-byte snapshot of what the canvas shows.
  Bytes Snapshot() const;

 private:
  std::unique_ptr<CartoonBox> canvas_;
};

// The picture box 图片框1: starts with the sample box picture. The page
// shows every photo upright (a JPEG's camera tag), and either the whole
// picture stretched, as the window's box, or a square of it.
class WebBox {
 public:
  WebBox();
  // 按钮8: why the bytes show no picture (kNone: they do). The box keeps
  // showing the whole picture, or a square of the new one: the largest
  // centred.
  DecodeError Open(ByteView bytes);
  // The whole picture (none), or a square of the upright picture; false,
  // and the box as it was, for a square that is not inside it or when the
  // box shows no picture. A picture opened after a square shows its own
  // largest centred square.
  bool Show(std::optional<Square> square);
  // The square shown, if any.
  const std::optional<Square>& square() const { return shape_.square; }
  // The upright picture's size; 0 without a picture.
  int ShownWidth() const { return animation_.picture().shown_width(); }
  int ShownHeight() const { return animation_.picture().shown_height(); }
  // The upright picture averaged to fit a max_side square with its sides'
  // ratio kept (at least one pixel each way), for choosing a square on it:
  // rows from the top, red, green, blue, alpha; empty without a picture.
  Bytes Preview(int max_side, int& width, int& height) const;
  bool Animated() const;
  // The 30,054-byte snapshot of what the box shows now.
  Bytes Snapshot() const;

  // Playing, as the window's box plays: the box's animation loop on the
  // page's steady clock. How long until the loop wants waking (-1: nothing
  // plays), and the wake: true when the box shows another image.
  std::int64_t WaitMs() const;
  bool Wake();

  // The player on a clock the caller reads (for tests): Start when the
  // picture is first shown, Advance to the image due at now_ms.
  void Start(std::int64_t now_ms);
  bool Advance(std::int64_t now_ms);
  std::int64_t NextDueMs() const;
  // `count` images from the current one on, stepping through them: each
  // the box's pixels followed by its delay (4 bytes, little-endian).
  Bytes Frames(int count);

 private:
  std::shared_ptr<const Bytes> bytes_;
  BoxShape shape_{.upright = true};
  bool cropping_ = false;
  // The photo to choose on, made while a picture opened for a square is
  // decoded (kPreviewSide).
  Bytes preview_;
  int preview_width_ = 0;
  int preview_height_ = 0;
  SteadyClock clock_;
  BoxAnimation animation_{clock_};
  std::vector<std::uint8_t> woken_image_;
};

}  // namespace tavrin::web
