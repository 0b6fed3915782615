#pragma once
// The tool's artwork, built into the program as constant picture bytes:
// the four badge overlays, the two sample pictures the window starts with
// and the window icon. Nothing is read from disk at run time.

#include <array>
#include <optional>
#include <string_view>

#include "tool/picture/object_picture.h"
#include "tool/picture/picture.h"

namespace tavrin {

// The badge overlays: 100 x 100 PNGs, 8-bit RGBA, clear except for the mark.
ByteView PhoneOverlay();       // 按钮3, mark at the bottom right
ByteView RedDiamondOverlay();  // 按钮4, mark at the bottom right
ByteView MemberOverlay();      // 按钮5, mark at the bottom right
ByteView SvipOverlay();        // 按钮6, strip along the top edge

// The canvas's first background picture: a 100 x 100 baseline JPEG.
ByteView SamplePortrait();
// The resize pane's first picture: a 100 x 100 24-bit BMP.
ByteView SampleBox();
// The main window's icon: one 200 x 200 24-bit image in icon-file form.
ByteView WindowIcon();

// The overlays by the names the command line uses, in button order.
inline constexpr std::array<std::string_view, 4> kOverlayNames = {"phone", "red-diamond", "member",
                                                                  "svip"};
std::optional<ByteView> OverlayByName(std::string_view name);

// The overlays and the sample portrait exactly as DecodeObjectPicture
// decodes them whole, decoded by it when the program was built; nothing for
// any other bytes (the artwork is known by where its bytes lie).
std::optional<ObjectPicture> PredecodedAsset(ByteView asset);

}  // namespace tavrin
