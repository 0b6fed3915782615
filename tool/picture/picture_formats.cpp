#include "tool/picture/picture_formats.h"

#include <array>

#include "tool/picture/bmp.h"
#include "tool/picture/gif.h"
#include "tool/picture/icon.h"
#include "tool/picture/jpeg.h"
#include "tool/picture/jpeg_exif.h"
#include "tool/picture/pcx.h"
#include "tool/picture/png.h"

namespace tavrin {
namespace {

// The signatures are disjoint, so the order only says which is tried first.
constexpr std::array<PictureFormatEntry, 6> kFormats = {{
    {.name = "BMP", .sniff = SniffBmp, .probe = ProbeBmp, .decode = DecodeBmp},
    {.name = "JPEG", .sniff = SniffJpeg, .probe = ProbeJpeg, .decode = DecodeJpeg,
     .decode_rows = DecodeJpegRows, .decode_top_left = DecodeJpegTopLeft,
     .orientation = ReadJpegOrientation},
    {.name = "icon", .sniff = SniffIcon, .probe = ProbeIcon, .decode = DecodeIcon, .masked = true},
    {.name = "GIF", .sniff = SniffGif, .probe = ProbeGif, .decode = DecodeGif,
     .object = ObjectDecoding::kGifFrames, .animated = true},
    {.name = "PCX", .sniff = SniffPcx, .probe = ProbePcx, .decode = DecodePcx},
    {.name = "PNG", .sniff = SniffPng, .decode_frame = DecodePng, .object = ObjectDecoding::kFrame},
}};

}  // namespace

const PictureFormatEntry* FindPictureFormat(ByteView bytes) {
  if (bytes.size() < kMinPictureBytes) return nullptr;
  for (const PictureFormatEntry& format : kFormats) {
    if (format.sniff(bytes)) return &format;
  }
  return nullptr;
}

DecodeError NoFormatError(ByteView bytes) {
  return bytes.size() < kMinPictureBytes ? DecodeError::kTooShort : DecodeError::kUnknownFormat;
}

}  // namespace tavrin
