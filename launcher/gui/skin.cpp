#include "launcher/gui/skin.h"

#include <QApplication>
#include <QFile>

#include "launcher/gui/texts.h"

namespace tavrin {

namespace {

// A skin is a page or two of style rules; anything far larger is not one.
constexpr qint64 kMaxSkinBytes = qint64{1} << 20;

}  // namespace

bool ApplySkin(const std::filesystem::path& skin_file) {
  QFile file(QStringFromPath(skin_file));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSkinBytes) return false;
  const QByteArray bytes = file.read(kMaxSkinBytes + 1);
  if (bytes.size() > kMaxSkinBytes || file.error() != QFileDevice::NoError) return false;
  qApp->setStyleSheet(QString::fromUtf8(bytes));
  return true;
}

}  // namespace tavrin
