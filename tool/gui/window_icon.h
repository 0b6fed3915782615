#pragma once
// The main window's icon, made from the icon file built into the tool.

#include <QImage>

#include "tool/picture/picture.h"

namespace tavrin {

// An icon or cursor file as an image whose masked pixels are transparent;
// a null image when the bytes do not decode.
QImage IconImage(ByteView icon_file);

}  // namespace tavrin
