/*
 * Implements the picture box. SetPicture keeps the bytes and decodes quick pictures at once;
 * others go to a loader thread, whose result comes back to the window thread as a queued TakeLoad
 * and is dropped there unless it is still the newest load. Show hands the picture to the shared
 * BoxAnimation under picture_mutex_, redraws box_image_ and starts the player thread. The player
 * sleeps for the loop's wait, wakes the loop and queues each changed image back. StopPlaying joins
 * the player and bumps play_generation_, so images queued by a stopped run are dropped.
 */
#include "tool/gui/pic_box.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <utility>

#include "tool/gui/canvas_widget.h"
#include "tool/gui/image_scaling.h"

namespace tavrin {

// box_image_ holds kSide x kSide pixels at three bytes each, and Redraw fills it over the button
// colour before the first paint.
PicBox::PicBox(QWidget* parent) : QWidget(parent), box_image_(std::size_t{kSide} * kSide * 3) {
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::NoFocus);
  // Every pixel is painted from box_image_; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Redraw();
}

PicBox::~PicBox() {
  // The player reads animation_ and posts to this box, so it is joined before any member goes.
  StopPlaying();
  // A worker posts its result to the box; none may outlive it. Results
  // posted but not yet taken go with the box's pending events.
  WaitForLoaders();
}

void PicBox::SetPicture(ByteView bytes) { SetPicture(Bytes(bytes.begin(), bytes.end())); }

void PicBox::SetPicture(Bytes&& bytes) {
  // The player is joined before the picture changes, so it never wakes a loop whose picture is
  // being swapped.
  StopPlaying();
  loading_.reset();  // a load still running is dropped when it is done
  {
    const std::lock_guard<std::mutex> lock(picture_mutex_);
    animation_.SetPicture(BoxPicture());  // the old picture goes before the new one is decoded
  }
  // The loader captures this shared pointer, so its bytes stay alive even after a newer picture
  // replaces bytes_.
  bytes_ = std::make_shared<const Bytes>(std::move(bytes));
  // A quick picture never starts a thread and leaves loading_ null.
  if (QuickToDecode(*bytes_)) {
    Show(BoxPicture(bytes_));
    return;
  }
  // Loaders that have finished are joined as new ones start.
  std::erase_if(loaders_, [](Loader& loader) {
    // Loaders still running stay listed until a later SetPicture or the destructor joins them.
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
    // The call is queued to this box, so TakeLoad runs on the window thread and never on the
    // worker.
    QMetaObject::invokeMethod(
        this, [this, load] { TakeLoad(load); }, Qt::QueuedConnection);
    // This is set only after the post, so joining a finished loader waits only for the thread to
    // exit.
    load->finished = true;
  });
  loaders_.push_back({std::move(thread), std::move(load)});
}

