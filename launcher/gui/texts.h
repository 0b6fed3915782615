#pragma once
// The texts that the launcher shows, in one place.

#include <QString>
#include <filesystem>

#include "launcher/core/launcher_paths.h"

namespace tavrin::texts {

// The launcher's application title: the title of its message boxes.
inline QString ApplicationTitle() { return QStringLiteral("提示"); }

inline QString StartCaption() { return QStringLiteral("开始使用"); }
inline QString Welcome(const QString& own_name) { return QStringLiteral("欢迎使用") + own_name; }

inline QString NewVersionMessage() { return QStringLiteral("发现软件有新版本，请先升级！"); }
inline QString OkCaption() { return QStringLiteral("确  定"); }  // two spaces on purpose
inline QString BaseNamePlaceholder() { return QStringLiteral("Text3"); }
// The prompt's message in place of NewVersionMessage when OK cannot download.
inline QString SystemManagedUpdate() {
  return QStringLiteral("此安装由系统的软件包管理器更新，这里不下载任何内容。");
}
inline QString UpdateUnderWay() {
  return QStringLiteral("另一个升级正在进行，请等它完成。");
}

inline QString CannotStart(const QString& path) {
  return QStringLiteral("无法启动程序：\n%1").arg(path);
}
inline QString CannotWrite(const QString& path) {
  return QStringLiteral("无法写入文件：\n%1").arg(path);
}
inline QString CannotOpen(const QString& path) {
  return QStringLiteral("无法打开文件：\n%1").arg(path);
}

}  // namespace tavrin::texts

namespace tavrin {

// Paths and UTF-8 texts of the core as Qt texts, and back.
inline QString QStringFromPath(const std::filesystem::path& path) {
  return QString::fromStdString(Utf8FromPath(path));
}
inline std::filesystem::path PathFromQString(const QString& text) {
  return PathFromUtf8(text.toStdString());
}

}  // namespace tavrin
