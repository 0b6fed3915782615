#pragma once
// DecodePicture: picture bytes in, a 24-bit picture or nothing out, and the
// narrower requests a caller makes when it needs less: the rows in order,
// the top-left part, the header alone. Each goes through the format table
// (picture_formats.h), whose decoder does the least work that gives exactly
// what was asked.
//
// The first bytes alone decide the format: BMP, JPEG, icon and cursor, GIF
// (its first image) and PCX. PNG and anything else give nothing, as do
// fewer than 6 bytes.

#include "tool/picture/orientation.h"
#include "tool/picture/picture.h"

namespace tavrin {

[[nodiscard]] Decoded<Picture> DecodePicture(ByteView bytes);

// The rows of DecodePicture's picture, top first, handed to `sink` as they
// are made, and its format and size; a JPEG is never held whole. Icons and
// cursors are drawn over `under_mask` first. The sink may have seen rows of
// a picture that then gives nothing.
[[nodiscard]] Decoded<PictureSize> DecodePictureRows(ByteView bytes, RowSink& sink,
                                                     Rgb under_mask = Rgb{255, 255, 255});

// The top-left keep_width x keep_height pixels (at least one; all of it
// when smaller) of DecodePicture's picture, exactly, and its whole size. A
// JPEG makes pixels only of that part; the other formats are decoded whole
// and cut. Whether a picture decodes never depends on what is kept.
[[nodiscard]] Decoded<TopLeftPicture> DecodePictureTopLeft(ByteView bytes, int keep_width,
                                                           int keep_height);

// What the picture's header says, without decoding it: the format and size
// DecodePicture gives when the rest of the data is sound, or the reason the
// header alone already refuses it (unknown format, a variant we do not
// read, sizes beyond the limits). An icon's size is that of the entry it
// would show, read from that entry's header.
[[nodiscard]] Decoded<PictureSize> ProbePicture(ByteView bytes);

// What DecodePicture would give, told without holding the picture: its
// format and size, or the reason it gives nothing. A JPEG is read through
// without making its pixels; the other formats are decoded.
[[nodiscard]] Decoded<PictureSize> CheckPicture(ByteView bytes);

// How the picture is meant to be turned upright: a JPEG's camera tag
// (jpeg_exif.h); every other format, and bytes of no format, as stored.
// Only the header's blocks are read.
[[nodiscard]] Orientation PictureOrientation(ByteView bytes);

}  // namespace tavrin
