#pragma once
// The badge canvas as the tool window starts it, and the snapshots the two
// save buttons write. Every shell (the window, dremlin-cli, the web page,
// the Windows window) and the tests start the canvas and save the canvas
// and the picture box through these, so the command line writes what the
// window saves.

#include <cstdint>
#include <memory>
#include <span>

#include "tool/canvas/cartoon_box.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"
#include "tool/picture/window_constants.h"

namespace tavrin {

// The canvas's side in the window: 100 x 100, no border.
inline constexpr int kCanvasSide = kControlSide;

// Starts `canvas` (made by the shell at kCanvasSide x kCanvasSide with its
// button-face colour and its display's resampling, nothing else done to it)
// with the window's stored settings (stretched layout, the sample portrait
// as pic) and then runs SeedCanvas, as the window's created handler does, so the start object shows
// it over a stretched layout. The program's artwork (the sample portrait and the four overlays) is
// held decoded, so none of it is decoded at run time.
void StartBadgeCanvas(CartoonBox& canvas);

// A canvas made and started as above, for a shell without a widget of its own.
std::unique_ptr<CartoonBox> NewBadgeCanvas(Rgb button_face, Resampling resampling);

// How a shell may start the canvas beyond the window's way.
struct BadgeCanvasOptions {
  // Photos upright as their camera tag says (CartoonBox::SetPicUpright), as
  // the page shows them; the windows keep them as stored.
  bool upright = false;
};

// StartBadgeCanvas and NewBadgeCanvas with those options; the default
// options start the canvas exactly as the window does.
void StartBadgeCanvas(CartoonBox& canvas, BadgeCanvasOptions options);
std::unique_ptr<CartoonBox> NewBadgeCanvas(Rgb button_face, Resampling resampling,
                                           BadgeCanvasOptions options);

// What 按钮2 writes: the canvas image as a snapshot file of kCanvasSide x
// kCanvasSide (30054 bytes); empty bytes if the snapshot fails.
Bytes SnapshotBadgeCanvas(const CartoonBox& canvas);

// What 按钮7 writes: the picture box's image (kBoxSide x kBoxSide pixels,
// blue, green, red, rows from the top, as BoxPicture draws it) as a
// snapshot file of the same size, taken as it is since the box has no
// border; empty bytes if the snapshot fails. `resampling` is the display's,
// which a box of another size would be stretched with.
Bytes SnapshotBoxImage(std::span<const std::uint8_t> box_image, Resampling resampling);

}  // namespace tavrin
