#pragma once
// Decodes the box's large pictures on threads of their own, so that the
// window keeps answering while a photo of many megapixels is read. When a
// decode ends, a message is posted to the window, which then takes the
// picture on its own thread. A newer request supersedes an older one: the
// older result is dropped when its decode ends.

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "tool/picture/box_image.h"

namespace tavrin::win32 {

// Posted to the window given to BoxLoader when a decode has ended.
inline constexpr UINT kPictureLoadedMessage = WM_APP + 2;

class BoxLoader {
 public:
  explicit BoxLoader(HWND window) : window_(window) {}
  // Waits for the decodes still running; their results go with it.
  ~BoxLoader();
  BoxLoader(const BoxLoader&) = delete;
  BoxLoader& operator=(const BoxLoader&) = delete;

  // Starts decoding `bytes`, superseding any request before it.
  void Start(Bytes&& bytes);
  // Drops the newest request: its result, now or later, is not taken.
  void Cancel();
  // The newest request's picture if its decode has ended, else nothing.
  std::optional<BoxPicture> Take();
  // The newest request's picture, waiting for its decode; nothing when no
  // request is waiting to be taken.
  std::optional<BoxPicture> Wait();

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  HWND window_;
  std::mutex mutex_;
  std::condition_variable decoded_;
  std::uint64_t newest_ = 0;          // the number of the newest request
  bool waiting_ = false;              // the newest request is not taken yet
  std::optional<BoxPicture> result_;  // its picture, once decoded
  std::list<Worker> workers_;
};

}  // namespace tavrin::win32
