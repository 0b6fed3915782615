#include "gui/dialog_host.h"

#include "files/whole_file.h"

namespace tavrin {

bool WriteSnapshotFile(DialogHost& host, const std::string& path, ByteView snapshot) {
  const QString name = QString::fromStdString(path);
  if (snapshot.empty()) {
    host.ShowError(QStringLiteral("没有保存“%1”：无法截取图片。").arg(name));
    return false;
  }
  std::string reason;
  if (WriteWholeFile(PathFromUtf8(path), snapshot, &reason)) return true;
  host.ShowError(QStringLiteral("没有保存“%1”：%2").arg(name, QString::fromStdString(reason)));
  return false;
}

}  // namespace tavrin
