#include "gui/dialog_host.h"

#include <cerrno>

#include "files/whole_file.h"

namespace tavrin {

QString WriteFailureReason(const WriteFailure& failure) {
  switch (failure.error_number) {
    case 0:
      return QStringLiteral("没有文件名。");
    case EACCES:
    case EPERM:
      return QStringLiteral("没有写入权限。");
    case EROFS:
      return QStringLiteral("磁盘是只读的。");
    case ENOSPC:
      return QStringLiteral("磁盘空间不足。");
    case EDQUOT:
      return QStringLiteral("超出了磁盘配额。");
    case EFBIG:
      return QStringLiteral("文件太大。");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("文件夹不存在。");
    case EISDIR:
      return QStringLiteral("这是一个文件夹，不是文件。");
    case ENXIO:
      return QStringLiteral("没有程序在读取这个管道。");
    case ENAMETOOLONG:
      return QStringLiteral("文件名太长。");
    case EBUSY:
    case ETXTBSY:
      return QStringLiteral("文件正在被使用。");
    case EIO:
      return QStringLiteral("读写磁盘时出错。");
    default:
      return QStringLiteral("无法写入文件。");
  }
}

bool WriteSnapshotFile(DialogHost& host, const std::string& path, ByteView snapshot) {
  const QString name = QString::fromStdString(path);
  if (snapshot.empty()) {
    host.ShowError(QStringLiteral("没有保存“%1”：无法截取图片。").arg(name));
    return false;
  }
  WriteFailure failure;
  if (WriteWholeFile(PathFromUtf8(path), snapshot, &failure)) return true;
  host.ShowError(QStringLiteral("没有保存“%1”：%2").arg(name, WriteFailureReason(failure)));
  return false;
}

}  // namespace tavrin
