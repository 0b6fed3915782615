/*
 * Picks a Chinese locale for Qt's own texts and installs Qt's translation catalogues for it, one
 * translator per catalogue.
 */
#include "common/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrin {

QLocale QtTextsLocale(const QLocale& desktop) {
  if (desktop.language() == QLocale::Chinese) return desktop;
  return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool LoadQtTranslations(QCoreApplication& app, std::initializer_list<const char*> catalogues) {
  bool loaded = false;
  for (const char* catalogue : catalogues) {
    // Parented to app, so an installed translator lives as long as the application. One that fails
    // to load or install is deleted at once.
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
