// Writes the window icon as a PNG file for the desktop entry; run by the
// build, not installed.

#include <cstdio>

#include "tool/assets/assets.h"
#include "tool/gui/window_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write-icon-png OUT.png\n", stderr);
    return 2;
  }
  const QImage icon = tavrin::IconImage(tavrin::WindowIcon());
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "write-icon-png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
