#include "tool/gui/canvas_widget.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "tool/gui/image_scaling.h"

namespace tavrin {
namespace {

Rgb ToRgb(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

}  // namespace

Resampling ResamplingForDepth(int depth) {
  return depth > 16 ? Resampling::kAverage : Resampling::kNearest;
}

CanvasWidget::CanvasWidget(QWidget* parent)
    : QWidget(parent), canvas_(kSide, kSide, ToRgb(palette().color(QPalette::Button))) {
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel is painted from the model; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const QScreen* shown_on = screen();
  canvas_.SetResampling(ResamplingForDepth(shown_on != nullptr ? shown_on->depth() : 0));
  canvas_.SetRepaintHandler([this](Rect r) { update(QRect(r.left, r.top, r.width, r.height)); });
}

std::vector<std::uint8_t> CanvasWidget::CanvasImage() const {
  return canvas_.ComposeCanvas(canvas_.Bounds());
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  SetImageScaling(painter);
  if (!IsWholeFactor(devicePixelRatioF())) {
    // Blending reaches across the edges of a part; the whole canvas is
    // drawn and Qt's clip keeps the part that needs it, so no seam shows.
    const std::vector<std::uint8_t> bgr = CanvasImage();
    painter.drawImage(QPoint(0, 0),
                      QImage(bgr.data(), kSide, kSide, kSide * 3, QImage::Format_BGR888));
    return;
  }
  for (const QRect& area : event->region()) {
    const Rect r{area.x(), area.y(), area.width(), area.height()};
    const std::vector<std::uint8_t> bgr = canvas_.ComposeCanvas(r);
    if (bgr.empty()) continue;
    // ComposeCanvas cuts the area to the canvas.
    const int left = std::max(r.left, 0);
    const int top = std::max(r.top, 0);
    const int width = std::min(r.left + r.width, kSide) - left;
    const int height = std::min(r.top + r.height, kSide) - top;
    const QImage image(bgr.data(), width, height, width * 3, QImage::Format_BGR888);
    painter.drawImage(QPoint(left, top), image);
  }
}

void CanvasWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    canvas_.SetButtonFace(ToRgb(palette().color(QPalette::Button)));
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace tavrin
