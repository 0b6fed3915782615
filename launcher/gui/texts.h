#pragma once
// The texts that the launcher shows, in one place.

#include <QString>
#include <filesystem>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/launcher_texts.h"

namespace tavrin::texts {

// The launcher's application title: the title of its message boxes.
inline QString ApplicationTitle() { return QString::fromUtf8(launcher_texts::kMessageTitle); }

inline QString StartCaption() { return QStringLiteral("开始使用"); }
inline QString Welcome(const QString& own_name) {
  return QString::fromStdString(launcher_texts::Welcome(own_name.toStdString()));
}

inline QString NewVersionMessage() { return QStringLiteral("发现软件有新版本，请先升级！"); }
inline QString OkCaption() { return QStringLiteral("确  定"); }  // two spaces on purpose
inline QString BaseNamePlaceholder() { return QStringLiteral("Text3"); }
// The prompt's message in place of NewVersionMessage when OK cannot download.
inline QString SystemManagedUpdate() {
  return QStringLiteral("此安装由系统的软件包管理器更新，这里不下载任何内容。");
}
inline QString UpdateUnderWay() { return QStringLiteral("另一个升级正在进行，请等它完成。"); }

inline QString CannotStart(const QString& path) {
  return QString::fromStdString(launcher_texts::CannotStart(PathFromUtf8(path.toStdString())));
}
inline QString CannotWrite(const QString& path) {
  return QString::fromStdString(launcher_texts::CannotWrite(PathFromUtf8(path.toStdString())));
}
inline QString CannotOpen(const QString& path) {
  return QString::fromStdString(launcher_texts::CannotOpen(PathFromUtf8(path.toStdString())));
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
