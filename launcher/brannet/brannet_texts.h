/*
 * Returns each text and button label of the updater window as a QString built from a literal, in
 * one language only. The two that name a version fill it into the %1 placeholder with
 * QString::arg, so callers pass the release's version string and never format the text themselves.
 */
#pragma once
// The texts that Brannet shows, in one place.

#include <QString>

namespace tavrin::brannet_texts {

inline QString Title() { return QStringLiteral("软件升级"); }
inline QString Checking() { return QStringLiteral("正在校验并安装新版本，请稍候……"); }
inline QString Downloading() { return QStringLiteral("正在重新下载新版本……"); }
// Installed("2.1") puts 2.1 where %1 stands and tells the user that the new version is being
// started.
inline QString Installed(const QString& version) {
  return QStringLiteral("新版本 %1 已安装，正在启动……").arg(version);
}
inline QString DownloadFailed() {
  return QStringLiteral("新版本下载失败。可以重试，或者继续使用当前版本。");
}
inline QString SignatureRefused() {
  return QStringLiteral(
      "下载的文件没有通过签名校验，可能已被篡改或损坏。文件已删除，没有安装任何内容。");
}
// Says the downloaded version is not newer than the installed one and was refused; %1 is the
// downloaded version.
inline QString Rollback(const QString& version) {
  return QStringLiteral("下载的版本 %1 不比已安装的版本新，已拒绝安装。").arg(version);
}
inline QString BundleRefused() {
  return QStringLiteral("更新包的内容不符合要求，已删除，没有安装任何内容。");
}
inline QString Waiting() { return QStringLiteral("另一个升级正在进行，请稍候……"); }
inline QString WriteFailed() {
  return QStringLiteral("无法写入程序所在的文件夹（磁盘可能已满），新版本没有安装，当前版本完好。");
}
// Unlike WriteFailed, this one says the swap stopped part way and that the next start will restore
// a complete version.
inline QString Unfinished() {
  return QStringLiteral(
      "无法写入程序所在的文件夹，升级没有完成。下次启动时会自动恢复成一个完整的版本。");
}
// Names config.ini literally and asks the user to replace the link with a plain file before
// retrying.
inline QString ConfigIsLink() {
  return QStringLiteral(
      "config.ini "
      "是一个符号链接，升级不会改动它指向的文件。请把它换成普通文件后重试，没有安装任何内容。");
}
inline QString SystemManaged() {
  return QStringLiteral("此副本由系统的软件包管理器更新，这里不做任何更改。");
}
inline QString CannotStartNew() { return QStringLiteral("新版本已安装，但无法启动。"); }
inline QString Retry() { return QStringLiteral("重试"); }
inline QString UseCurrent() { return QStringLiteral("使用当前版本"); }

}  // namespace tavrin::brannet_texts
