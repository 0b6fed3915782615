#pragma once
// The page's canvas and picture box over the core, started and drawn as the
// window and dremlin-cli start and draw them. Every call into the canvas
// and the box that the page needs is in this file pair.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "tool/canvas/badge_canvas.h"
#include "tool/canvas/cartoon_box.h"
#include "tool/picture/box_image.h"
#include "tool/picture/gif_player.h"
#include "tool/picture/picture.h"

namespace tavrin::web {

inline constexpr int kSide = 100;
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
  CartoonBox canvas_;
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
  int ShownWidth() const { return picture_.shown_width(); }
  int ShownHeight() const { return picture_.shown_height(); }
  // The upright picture averaged to fit a max_side square with its sides'
  // ratio kept (at least one pixel each way), for choosing a square on it:
  // rows from the top, red, green, blue, alpha; empty without a picture.
  Bytes Preview(int max_side, int& width, int& height) const;
  bool Animated() const;
  // The 30,054-byte snapshot of what the box shows now.
  Bytes Snapshot() const;

  void Start(std::int64_t now_ms);
  bool Advance(std::int64_t now_ms);
  std::int64_t NextDueMs() const;
  std::int64_t WorkAtMs(std::int64_t due_ms) const { return pace_.WorkAtMs(due_ms); }
  void Worked(std::int64_t start_ms, std::int64_t end_ms) { pace_.Worked(start_ms, end_ms); }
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
  BoxPicture picture_;
  HalfCore pace_;
};

}  // namespace tavrin::web
