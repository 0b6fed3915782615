#pragma once
// Picture files dropped from a file manager. A control takes a drop of one
// local file (not a folder); anything else, several files, an address or
// plain text, is refused, so the cursor shows the usual "no".

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QMimeData;
class QWidget;

namespace tavrin {

// The UTF-8 path of the one local file that `data` carries, or an empty
// text when it carries anything else.
std::string DroppedFile(const QMimeData* data);

// Lets `target` take drops; `load` gets the dropped file's path. The filter
// lives as long as the control.
void AcceptFileDrops(QWidget& target, std::function<void(const std::string&)> load);

}  // namespace tavrin
