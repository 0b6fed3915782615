#include "launcher/gui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>

namespace tavrin {
namespace {

QMargins FrameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
          outer.bottom() - client.bottom()};
}

void Centre(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // move() places the outer frame's top-left corner.
  window.move(CentredOnScreen(screen->geometry(), window.size().grownBy(FrameOf(window))));
}

// Centres the window again when its frame shows up or changes, and leaves
// once it has centred the window with a frame; a person who moves the
// window afterwards keeps it where they put it.
class CentreOnFrame : public QObject {
 public:
  static constexpr char kName[] = "centre-on-frame";

  explicit CentreOnFrame(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QString::fromLatin1(kName));
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                event->type() == QEvent::Show)) {
      const QMargins frame = FrameOf(window_);
      if (window_.isVisible() && frame != centred_with_) {
        centred_with_ = frame;
        Centre(window_);
        if (!frame.isNull()) deleteLater();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& window_;
  QMargins centred_with_;
};

}  // namespace

QPoint CentredOnScreen(const QRect& screen, const QSize& outer) {
  return {screen.x() + (screen.width() - outer.width()) / 2,
          screen.y() + (screen.height() - outer.height()) / 2};
}

void CentreOnScreen(QWidget& window) {
  Centre(window);
  if (window.findChild<QObject*>(QString::fromLatin1(CentreOnFrame::kName),
                                 Qt::FindDirectChildrenOnly) == nullptr) {
    new CentreOnFrame(window);
  }
}

}  // namespace tavrin
