#include "gui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace tavrin {

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window.isVisible() ? window.frameGeometry().size() : window.size();
  window.move(area.x() + (area.width() - size.width()) / 2,
              area.y() + (area.height() - size.height()) / 2);
}

}  // namespace tavrin
