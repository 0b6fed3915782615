#pragma once
// The badge canvas as the tool window starts it, and the snapshot its save
// button writes. Every shell (the window, dremlin-cli, the web page, the
// Windows window) and the tests start and save the canvas through these two,
// so the command line writes what the window saves.

#include <memory>

#include "tool/canvas/cartoon_box.h"
#include "tool/picture/picture.h"
#include "tool/picture/resample.h"

namespace tavrin {

// The canvas's side in the window: 100 x 100, no border.
inline constexpr int kCanvasSide = 100;

// Starts `canvas` (made by the shell at kCanvasSide x kCanvasSide with its
// button-face colour and its display's resampling, nothing else done to it)
// with the window's stored settings (stretched layout, the sample portrait
// as pic) and then runs SeedCanvas, as the window's created handler does, so the start object shows it over a stretched layout.
// The program's artwork (the sample portrait and the four overlays) is held
// decoded, so none of it is decoded at run time.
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

}  // namespace tavrin
