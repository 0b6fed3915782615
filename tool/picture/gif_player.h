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
//
// The schedule is the wall clock's: an owner that comes late is shown the
// image due at that moment, and the images whose time has passed are never
// shown. They are still drawn into the composition, since each image builds
// on what the ones before it left, unless a later one covers the whole
// screen without transparency: composing starts from that one. Whichever
// way, the composition of an image is byte for byte the one that drawing
// every image in turn gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tool/picture/gif.h"
#include "tool/picture/picture.h"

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
  const std::vector<std::uint8_t>& composition() const { return screen_; }
  // Which image was drawn last (0 = the first).
  std::size_t current_image() const { return current_; }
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

  // The clock. Start says when the current image began to show; NextDueMs
  // is when the next image is due. Advance shows the image due at now_ms and
  // says whether the composition changed: a little late, the next image, its
  // time shortened by the lateness; later, a later image (the ones between
  // are skipped), again on the schedule that started with Start. Catching up
  // never draws more than about kAdvancePixels pixels of images in one call
  // (always at least one image): an owner so far behind that even that does
  // not reach the image due (a GIF whose images cannot be composed as fast
  // as they are due) is shown the image reached, for its full time from now.
  static constexpr std::uint64_t kAdvancePixels = std::uint64_t{1} << 22;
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
  // The image covers the whole screen, lets nothing through and stays where
  // it is drawn (its area is not put back): drawn, it makes the composition
  // its own, whatever came before it.
  bool CoversAll(std::size_t index) const;
  // How many of the images after the current one are due by now_ms, and
  // when the last of them began (its place on the schedule).
  std::size_t ImagesDue(std::int64_t now_ms, std::int64_t& began_ms) const;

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
  // Every image has been drawn whole once: skipping one can no longer hide
  // damage that would end the animation.
  bool all_whole_ = false;
  // The time a whole round of the images takes, at least 10 ms an image.
  std::int64_t round_ms_ = 0;
};

// The format table's way to a player: over `bytes`, which are `owner`'s
// when it is given (the player then shares them) and else kept alive by the
// caller as long as the player.
Decoded<GifPlayer> OpenGifPlayer(ByteView bytes, std::shared_ptr<const Bytes> owner);

// Keeps the thread that plays an animation within half a core: after working
// w ms it rests at least w ms before it works again. Times are the thread's
// own clock; a clock that counts more than the thread's processor time (the
// wall clock on a busy machine) only makes it rest longer.
class HalfCore {
 public:
  // The thread worked from start_ms to end_ms.
  void Worked(std::int64_t start_ms, std::int64_t end_ms) {
    rest_until_ms_ = end_ms + std::max<std::int64_t>(0, end_ms - start_ms);
  }
  // When to work for something due at due_ms: then, or after the rest.
  std::int64_t WorkAtMs(std::int64_t due_ms) const { return std::max(due_ms, rest_until_ms_); }

 private:
  std::int64_t rest_until_ms_ = 0;
};

}  // namespace tavrin
