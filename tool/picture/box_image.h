#pragma once
// What the resize pane's picture box shows: the whole picture stretched to
// 100 x 100 (width and height scaled independently) over the box's
// background colour. The widget and dremlin-cli both draw through here, so
// the command line writes what the save button writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tool/picture/gif_player.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"
#include "tool/picture/square_crop.h"
#include "tool/picture/window_constants.h"

namespace tavrin {

inline constexpr int kBoxSide = kControlSide;

// True when decoding these bytes for the box takes a moment at most: a file
// of at most 1 MB whose header declares at most a megapixel (for a GIF, its
// logical screen and its first image), or bytes that are no picture at all.
// It reads only the header (the format table's probe; for a GIF, its
// structure too); a file the header alone refuses is quick, as its decode
// stops there.
bool QuickToDecode(ByteView bytes);

// How the box takes a picture. The window's box takes it as stored and
// whole; the page and dremlin-cli may turn a photo upright (a JPEG's camera
// tag, every other format is upright as stored) and show a square of it.
struct BoxShape {
  bool upright = false;
  // A square of the picture as shown (upright when `upright`), averaged to
  // 100 x 100 instead of the whole picture; none: the whole picture.
  std::optional<Square> square = std::nullopt;
  // Also handed a still picture's stored rows as they are decoded (the
  // page draws the photo to choose a square on from the same decode); not
  // kept past the constructor.
  RowSink* also = nullptr;
};

class BoxPicture {
 public:
  enum class Kind : std::uint8_t {
    kNone,       // empty or undecodable bytes: the box shows its background
    kStill,      // BMP, JPEG, PCX and a GIF of one image
    kMasked,     // icon or cursor: drawn through its mask
    kAnimation,  // a GIF of several images
  };

  // No picture.
  BoxPicture();
  // Keeps its own copy of the bytes and decodes them. A GIF is opened as an
  // animation with its first image drawn. A still picture is stretched to
  // the box as its rows are decoded, both ways at once (averaging and
  // nearest pixel), and only the two 100 x 100 results are kept: a large
  // photo is never held whole, and either stretch is exactly that of the
  // whole decoded picture.
  //
  // With a shape, the stretches are those of the upright picture or of its
  // square, made from the stored rows all the same (square_crop.h); a
  // square that is not inside the picture shows no picture
  // (square_outside()).
  explicit BoxPicture(ByteView bytes, BoxShape shape = {});
  // The same, taking over bytes the caller no longer needs.
  explicit BoxPicture(Bytes&& bytes, BoxShape shape = {});
  // The same, sharing bytes that nobody changes (null: no picture).
  explicit BoxPicture(std::shared_ptr<const Bytes> bytes, BoxShape shape = {});
  // Decodes bytes that the caller keeps alive as long as the result, without
  // copying them (the command line shows a mapped file once); bytes() is
  // then empty.
  static BoxPicture Borrowing(ByteView bytes, BoxShape shape = {});

  // The bytes as they were given, also when they did not decode.
  const Bytes& bytes() const { return *bytes_; }
  // A GIF whose later image turns out damaged while it plays becomes a
  // still picture then.
  Kind kind() const {
    if (player_) return player_->Animated() ? Kind::kAnimation : Kind::kStill;
    return kind_;
  }
  // Why there is no picture (kNone only); for the command line. A square
  // outside the picture is no decode error: error() is then kNone.
  DecodeError error() const { return error_; }
  bool square_outside() const { return square_outside_; }
  // How the picture was taken: its orientation (as stored unless upright
  // was asked for) and the size of the picture as shown, upright where it
  // was turned, before any square is cut from it (0 without a picture).
  Orientation orientation() const { return orientation_; }
  int shown_width() const { return shown_width_; }
  int shown_height() const { return shown_height_; }

  // The player of a GIF (a still one too), else null.
  GifPlayer* player() { return player_ ? &*player_ : nullptr; }
  const GifPlayer* player() const { return player_ ? &*player_ : nullptr; }

  // The 100 x 100 image the box shows now: blue, green, red, rows from the
  // top. A still picture of 100 x 100 comes out pixel for pixel.
  std::vector<std::uint8_t> BoxImage(Rgb background, Resampling mode) const;
  // The same into `image`, which holds kBoxSide x kBoxSide pixels (an
  // animation is drawn into one raster image after image); a span of any
  // other size is left as it is.
  void DrawBoxImage(Rgb background, Resampling mode, std::span<std::uint8_t> image) const;

 private:
  void Decode(ByteView bytes, const std::shared_ptr<const Bytes>& owner);
  // Records the shown size; false, and no picture, when the square does not
  // fit it.
  bool TakeSize(int width, int height);

  std::shared_ptr<const Bytes> bytes_;
  BoxShape shape_;
  Orientation orientation_ = Orientation::kAsStored;
  int shown_width_ = 0;
  int shown_height_ = 0;
  bool square_outside_ = false;
  Kind kind_ = Kind::kNone;
  DecodeError error_ = DecodeError::kTooShort;
  Picture picture_;                     // kMasked
  std::vector<std::uint8_t> averaged_;  // kStill without a player: the box image
  std::vector<std::uint8_t> nearest_;   // both ways, kBoxSide x kBoxSide x 3
  std::optional<GifPlayer> player_;     // GIFs, one image or more
};

}  // namespace tavrin
