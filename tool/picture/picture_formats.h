#pragma once
// The one table of the picture formats the tool reads. Each row says how
// the format is known by its first bytes, what its header alone tells
// (probe: never a pixel), and how it is decoded: whole, and where the
// format can do less work for a request (the rows in order, the top-left
// part), that narrower decode; and what else the format can do, each by a
// function of its own (a column left null: it cannot). Every decoder is
// reached through this table: decode_picture.h states the requests,
// object_picture.h the canvas's picture objects, box_image.h the picture
// box.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tool/picture/orientation.h"
#include "tool/picture/picture.h"

namespace tavrin {

struct ObjectPicture;  // object_picture.h
class GifPlayer;       // gif_player.h

// Fields left out are null and false.
struct PictureFormatEntry {
  bool (*sniff)(ByteView bytes) = nullptr;
  // Header only: the format and size the decode gives when the data is
  // sound, or the reason the header already refuses it. Null for formats
  // DecodePicture does not read.
  Decoded<PictureSize> (*probe)(ByteView bytes) = nullptr;
  // The whole picture; null for formats DecodePicture does not read (PNG).
  Decoded<Picture> (*decode)(ByteView bytes) = nullptr;
  // The rows in order, never holding the picture whole; null: the whole
  // decode's rows are handed over.
  Decoded<PictureSize> (*decode_rows)(ByteView bytes, RowSink& sink) = nullptr;
  // Only the top-left part made into pixels; null: decoded whole and cut.
  Decoded<TopLeftPicture> (*decode_top_left)(ByteView bytes, int keep_width,
                                             int keep_height) = nullptr;
  // How the stored pixels are meant to be turned, read from the header's
  // blocks (JPEG's Exif); null: the pixels are upright as stored.
  Orientation (*orientation)(ByteView bytes) = nullptr;
  // The picture the format's first image reaches past its probed size
  // with (a GIF's first image may reach past its logical screen, and the
  // picture box decodes it whole): its pixels. Null: never past it.
  Decoded<std::uint64_t> (*first_image_pixels)(ByteView bytes) = nullptr;
  // The canvas's picture object, made the format's own way (a GIF: every
  // image a frame of its own). Null: from decode_frame where there is one,
  // else one opaque frame of the decode.
  Decoded<ObjectPicture> (*decode_object)(ByteView bytes, int keep_width,
                                          int keep_height) = nullptr;
  // One frame with transparency, for the canvas's objects (PNG).
  Decoded<FramePicture> (*decode_frame)(ByteView bytes) = nullptr;
  // Several images, played in the picture box (GIF): a player over
  // `bytes`, which are `owner`'s when it is given, the first image drawn.
  Decoded<GifPlayer> (*open_player)(ByteView bytes, std::shared_ptr<const Bytes> owner) = nullptr;
  // Decodes with a mask, drawn over a background (icons and cursors).
  bool masked = false;
};

// Fewer bytes than any format needs.
inline constexpr std::size_t kMinPictureBytes = 6;

// The row whose first bytes these are; null for fewer than kMinPictureBytes
// bytes or bytes of no format in the table.
const PictureFormatEntry* FindPictureFormat(ByteView bytes);

// Why FindPictureFormat found nothing: too short, or an unknown format.
DecodeError NoFormatError(ByteView bytes);

}  // namespace tavrin
