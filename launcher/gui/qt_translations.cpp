/*
 * Installs Qt's and WebEngine's translations for a Chinese locale derived from the desktop's
 * locale.
 */
#include "launcher/gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrin {

QLocale QtTextsLocale(const QLocale& desktop) {
  // A desktop locale such as zh_TW keeps its own form of Chinese, while en_US becomes zh_CN.
  if (desktop.language() == QLocale::Chinese) return desktop;
  return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool LoadQtTranslations(QCoreApplication& app) {
  // "qt" gathers the catalogues of the Qt modules; WebEngine has its own.
  bool loaded = false;
  for (const char* catalogue : {"qt", "qtwebengine"}) {
    // Parented to the app, an installed translator lives as long as the app. One that fails is
    // deleted, and one catalogue loading is enough for true.
    auto* translator = new QTranslator(&app);
    if (translator->load(QtTextsLocale(QLocale::system()), QString::fromLatin1(catalogue),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator)) {
      loaded = true;
    } else {
      delete translator;
    }
  }
  return loaded;
}

}  // namespace tavrin
