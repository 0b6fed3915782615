/*
 * Turns the PictureFormat and DecodeError values into fixed English text: short format names, and
 * a phrase for each reason a decode failed. The returned pointers refer to string literals, so
 * callers never free them.
 */
#include "tool/picture/picture.h"

namespace tavrin {

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return "BMP";
    case PictureFormat::kJpeg:
      return "JPEG";
    case PictureFormat::kIcon:
      return "icon";
    case PictureFormat::kCursor:
      return "cursor";
    case PictureFormat::kGif:
      return "GIF";
    case PictureFormat::kPcx:
      return "PCX";
  }
  // Reached only for a value outside the enumerators.
  return "unknown";
}

const char* DecodeErrorText(DecodeError error) {
  switch (error) {
    case DecodeError::kNone:
      return "no error";
    case DecodeError::kTooShort:
      return "too short to be a picture";
    case DecodeError::kUnknownFormat:
      return "not a picture format the tool reads";
    case DecodeError::kTruncated:
      return "the picture data ends early";
    case DecodeError::kUnsupported:
      return "a variant of the format the tool does not read";
    case DecodeError::kCorrupt:
      return "the picture data is damaged";
    case DecodeError::kTooLarge:
      return "the picture exceeds the size limits";
  }
  // As above, reached only for a value outside the DecodeError enumerators.
  return "unknown error";
}

}  // namespace tavrin
