/*
 * Holds the table of six format entries and finds a format by its first bytes. Each entry fills in
 * only the operations its format supports; the rest stay null. FindPictureFormat returns the first
 * entry whose sniff accepts the bytes, and NoFormatError gives the reason when none does.
 */
#include "tool/picture/picture_formats.h"

#include <array>

#include "tool/picture/bmp.h"
#include "tool/picture/gif.h"
#include "tool/picture/gif_object.h"
#include "tool/picture/gif_player.h"
#include "tool/picture/icon.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/jpeg_exif.h"
#include "tool/picture/pcx.h"
#include "tool/picture/png.h"

namespace tavrin {
namespace {

// The signatures are disjoint, so the order only says which is tried first.
constexpr std::array<PictureFormatEntry, 6> kFormats = {{
    {.sniff = SniffBmp, .probe = ProbeBmp, .decode = DecodeBmp},
    {.sniff = SniffJpeg,
     .probe = ProbeJpeg,
     .decode = DecodeJpeg,
     .decode_rows = DecodeJpegRows,
     .decode_top_left = DecodeJpegTopLeft,
     .orientation = ReadJpegOrientation},
    {.sniff = SniffIcon, .probe = ProbeIcon, .decode = DecodeIcon, .masked = true},
    {.sniff = SniffGif,
     .probe = ProbeGif,
     .decode = DecodeGif,
     .first_image_pixels = GifFirstImagePixels,
     .decode_object = DecodeGifObject,
     .open_player = OpenGifPlayer},
    {.sniff = SniffPcx, .probe = ProbePcx, .decode = DecodePcx},
    {.sniff = SniffPng, .decode_frame = DecodePng},
}};

}  // namespace

// Short input is refused before any sniff runs, so every sniffer sees at least kMinPictureBytes
// bytes. Every entry sets sniff, so it is called without a null check.
const PictureFormatEntry* FindPictureFormat(ByteView bytes) {
  if (bytes.size() < kMinPictureBytes) return nullptr;
  for (const PictureFormatEntry& format : kFormats) {
    if (format.sniff(bytes)) return &format;
  }
  return nullptr;
}

// Uses the same length test as FindPictureFormat, so a null result reads as kTooShort exactly when
// the bytes were too few to sniff.
DecodeError NoFormatError(ByteView bytes) {
  return bytes.size() < kMinPictureBytes ? DecodeError::kTooShort : DecodeError::kUnknownFormat;
}

}  // namespace tavrin
