#pragma once
// Qt's own texts (file dialogs, their buttons, the replace question, the
// message boxes' buttons) in the language of the program's own texts.

#include <QLocale>

class QCoreApplication;

namespace tavrin {

// The program speaks Chinese whatever the desktop's language, so its dialogs
// do too: the desktop's own form of Chinese where it is set to one, else
// simplified Chinese.
QLocale QtTextsLocale(const QLocale& desktop);

// Installs Qt's translations for QtTextsLocale(QLocale::system()) from Qt's
// translations folder. Gives false, leaving Qt's English, where they are
// not installed.
bool LoadQtTranslations(QCoreApplication& app);

}  // namespace tavrin
