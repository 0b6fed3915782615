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

// 0 phone, 1 red-diamond, 2 member, 3 svip; nothing for another name.
std::optional<int> OverlayNumber(std::string_view name);

// The badge canvas 动画框1: seeded over the sample portrait.
class WebCanvas {
 public:
  WebCanvas();
  // Started with the canvas options (photos upright, as the page shows them).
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

// The picture box 图片框1: starts with the sample box picture.
class WebBox {
 public:
  WebBox();
  // 按钮8: why the bytes show no picture (kNone: they do).
  DecodeError Open(ByteView bytes);
  // The same, taking the picture upright and/or a square of it (BoxShape);
  // a square outside the picture shows no picture (SquareOutside).
  DecodeError OpenShaped(ByteView bytes, BoxShape shape);
  // The square asked for does not lie inside the picture.
  bool SquareOutside() const { return animation_.picture().square_outside(); }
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
  SteadyClock clock_;
  BoxAnimation animation_{clock_};
  std::vector<std::uint8_t> woken_image_;
};

}  // namespace tavrin::web
