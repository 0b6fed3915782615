// Writes the window icon as PNG files for the desktop's icon theme, one per
// size (OUT_DIR/16.png, OUT_DIR/32.png, ...); run by the build, not installed.

#include <QImage>
#include <QString>
#include <cstdio>

#include "common/qt/window_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write-icon-png OUT_DIR\n", stderr);
    return 2;
  }
  const QImage icon = tavrin::WindowIconImage();
  if (icon.isNull()) {
    std::fputs("write-icon-png: the window icon does not decode\n", stderr);
    return 1;
  }
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1.png").arg(size);
    const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(file, "PNG")) {
      std::fprintf(stderr, "write-icon-png: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
