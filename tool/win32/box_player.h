#pragma once
// The picture of 图片框1 on Windows: the core's BoxPicture, and a worker
// thread that plays an animated GIF. The worker composes each image due on
// the wall clock into the box's raster and asks the window's thread to
// paint; the window's thread only copies the raster under the same lock.

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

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
  Resampling resampling() const { return resampling_; }

 private:
  void Stop();
  void Play();
  static std::int64_t NowMs();

  HWND box_;
  Rgb background_;
  Resampling resampling_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  BoxPicture picture_;
  std::vector<std::uint8_t> image_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace tavrin::win32
