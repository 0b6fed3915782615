#pragma once
// 图片框1: the resize pane's picture box. It keeps its own copy of the
// picture bytes set on it and shows the whole picture stretched to 100 x 100
// over the palette's button colour; an animated GIF plays on a timer of the
// window's thread. What it paints is exactly BoxImage(), which the save
// button records.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "picture/box_image.h"
#include "picture/picture.h"
#include "picture/resample.h"

namespace tavrin {

class PicBox : public QWidget {
 public:
  static constexpr int kSide = kBoxSide;

  explicit PicBox(QWidget* parent = nullptr);
  ~PicBox() override;
  PicBox(const PicBox&) = delete;
  PicBox& operator=(const PicBox&) = delete;

  // Stops a playing animation, then keeps a copy of `bytes`, decodes it and
  // repaints. Empty or undecodable bytes leave only the background colour.
  void SetPicture(ByteView bytes);
  // The same, taking over bytes the caller no longer needs (a file just read).
  void SetPicture(Bytes&& bytes);
  // Exactly the bytes last set, whether they decoded or not.
  const Bytes& Picture() const { return picture_.bytes(); }
  // The 100 x 100 image shown at this moment: rows from the top, blue,
  // green, red.
  const std::vector<std::uint8_t>& BoxImage() const { return shown_; }
  // The resampling that the screen's colour depth calls for.
  Resampling BoxResampling() const;

  // A GIF of several images is set (whether or not its timer runs).
  bool Animated() const { return picture_.kind() == BoxPicture::Kind::kAnimation; }
  // The timer is waiting for the next image.
  bool Playing() const { return timer_.isActive(); }

  // For tests that drive the animation themselves: with the timer off the
  // box changes only through StepAnimation, which draws the next image at
  // once (false when there is no animation).
  void SetTimerEnabled(bool enabled);
  bool StepAnimation();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Closing or minimising the window stops the animation; showing it again
  // goes on from the image it stopped at.
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Redraw();
  void ScheduleNextImage();
  void ShowDueImages();

  BoxPicture picture_;
  std::vector<std::uint8_t> shown_;  // always kSide x kSide pixels, redrawn in place
  QTimer timer_;
  QElapsedTimer clock_;
  bool timer_enabled_ = true;
};

}  // namespace tavrin
