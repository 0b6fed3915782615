#pragma once
// Qt's own texts (file dialogs, their buttons, the replace question, the
// message boxes' buttons) in the language of the programs' own texts.

#include <QLocale>

#include <initializer_list>

class QCoreApplication;

namespace tavrin {

// The programs speak Chinese whatever the desktop's language, so their
// dialogs do too: the desktop's own form of Chinese where it is set to one,
// else simplified Chinese.
QLocale QtTextsLocale(const QLocale& desktop);

// Installs Qt's translation catalogues for QtTextsLocale(QLocale::system())
// from Qt's translations folder. "qt" gathers the catalogues of the Qt
// modules; WebEngine has its own, "qtwebengine". Gives false, leaving Qt's
// English, where none of them is installed.
bool LoadQtTranslations(QCoreApplication& app,
                        std::initializer_list<const char*> catalogues = {"qt"});

}  // namespace tavrin
