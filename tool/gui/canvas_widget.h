#pragma once
// 动画框1: the badge canvas on screen. It owns the canvas model and paints
// exactly what the model composes, so what the window shows and what the
// save button records are the same pixels.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "tool/canvas/badge_canvas.h"
#include "tool/canvas/cartoon_box.h"

namespace tavrin {

class CanvasWidget : public QWidget {
 public:
  static constexpr int kSide = kCanvasSide;

  // The model starts with the palette's button colour as its button face and
  // the resampling that the screen's colour depth calls for.
  explicit CanvasWidget(QWidget* parent = nullptr);

  CartoonBox& canvas() { return canvas_; }
  const CartoonBox& canvas() const { return canvas_; }

  // The whole canvas image as it is shown: 100 x 100, rows from the top,
  // blue, green, red.
  std::vector<std::uint8_t> CanvasImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  CartoonBox canvas_;
};

// Averaging above 16 bits per pixel, else the nearest pixel.
Resampling ResamplingForDepth(int depth);

}  // namespace tavrin
