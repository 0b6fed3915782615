/*
 * Lets a widget take one dropped local file. An event filter parented to the widget asks
 * DroppedFile on every drag enter, drag move and drop. Only a drop whose data yields a path
 * reaches the load callback. The filter answers these three events itself, so the widget's own
 * drag handlers never see them.
 */
#include "gui/file_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tavrin {
namespace {

class FileDropFilter : public QObject {
 public:
  FileDropFilter(QWidget& target, std::function<void(const std::string&)> load)
      : QObject(&target), load_(std::move(load)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // The cast serves both cases because QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFile(drag->mimeData()).empty()) {
          drag->ignore();
        } else {
          drag->acceptProposedAction();
        }
        // Returning true keeps the event from the widget, so the accept or ignore set here stands.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::string path = DroppedFile(drop->mimeData());
        if (path.empty()) {
          drop->ignore();
          return true;
        }
        drop->acceptProposedAction();
        load_(path);
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  std::function<void(const std::string&)> load_;
};

}  // namespace

std::string DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  const QString path = urls.first().toLocalFile();
  // An empty path or a folder refuses the drop; toStdString gives UTF-8.
  if (path.isEmpty() || QFileInfo(path).isDir()) return {};
  return path.toStdString();
}

void AcceptFileDrops(QWidget& target, std::function<void(const std::string&)> load) {
  target.setAcceptDrops(true);
  // The target becomes the filter's QObject parent, so the widget's deletion also deletes the
  // filter.
  target.installEventFilter(new FileDropFilter(target, std::move(load)));
}

}  // namespace tavrin
