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

}  // namespace tavrin
