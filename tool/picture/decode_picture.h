#pragma once
// DecodePicture: picture bytes in, a 24-bit picture or nothing out.
//
// The first bytes alone decide the format: BMP ("BM"), JPEG (FF D8), icon
// (00 00 01 00) and cursor (00 00 02 00) with a non-zero image count, GIF
// ("GIF87a"/"GIF89a", its first image) and PCX (0A ...). PNG and anything
// else give nothing, as do fewer than 6 bytes.

#include "picture/picture.h"

namespace tavrin {

Decoded<Picture> DecodePicture(ByteView bytes);

// What DecodePicture would give, told without holding the picture: its
// format and size, or the reason it gives nothing. A JPEG is read through
// without making its pixels; a GIF's first image is decoded but not drawn
// on its screen; the other formats are decoded.
struct PictureSize {
  PictureFormat format = PictureFormat::kBmp;
  int width = 0;
  int height = 0;
};
Decoded<PictureSize> CheckPicture(ByteView bytes);

}  // namespace tavrin
