#include "gui/pic_box.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "gui/canvas_widget.h"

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

PicBox::~PicBox() {
  timer_.stop();
  // A worker posts its result to the box; none may outlive it. Results
  // posted but not yet taken go with the box's pending events.
  WaitForLoaders();
}

void PicBox::SetPicture(ByteView bytes) { SetPicture(Bytes(bytes.begin(), bytes.end())); }

void PicBox::SetPicture(Bytes&& bytes) {
  timer_.stop();
  loading_.reset();  // a load still running is dropped when it is done
  picture_ = BoxPicture();  // the old picture goes before the new one is decoded
  bytes_ = std::make_shared<const Bytes>(std::move(bytes));
  if (QuickToDecode(*bytes_)) {
    Show(BoxPicture(bytes_));
    return;
  }
  // Loaders that have finished are joined as new ones start.
  std::erase_if(loaders_, [](Loader& loader) {
    if (!loader.load->finished) return false;
    loader.thread.join();
    return true;
  });
  auto load = std::make_shared<Load>();
  loading_ = load;
  std::thread thread([this, load, bytes = bytes_] {
    BoxPicture picture(bytes);
    {
      const std::lock_guard<std::mutex> lock(load->mutex);
      load->result.emplace(std::move(picture));
    }
    load->ready.notify_all();
    QMetaObject::invokeMethod(this, [this, load] { TakeLoad(load); }, Qt::QueuedConnection);
    load->finished = true;
  });
  loaders_.push_back({std::move(thread), std::move(load)});
}

void PicBox::FinishLoading() {
  if (!loading_) return;
  const std::shared_ptr<Load> load = loading_;
  {
    std::unique_lock<std::mutex> lock(load->mutex);
    load->ready.wait(lock, [&] { return load->result.has_value(); });
  }
  TakeLoad(load);
}

void PicBox::WaitForLoaders() {
  for (Loader& loader : loaders_) loader.thread.join();
  loaders_.clear();
}

void PicBox::TakeLoad(const std::shared_ptr<Load>& load) {
  if (load != loading_) return;  // replaced by a newer picture, or already shown
  loading_.reset();
  std::optional<BoxPicture> result;
  {
    const std::lock_guard<std::mutex> lock(load->mutex);
    result = std::move(load->result);
  }
  if (result) Show(std::move(*result));
}

void PicBox::Show(BoxPicture&& picture) {
  picture_ = std::move(picture);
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
  // After an image that took t ms to compose and draw, the thread rests at
  // least t ms: playing never takes more than half a core. An image that
  // then comes too late is shown for its full time from then on (see
  // GifPlayer::Advance), so the animation slows down instead of queueing
  // work the window would wait behind.
  const std::int64_t wait =
      std::max({std::int64_t{0}, player->NextDueMs() - std::int64_t{clock_.elapsed()}, last_image_work_ms_});
  timer_.start(static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
}

void PicBox::ShowDueImages() {
  GifPlayer* player = picture_.player();
  if (player == nullptr) return;
  const std::int64_t started = clock_.elapsed();
  if (player->Advance(started)) Redraw();
  last_image_work_ms_ = std::int64_t{clock_.elapsed()} - started;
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
