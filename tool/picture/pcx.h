#pragma once
// PCX, the two kinds the tool reads, both run-length encoded (encoding 1)
// with one plane:
//  - 8 bits per pixel, version 5 or lower, with the 256-colour palette
//    (0x0C and 768 bytes red, green, blue) at the end of the file;
//  - 1 bit per pixel, version 3: black and white.
// Every other kind, and a file of 128 bytes or fewer, gives nothing.

#include "tool/picture/picture.h"

namespace tavrin {

// Starts with the manufacturer byte 0A.
bool SniffPcx(ByteView bytes);
Decoded<Picture> DecodePcx(ByteView bytes);
// The 128-byte header alone.
Decoded<PictureSize> ProbePcx(ByteView bytes);

}  // namespace tavrin
