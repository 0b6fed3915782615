#pragma once
// The picture box's animation loop, one for every front end: it steps the
// GIF player along a clock, composes the box image of the image due and
// says when to wake next. A front end only waits (a thread, a timer) and
// shows what the loop composed.
//
// Playing never takes more than half a core: after working w ms the loop
// rests at least w ms. It keeps to the clock all the same: woken later than
// an image's time, it shows the image due then, and the images in between
// are never shown.
//
// The loop holds no lock and starts no thread: a front end that wakes it on
// a thread of its own keeps the window's thread away from it meanwhile, and
// hands over only the composed image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tool/picture/box_image.h"
#include "tool/picture/gif_player.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"
#include "tool/picture/window_constants.h"

namespace tavrin {

// The clock an animation keeps to: milliseconds since any fixed moment.
class AnimationClock {
 public:
  virtual ~AnimationClock() = default;
  virtual std::int64_t NowMs() const = 0;
};

// The system's steady clock.
class SteadyClock final : public AnimationClock {
 public:
  std::int64_t NowMs() const override;
};

class BoxAnimation {
 public:
  // `clock` outlives the animation. No picture: the box shows `background`.
  explicit BoxAnimation(const AnimationClock& clock, Rgb background = kStockButtonFace,
                        Resampling resampling = Resampling::kAverage);

  // A new picture; an animation shows its first image from now.
  void SetPicture(BoxPicture&& picture);
  const BoxPicture& picture() const { return picture_; }
  // The player of a GIF, else null: for stepping by hand.
  GifPlayer* player() { return picture_.player(); }
  const GifPlayer* player() const { return picture_.player(); }

  // How the box draws: the colour where there is no picture, and the
  // stretch its display calls for.
  void SetLook(Rgb background, Resampling resampling);
  Rgb background() const { return background_; }
  Resampling resampling() const { return resampling_; }

  // A GIF of several images is set (until a damaged later image makes it a
  // still picture).
  bool Animated() const { return picture_.kind() == BoxPicture::Kind::kAnimation; }
  // Which image of the animation shows (0 = the first, and 0 without one).
  std::size_t current_image() const;

  // The box image of what shows now: kBoxSide x kBoxSide pixels, blue,
  // green, red, rows from the top. A span of another size is left alone.
  void Compose(std::span<std::uint8_t> image) const;
  std::vector<std::uint8_t> Image() const;

  // The image shown now shows from now on (playing starts, or goes on after
  // a pause without rushing through the images it missed).
  void Restart();
  // When to wake for the next image, on the clock: when it is due, or after
  // the rest the last work earned; nothing when nothing plays.
  std::optional<std::int64_t> WakeAtMs() const;
  // How long from now until then, at least 0; nothing when nothing plays.
  std::optional<std::int64_t> WaitMs() const;
  // Woken: moves to the image due now. When that changed what the box
  // shows, composes it into `image` (as Compose) and gives true; woken too
  // early, nothing changes. The time this took is rested after it.
  bool Wake(std::span<std::uint8_t> image);
  // The next image at once, whatever the clock says, shown from now; false
  // when nothing plays.
  bool Step();

 private:
  const AnimationClock* clock_;
  BoxPicture picture_;
  Rgb background_;
  Resampling resampling_;
  HalfCore pace_;
};

}  // namespace tavrin