void PicBox::FinishLoading() {
  if (!loading_) return;
  const std::shared_ptr<Load> load = loading_;
  {
    std::unique_lock<std::mutex> lock(load->mutex);
    // This blocks the window thread until the worker has stored its result; the TakeLoad it queued
    // later finds loading_ reset and does nothing.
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
  {
    const std::lock_guard<std::mutex> lock(picture_mutex_);
    animation_.SetPicture(std::move(picture));
  }
  Redraw();
  StartPlaying();
}

bool PicBox::Animated() const {
  const std::lock_guard<std::mutex> lock(picture_mutex_);
  return animation_.Animated();
}

std::size_t PicBox::AnimationImage() const {
  const std::lock_guard<std::mutex> lock(picture_mutex_);
  return animation_.current_image();
}

Resampling PicBox::BoxResampling() const {
  const QScreen* shown_on = screen();
  // Depth 0 is passed while the box is on no screen.
  return ResamplingForDepth(shown_on != nullptr ? shown_on->depth() : 0);
}

void PicBox::SetTimerEnabled(bool enabled) {
  timer_enabled_ = enabled;
  if (!enabled) {
    StopPlaying();
    return;
  }
  // A player that is still running keeps its place.
  if (Playing()) return;
  {
    const std::lock_guard<std::mutex> lock(picture_mutex_);
    animation_.Restart();
  }
  StartPlaying();
}

bool PicBox::StepAnimation() {
  {
    const std::lock_guard<std::mutex> lock(picture_mutex_);
    if (!animation_.Step()) return false;
  }
  Redraw();
  return true;
}

void PicBox::StartPlaying() {
  // With the timer off, a player already running, or a still picture, nothing starts.
  if (!timer_enabled_ || Playing() || !Animated()) return;
  StopPlaying();  // a worker whose animation a damaged image ended
  {
    const std::lock_guard<std::mutex> lock(play_mutex_);
    stop_playing_ = false;
  }
  // The generation is captured by value; StopPlaying bumps it after the join, so this run's late
  // images no longer match.
  player_thread_ = std::thread([this, generation = play_generation_] { Play(generation); });
}

void PicBox::StopPlaying() {
  // Also a worker that has already returned: a damaged image ended its
  // animation, and its thread still waits to be joined.
  if (!player_thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(play_mutex_);
    stop_playing_ = true;
  }
  play_wake_.notify_all();
  player_thread_.join();
  ++play_generation_;
}

void PicBox::Play(std::uint64_t generation) {
  std::vector<std::uint8_t> image(std::size_t{kSide} * kSide * 3);
  // play_mutex_ is held while testing stop_playing_ and waiting, so a stop set by StopPlaying
  // cannot slip in between.
  std::unique_lock<std::mutex> play_lock(play_mutex_);
  for (;;) {
    std::optional<std::int64_t> wait_ms;
    {
      const std::lock_guard<std::mutex> lock(picture_mutex_);
      wait_ms = animation_.WaitMs();
    }
    if (!wait_ms) return;  // a damaged image ended the animation
    // The predicate returns true only when a stop was asked; a timeout returns false, and then the
    // loop is woken.
    if (play_wake_.wait_for(play_lock, std::chrono::milliseconds(*wait_ms),
                            [this] { return stop_playing_; })) {
      return;
    }
    // The lock is released while the image is composed, so StopPlaying is not held up by
    // composing.
    play_lock.unlock();
    bool changed = false;
    {
      const std::lock_guard<std::mutex> lock(picture_mutex_);
      changed = animation_.Wake(image);
    }
    if (changed) {
      // The image is copied into the queued call, and the window thread only assigns it and
      // repaints.
      QMetaObject::invokeMethod(
          this,
          [this, generation, image] {
            if (generation != play_generation_) return;  // an older run's image
            box_image_ = image;
            update();
          },
          Qt::QueuedConnection);
    }
    play_lock.lock();
  }
}

void PicBox::Redraw() {
  const QColor face = palette().color(QPalette::Button);
  const Resampling resampling = BoxResampling();
  {
    const std::lock_guard<std::mutex> lock(picture_mutex_);
    animation_.SetLook(
        Rgb{static_cast<std::uint8_t>(face.red()), static_cast<std::uint8_t>(face.green()),
            static_cast<std::uint8_t>(face.blue())},
        resampling);
    // The image is composed in place under the lock, since the player may be waking the loop at
    // the same time.
    animation_.Compose(box_image_);
  }
  update();
}

void PicBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SetImageScaling(painter);
  // QImage wraps box_image_ without copying it; each row is kSide * 3 bytes in blue, green, red
  // order.
  const QImage image(box_image_.data(), kSide, kSide, kSide * 3, QImage::Format_BGR888);
  painter.drawImage(QPoint(0, 0), image);
}

void PicBox::hideEvent(QHideEvent* event) {
  // Stopping bumps the generation, so images still queued from the hidden run are dropped.
  StopPlaying();
  QWidget::hideEvent(event);
}

void PicBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (Playing()) return;
  {
    const std::lock_guard<std::mutex> lock(picture_mutex_);
    animation_.Restart();
  }
  StartPlaying();
}

void PicBox::changeEvent(QEvent* event) {
  // A new palette changes the button colour behind the picture, so the image is composed again.
  if (event->type() == QEvent::PaletteChange) Redraw();
  QWidget::changeEvent(event);
}

}  // namespace tavrin
