#pragma once
// The picture of 图片框1 on Windows: the core's BoxPicture and its animation
// loop (box_animation.h), and a worker thread that plays an animated GIF.
// The worker sleeps until the loop asks to be woken, wakes it, composes the
// image due into a raster of its own and only then, under the lock that
// painting takes, swaps it for the one shown and asks the window's thread to
// paint; painting only copies the shown raster.

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tool/picture/box_animation.h"
#include "tool/picture/box_image.h"

namespace tavrin::win32 {

// Posted to the box's window when the worker has drawn a new image.
inline constexpr UINT kFrameMessage = WM_APP + 1;

class BoxPlayer {
 public:
  BoxPlayer(HWND box, Rgb background, Resampling resampling);
  ~BoxPlayer();
  BoxPlayer(const BoxPlayer&) = delete;
  BoxPlayer& operator=(const BoxPlayer&) = delete;

  // A new picture (any bytes; empty clears the box). Stops the animation
  // of the old one first.
  void SetPicture(Bytes&& bytes);
  // A picture decoded elsewhere (a large one, off the window's thread).
  void SetPicture(BoxPicture&& picture);
  // The box's background, after the system's colours changed.
  void SetBackground(Rgb background);
  // The 100 x 100 image the box shows now: blue, green, red, rows from the top.
  std::vector<std::uint8_t> Image() const;
  Resampling resampling() const { return animation_.resampling(); }

 private:
  void Stop();
  void Play();
  // Makes `composing_` the shown image.
  void Show();
  // Composes the image due, shows it and plays it when it is animated.
  void ShowAndPlay();

  HWND box_;
  SteadyClock clock_;
  // The worker's alone while it plays, the window thread's otherwise.
  BoxAnimation animation_;
  std::vector<std::uint8_t> composing_;
  // What painting takes: only the image shown.
  mutable std::mutex shown_mutex_;
  std::vector<std::uint8_t> shown_;
  std::mutex stop_mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace tavrin::win32
