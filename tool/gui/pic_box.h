#pragma once
// 图片框1: the resize pane's picture box. It keeps its own copy of the
// picture bytes set on it and shows the whole picture stretched to 100 x 100
// over the palette's button colour. What it paints is exactly box_image(),
// which the save button records.
//
// An animated GIF plays on a worker thread of the box, through the core's
// animation loop (box_animation.h): the worker sleeps until the loop asks to
// be woken, wakes it, and hands the 100 x 100 image it composed to the
// window's thread, which only copies it and paints. The loop is shared
// between the two under a lock.
//
// A picture that decodes in a moment is shown at once. A larger one is
// decoded on a worker thread, so that the window answers input meanwhile:
// the box goes on showing what it showed (still) until the new picture is
// ready, and a save in between records that. A newer picture replaces one
// still loading, whose result is then dropped.

#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tool/picture/box_animation.h"
#include "tool/picture/box_image.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"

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
  // Exactly the bytes last set, whether they decoded or not (also while
  // they are still being decoded).
  const Bytes& picture() const { return *bytes_; }
  // A picture is being decoded on the worker thread.
  bool Loading() const { return loading_ != nullptr; }
  // Waits until the picture being decoded is ready and shows it; nothing
  // when none is loading. For tests and for leaving in a known state.
  void FinishLoading();
  // Waits until every worker has finished, including those of pictures
  // already replaced (their results may still wait among the window's
  // events, to be dropped there). For tests.
  void WaitForLoaders();
  // The 100 x 100 image shown at this moment: rows from the top, blue,
  // green, red.
  const std::vector<std::uint8_t>& box_image() const { return box_image_; }
  // The resampling that the screen's colour depth calls for.
  Resampling BoxResampling() const;

  // A GIF of several images is set (whether or not its timer runs).
  bool Animated() const;
  // The worker is playing the animation.
  bool Playing() const { return player_thread_.joinable() && Animated(); }
  // Which image of the animation was composed last (0 = the first, and 0
  // without an animation); the box shows it once the window's thread has
  // taken it. For measuring how well playing keeps to the clock.
  std::size_t AnimationImage() const;

  // For tests that drive the animation themselves: with the timer off no
  // worker plays, and the box changes only through StepAnimation, which
  // draws the next image at once (false when there is no animation).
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
  // One load on the worker thread; the window thread takes its result.
  struct Load {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<BoxPicture> result;   // set once, under `mutex`
    std::atomic<bool> finished{false};  // the worker has nothing left to do
  };
  struct Loader {
    std::thread thread;
    std::shared_ptr<Load> load;
  };

  void Show(BoxPicture&& picture);
  void TakeLoad(const std::shared_ptr<Load>& load);
  void Redraw();
  // Starts the worker for an animation (when the timer is on), and stops it
  // and waits for it; images it handed over but the window has not yet
  // taken are dropped.
  void StartPlaying();
  void StopPlaying();
  void Play(std::uint64_t generation);

  std::shared_ptr<const Bytes> bytes_ = std::make_shared<const Bytes>();
  // What the worker and the window's thread share: the picture, its
  // animation and how it is drawn.
  SteadyClock clock_;
  mutable std::mutex picture_mutex_;
  BoxAnimation animation_{clock_};

  std::shared_ptr<Load> loading_;        // the newest load, until it is shown
  std::vector<Loader> loaders_;          // joined before the box goes
  std::vector<std::uint8_t> box_image_;  // always kSide x kSide pixels, redrawn in place
  bool timer_enabled_ = true;
  std::thread player_thread_;
  std::mutex play_mutex_;
  std::condition_variable play_wake_;
  bool stop_playing_ = false;          // under play_mutex_
  std::uint64_t play_generation_ = 0;  // images of older runs are dropped
};

}  // namespace tavrin
