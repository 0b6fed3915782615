// Qt's own texts in the launcher's windows speak Chinese like the rest.

#include "common/qt/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace tavrin {
namespace {

// Each row pairs a desktop locale with the locale whose Qt texts get loaded: the English desktop
// falls back to Simplified (zh_CN), and only the Traditional-script Taiwan desktop gets zh_TW.
TEST(LauncherQtTranslationsTest, TheDesktopsChineseOrElseSimplified) {
  const struct {
    QLocale desktop;
    const char* texts;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "zh_CN"},
      {QLocale(QLocale::Chinese, QLocale::China), "zh_CN"},
      {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "zh_TW"},
  };
  for (const auto& c : cases) EXPECT_EQ(QtTextsLocale(c.desktop).name(), c.texts);
}

// The welcome and error boxes' button.
TEST(LauncherQtTranslationsTest, MessageBoxButtonsAreChinese) {
  // Installs translators on the one shared application, so the loop at the end removes and deletes
  // each QTranslator child; otherwise later tests in the run would still see translated Qt texts.
  ASSERT_TRUE(LoadQtTranslations(*qApp));
  QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
  // The standard Ok button takes its text from Qt's own translation, not from the launcher's
  // texts.
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
  for (auto* translator : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

}  // namespace
}  // namespace tavrin
