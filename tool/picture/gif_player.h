#pragma once
// Plays a GIF the way the picture box shows it: every image is drawn in turn
// onto one composition of the logical-screen size that starts out white, and
// the animation loops for ever without clearing (a stored loop count is not
// heeded).
//
// Only one image's palette indices exist at a time: an image is decoded when
// its turn comes, so a long animation costs the memory of its composition,
// not of all its frames. The player has no clock of its own; its owner says
// what time it is (Advance) or steps it by hand (Step).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/gif.h"
#include "picture/picture.h"

namespace tavrin {

// How long an image with this stored delay (hundredths of a second) stays:
// the delay itself, 10 ms for 1 hundredth. Only a delay of 0 says nothing
// (many GIFs store it and mean "as fast as you like"); it becomes 100 ms,
// since playing such images at full speed would only burn the processor.
int GifDelayMs(int delay_cs);

class GifPlayer {
 public:
  // Nothing when the bytes are not a GIF whose first image decodes. The
  // first image is drawn at once. The player shares the bytes it is given.
  static Decoded<GifPlayer> Open(std::shared_ptr<const Bytes> bytes);
  // The same on bytes that the caller keeps alive as long as the player.
  static Decoded<GifPlayer> OpenBorrowed(ByteView bytes);

  int width() const { return file_.screen_width; }
  int height() const { return file_.screen_height; }
  std::size_t image_count() const { return file_.images.size(); }
  // A GIF with a single image is a still picture: it never steps.
  bool Animated() const { return file_.images.size() > 1; }

  // The composition shown now: width x height pixels, blue, green, red, rows
  // from the top.
  const std::vector<std::uint8_t>& Composition() const { return screen_; }
  // Which image was drawn last (0 = the first).
  std::size_t CurrentImage() const { return current_; }
  // How long the current image stays before the next one is drawn.
  int CurrentDelayMs() const;

  // Draws the next image (the first again after the last). False, and
  // nothing changes, for a still picture.
  //
  // An image whose data is damaged ends the animation at the image before
  // it: the damaged one and all after it are dropped, the composition stays
  // as the last whole image left it, and playing goes on with the first
  // image (a GIF left with one whole image becomes a still picture, and
  // Step then gives false).
  bool Step();

  // The clock. Start says when the current image began to show; Advance
  // draws the next image once its time has come and says whether the
  // composition changed; NextDueMs is when the next image is due. An owner
  // that comes a little late keeps the schedule (the next image is due that
  // much sooner); one that comes later than the whole next image's time (a
  // busy or suspended machine) gets that image shown for its full time from
  // now, never a burst of images that would each show for no time at all.
  void Start(std::int64_t now_ms);
  bool Advance(std::int64_t now_ms);
  std::int64_t NextDueMs() const { return shown_since_ms_ + CurrentDelayMs(); }

 private:
  struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  static Decoded<GifPlayer> OpenView(ByteView bytes, std::shared_ptr<const Bytes> owner);
  GifPlayer(ByteView bytes, std::shared_ptr<const Bytes> owner, GifFile file);
  Area ScreenArea(const GifImage& image) const;
  void SaveArea(Area area);
  void RestoreSavedArea();
  // Decodes and draws one image with the disposal steps around it; false
  // when its data does not decode (the composition is then left as it was,
  // the previous image's disposal still to come).
  bool DrawImage(std::size_t index);

  ByteView bytes_;
  std::shared_ptr<const Bytes> owner_;  // null when the caller keeps the bytes
  GifFile file_;
  std::vector<std::uint8_t> screen_;
  // The decoder's memory and the saved area below are kept from one image
  // to the next: an animation allocates nothing while it plays.
  GifScratch scratch_;
  std::size_t current_ = 0;
  // The area under the current image as it was before the image was drawn,
  // kept when the image's disposal asks for it to be put back.
  bool restore_pending_ = false;
  Area saved_area_;
  std::vector<std::uint8_t> saved_pixels_;
  std::int64_t shown_since_ms_ = 0;
};

}  // namespace tavrin
