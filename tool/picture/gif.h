#pragma once
// GIF reading with our own LZW decoder.
//
// ParseGif walks the block structure once without decoding any image, so a
// long animation costs little until its images are drawn one by one:
// DecodeGifIndices gives an image's palette indices and DrawGifImage puts
// them on a screen raster. DecodeGif does both for the first image.
//
// Damaged data gives nothing: an image whose data ends before its last
// pixel (the data cut short, or an end code too soon) or turns to nonsense
// (a code beyond the table) does not decode, however much of it came
// before the damage, as a JPEG cut short gives nothing. Codes after the
// last pixel are not looked at.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tool/picture/picture.h"

namespace tavrin {

// What happens to an image's area before the next image is drawn: the 3
// bits of its graphic control. 4 to 7 have no meaning and are kept as read;
// they leave the area as kNone does.
enum class GifDisposal : std::uint8_t {
  kNone = 0,               // nothing said: the image stays
  kKeep = 1,               // the image stays
  kRestoreBackground = 2,  // the area goes back to the background
  kRestorePrevious = 3,    // the area goes back to what was there before
};

// Starts with "GIF87a" or "GIF89a".
bool SniffGif(ByteView bytes);

struct GifImage {
  int left = 0;  // place on the logical screen
  int top = 0;
  int width = 0;  // may reach past the logical screen, or be 0; drawing clips it
  int height = 0;
  bool interlaced = false;
  int delay_cs = 0;                           // graphic control delay, hundredths of a second
  GifDisposal disposal = GifDisposal::kNone;  // from the graphic control
  int transparent_index = -1;                 // -1: no transparent colour
  std::size_t palette_offset = 0;             // colour table used (local, else global)
  int palette_entries = 0;                    // 0: no colour table at all
  std::size_t data_offset = 0;                // the LZW minimum code size byte
};

struct GifFile {
  int screen_width = 0;  // both within limits::SizeWithinLimits
  int screen_height = 0;
  std::vector<GifImage> images;  // 1 .. limits::kMaxGifFrames
};

// The structure of a GIF: logical screen and every image, no pixels. Images
// past limits::kMaxGifFrames are ignored, as is everything after a block the
// format does not know or a block cut short; a GIF without any complete
// image descriptor gives nothing.
Decoded<GifFile> ParseGif(ByteView bytes);

// The palette indices of one image of ParseGif(bytes), width * height, rows
// from the top (interlaced images de-interlaced). Empty for an image of zero
// size. Nothing for an LZW minimum code size outside 1..8 (no colour table
// has more than 256 entries, and 12 would overflow the code table), an
// image beyond the size limits, or damaged data.
Decoded<std::vector<std::uint8_t>> DecodeGifIndices(ByteView bytes, const GifImage& image);

// Working memory of DecodeGifIndicesInto that outlives one image: an
// animation whose images are decoded one after another with the same
// scratch allocates nothing once its largest image has been seen. What it
// holds is the decoder's own business.
class GifScratch {
 public:
  GifScratch();
  ~GifScratch();
  GifScratch(GifScratch&&) noexcept;
  GifScratch& operator=(GifScratch&&) noexcept;

 private:
  struct Buffers;
  friend Decoded<std::span<const std::uint8_t>> DecodeGifIndicesInto(ByteView bytes,
                                                                     const GifImage& image,
                                                                     GifScratch& scratch);
  std::unique_ptr<Buffers> buffers_;
};

// DecodeGifIndices without allocating for every image: the indices are kept
// in `scratch` and stay valid until its next use.
Decoded<std::span<const std::uint8_t>> DecodeGifIndicesInto(ByteView bytes, const GifImage& image,
                                                            GifScratch& scratch);

// Draws an image's indices (from DecodeGifIndices) onto a screen raster
// of the logical screen's size or any other, rows from the top: 3 channels
// (blue, green, red), or 4 where the transparency byte of every drawn pixel
// becomes opaque. The image is clipped to the screen and its transparent
// index is left out: those pixels keep what was there. An index beyond the
// colour table (or any index when there is none) draws black. Draws nothing
// when the indices do not match the image's size, the screen's pixels are
// fewer than its size says or it has other channels.
void DrawGifImage(ByteView bytes, const GifImage& image, std::span<const std::uint8_t> indices,
                  MutableImageView screen);

// The first image on its logical screen, as DecodePicture gives it. The
// screen starts white, so pixels the image does not cover and pixels of its
// transparent colour are white: the picture box composes its animation on
// white too, and a still GIF must look the same in both places.
Decoded<Picture> DecodeGif(ByteView bytes);

// The logical screen alone: the size DecodeGif would give.
Decoded<PictureSize> ProbeGif(ByteView bytes);

// The pixels of the first image, which may reach past the logical screen
// (the picture box decodes it whole): what ParseGif reads, no pixel.
Decoded<std::uint64_t> GifFirstImagePixels(ByteView bytes);

}  // namespace tavrin
