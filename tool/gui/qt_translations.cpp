/*
 * Installs Qt's own translated texts: a Chinese desktop locale is kept as it is, and any other
 * becomes simplified Chinese for China.
 */
#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrin {

QLocale QtTextsLocale(const QLocale& desktop) {
  if (desktop.language() == QLocale::Chinese) return desktop;
  return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool LoadQtTranslations(QCoreApplication& app) {
  // "qt" gathers the catalogues of every Qt module that has one.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QtTextsLocale(QLocale::system()), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // On a failed load the translator is deleted at once instead of staying a child of the app.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace tavrin
