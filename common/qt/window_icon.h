#pragma once
// The window icon that every windowed program carries, as Qt takes it.

#include <QIcon>
#include <QImage>

namespace tavrin {

// The icon's 200 x 200 picture; its masked pixels are transparent.
QImage WindowIconImage();

// The same picture as a window icon.
QIcon WindowIconSet();

}  // namespace tavrin
