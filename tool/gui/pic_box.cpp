#include "gui/pic_box.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "gui/canvas_widget.h"
#include "gui/image_scaling.h"

namespace tavrin {

PicBox::PicBox(QWidget* parent)
    : QWidget(parent), shown_(std::size_t{kSide} * kSide * 3) {
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::NoFocus);
  // Every pixel is painted from shown_; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  timer_.setSingleShot(true);
  // Each image's delay is measured on clock_, so a timer that fires a little
  // late does not shift the images after it.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { ShowDueImages(); });
  clock_.start();
  Redraw();
}

PicBox::~PicBox() { timer_.stop(); }

void PicBox::SetPicture(ByteView bytes) { SetPicture(Bytes(bytes.begin(), bytes.end())); }

void PicBox::SetPicture(Bytes&& bytes) {
  timer_.stop();
  picture_ = BoxPicture();  // the old picture goes before the new one is decoded
  picture_ = BoxPicture(std::move(bytes));
  if (GifPlayer* player = picture_.player()) player->Start(clock_.elapsed());
  Redraw();
  ScheduleNextImage();
}

Resampling PicBox::BoxResampling() const {
  const QScreen* shown_on = screen();
  return ResamplingForDepth(shown_on != nullptr ? shown_on->depth() : 0);
}

void PicBox::SetTimerEnabled(bool enabled) {
  timer_enabled_ = enabled;
  if (!enabled) {
    timer_.stop();
    return;
  }
  if (GifPlayer* player = picture_.player()) player->Start(clock_.elapsed());
  ScheduleNextImage();
}

bool PicBox::StepAnimation() {
  GifPlayer* player = picture_.player();
  if (player == nullptr || !player->Step()) return false;
  player->Start(clock_.elapsed());
  Redraw();
  ScheduleNextImage();
  return true;
}

void PicBox::ScheduleNextImage() {
  const GifPlayer* player = picture_.player();
  if (!timer_enabled_ || player == nullptr || !player->Animated()) return;
  const std::int64_t wait = std::max<std::int64_t>(0, player->NextDueMs() - clock_.elapsed());
  timer_.start(static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
}

void PicBox::ShowDueImages() {
  GifPlayer* player = picture_.player();
  if (player == nullptr) return;
  if (player->Advance(clock_.elapsed())) Redraw();
  ScheduleNextImage();
}

void PicBox::Redraw() {
  const QColor face = palette().color(QPalette::Button);
  picture_.DrawBoxImage(static_cast<std::uint8_t>(face.red()),
                        static_cast<std::uint8_t>(face.green()),
                        static_cast<std::uint8_t>(face.blue()), BoxResampling(), shown_);
  update();
}

void PicBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SetImageScaling(painter);
  const QImage image(shown_.data(), kSide, kSide, kSide * 3, QImage::Format_BGR888);
  painter.drawImage(QPoint(0, 0), image);
}

void PicBox::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void PicBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (timer_.isActive()) return;
  if (GifPlayer* player = picture_.player()) player->Start(clock_.elapsed());
  ScheduleNextImage();
}

void PicBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) Redraw();
  QWidget::changeEvent(event);
}

}  // namespace tavrin
