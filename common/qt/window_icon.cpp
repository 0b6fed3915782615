#include "common/qt/window_icon.h"

#include <QPixmap>

#include "tool/assets/window_icon_pixels.h"

namespace tavrin {

QImage WindowIconImage() {
  const IconPixels pixels = WindowIconPixels();
  // The pixels are constant data of the program; the image reads them in
  // place and copies them only when someone paints on it.
  return QImage(reinterpret_cast<const uchar*>(pixels.argb), pixels.width, pixels.height,
                static_cast<qsizetype>(pixels.width) * 4, QImage::Format_ARGB32);
}

QIcon WindowIconSet() { return QIcon(QPixmap::fromImage(WindowIconImage())); }

}  // namespace tavrin
