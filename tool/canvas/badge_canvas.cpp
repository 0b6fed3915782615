/*
 * Starts a badge canvas and makes the snapshot bytes the two save buttons write. The start holds
 * the program's artwork already decoded, sets the stretched layout and the sample portrait as the
 * background picture, then seeds the start object. The option overloads set the upright setting
 * before the plain start runs, so the start object's picture is decoded as the canvas will show
 * it. Snapshots compose the whole canvas, or take the given box image, and stretch it with the
 * display's resampling.
 */
#include "tool/canvas/badge_canvas.h"

#include <utility>

#include "tool/assets/assets.h"
#include "tool/files/snapshot.h"
#include "tool/picture/box_image.h"

namespace tavrin {

void StartBadgeCanvas(CartoonBox& canvas) {
  for (const ByteView asset :
       {SamplePortrait(), PhoneOverlay(), RedDiamondOverlay(), MemberOverlay(), SvipOverlay()}) {
    // An asset with no predecoded picture is not held, so an object given it decodes its bytes
    // when the picture is set.
    if (auto decoded = PredecodedAsset(asset)) canvas.HoldPicture(asset, std::move(*decoded));
  }
  // The stored settings: stretched, the sample portrait (constant data of
  // the program, read in place).
  canvas.SetPicDrawMode(1);
  // A null owner is enough here: these bytes are the program's constant data and stay valid for
  // the canvas's whole life.
  canvas.SetPicInPlace(SamplePortrait(), nullptr);
  // Must come after SetPicInPlace: SeedCanvas gives the start object whatever pic_bytes() holds at
  // that moment.
  SeedCanvas(canvas);
}

std::unique_ptr<CartoonBox> NewBadgeCanvas(Rgb button_face, Resampling resampling) {
  auto canvas = std::make_unique<CartoonBox>(kCanvasSide, kCanvasSide, button_face);
  canvas->SetResampling(resampling);
  StartBadgeCanvas(*canvas);
  return canvas;
}

void StartBadgeCanvas(CartoonBox& canvas, BadgeCanvasOptions options) {
  // Set first, so the start object shows the picture as the canvas will.
  canvas.SetPicUpright(options.upright);
  StartBadgeCanvas(canvas);
}

std::unique_ptr<CartoonBox> NewBadgeCanvas(Rgb button_face, Resampling resampling,
                                           BadgeCanvasOptions options) {
  auto canvas = std::make_unique<CartoonBox>(kCanvasSide, kCanvasSide, button_face);
  canvas->SetResampling(resampling);
  StartBadgeCanvas(*canvas, options);
  return canvas;
}

Bytes SnapshotBadgeCanvas(const CartoonBox& canvas) {
  // ComposeCanvas(Bounds()) yields width() x height() pixels, which is what the size pair passed
  // with it describes.
  return SnapshotControl({canvas.ComposeCanvas(canvas.Bounds()), canvas.width(), canvas.height()},
                         kCanvasSide, kCanvasSide, canvas.resampling());
}

Bytes SnapshotBoxImage(std::span<const std::uint8_t> box_image, Resampling resampling) {
  return SnapshotControl({box_image, kBoxSide, kBoxSide}, kControlSide, kControlSide, resampling);
}

}  // namespace tavrin
