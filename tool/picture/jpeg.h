#pragma once
// JPEG through libjpeg-turbo: baseline and progressive; grey, three-component
// (YCbCr or RGB) and four-component (CMYK or YCCK, the inverted Adobe kind
// included) pictures all become 24-bit colour. Data that ends early or hits
// a marker mid-scan gives nothing rather than a half-grey picture.

#include "tool/picture/picture.h"

namespace tavrin {

// Starts with a start-of-image marker (FF D8).
bool SniffJpeg(ByteView bytes);
Decoded<Picture> DecodeJpeg(ByteView bytes);

// The markers up to the frame header alone, through libjpeg: the size and
// the checks DecodeJpeg makes before it reads any scan.
Decoded<PictureSize> ProbeJpeg(ByteView bytes);

// The rows DecodeJpeg gives, handed to `sink` one at a time as libjpeg
// makes them (a batch of rows is all that is held), and the picture's size.
// The sink may have seen rows of a picture that then gives nothing: data
// damaged further down fails the decode as in DecodeJpeg.
Decoded<PictureSize> DecodeJpegRows(ByteView bytes, RowSink& sink);

// The top-left keep_width x keep_height pixels of a JPEG at full size (all
// of it when it is smaller), exactly as DecodeJpeg gives them, and the
// picture's whole size. Only those columns become pixels (libjpeg's
// cropping); the rows below are read but not made into pixels, so a
// picture whose data is damaged anywhere gives nothing, as in DecodeJpeg.
Decoded<TopLeftPicture> DecodeJpegTopLeft(ByteView bytes, int keep_width, int keep_height);

}  // namespace tavrin
