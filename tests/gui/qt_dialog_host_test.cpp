// The real chooser and message boxes, answered the way a person would: by
// typing into the name field and pressing the buttons.

#include "tool/gui/qt_dialog_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/qt/qt_translations.h"
#include "tests/gui/qt_printers.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

using test::TempFolder;

// Runs `step` as soon as the event loop of the next modal window (the
// chooser, or a box it opens) is running.
void WhenModal(std::function<void(QWidget*)> step) {
  QTimer::singleShot(0, qApp,
                     [step = std::move(step)] { step(QApplication::activeModalWidget()); });
}

void Type(QWidget* chooser, const QString& name) {
  auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

void Press(QWidget* chooser, QDialogButtonBox::StandardButton which) {
  auto* buttons = chooser->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPushButton* button = buttons->button(which);
  if (button == nullptr) {
    // The chooser names its accept button "Open" or "Save".
    button = buttons->button(QDialogButtonBox::Open) != nullptr
                 ? buttons->button(QDialogButtonBox::Open)
                 : buttons->button(QDialogButtonBox::Save);
  }
  ASSERT_NE(button, nullptr);
  button->click();
}

void Answer(QWidget* box, QMessageBox::StandardButton which) {
  auto* message = qobject_cast<QMessageBox*>(box);
  ASSERT_NE(message, nullptr);
  message->button(which)->click();
}

TEST(NameFiltersTest, EntriesShowTheirDescriptionAndAnEmptyPatternListsEverything) {
  EXPECT_EQ(NameFilters("图片文件(*.jpg)|*.jpg|*.gif"),
            (QStringList{QString::fromUtf8("图片文件(*.jpg) (*.jpg)"), "*.gif (*)"}));
  EXPECT_EQ(NameFilters("Pictures|*.jpg;*.gif"), QStringList{"Pictures (*.jpg *.gif)"});
  EXPECT_TRUE(NameFilters("").isEmpty());
}

TEST(FileChooserTest, BuiltFromTheStoredSettings) {
  CommonDlg open = StoredDialog(1);
  open.file_name = "/tmp/previous.jpg";
  FileChooser chooser(open);
  EXPECT_TRUE(chooser.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(chooser.fileMode(), QFileDialog::ExistingFile);
  // Open dialogs give the chosen file as it is; the extension is for typed
  // names in save dialogs.
  EXPECT_EQ(chooser.defaultSuffix(), "");
  // With the details hidden, Qt names the selected entry by its description.
  EXPECT_EQ(chooser.selectedNameFilter(), QString::fromUtf8("图片文件(*.jpg)"));
  EXPECT_EQ(chooser.findChild<QLineEdit*>("fileNameEdit")->text(), "previous.jpg");
  EXPECT_EQ(chooser.directory().absolutePath(), "/tmp");
  // The list shows the descriptions as they are written.
  auto* types = chooser.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->itemText(0), QString::fromUtf8("图片文件(*.jpg)"));
  EXPECT_EQ(types->itemText(1), "*.gif");

  FileChooser save(StoredDialog(2));
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(save.defaultSuffix(), "jpg");
  EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(FileChooserTest, ProposesAtMost259CharactersOfTheStoredName) {
  // "/tmp/" and 300 letters: the chooser gets the first 259 characters.
  CommonDlg save = StoredDialog(2);
  save.file_name = "/tmp/" + std::string(300, 'n');
  FileChooser chooser(save);
  EXPECT_EQ(chooser.findChild<QLineEdit*>("fileNameEdit")->text(), QString(254, u'n'));
  EXPECT_EQ(chooser.directory().absolutePath(), "/tmp");
  EXPECT_EQ(save.file_name.size(), 305u) << "the stored name itself stays whole";
}

TEST(QtTranslationsTest, QtTextsFollowTheToolInChinese) {
  const struct {
    QLocale desktop;
    QLocale texts;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Chinese, QLocale::China)},
      {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Chinese, QLocale::China)},
      {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::Chinese, QLocale::China)},
      {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
       QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QtTextsLocale(c.desktop).name(), c.texts.name()) << c.desktop.name().toStdString();
  }
}

// With Qt's own translations loaded, the chooser's buttons speak Chinese
// beside the tool's Chinese list of file types.
TEST(QtTranslationsTest, TheChooserSpeaksChinese) {
  ASSERT_TRUE(LoadQtTranslations(*qApp));
  const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
  for (int number : {1, 2}) {
    FileChooser chooser(StoredDialog(number));
    auto* buttons = chooser.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
      EXPECT_TRUE(button->text().contains(chinese))
          << number << " " << button->text().toStdString();
    }
  }
  QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(chinese));
  for (auto* translator : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

class QtDialogHostTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  QtDialogHost host_;
};

TEST_F(QtDialogHostTest, ATypedNameWithoutExtensionGetsJpg) {
  CommonDlg save = StoredDialog(2);
  save.initial_dir = folder_ / "";
  WhenModal([](QWidget* chooser) {
    Type(chooser, "avatar");
    Press(chooser, QDialogButtonBox::Save);
  });
  ASSERT_TRUE(host_.RunFileDialog(save));
  EXPECT_EQ(save.file_name, folder_ / "avatar.jpg");
}

// An open dialog gives the file that is there: a chosen file without an
// extension as it is, a typed name that is there only with ".jpg" with it.
TEST_F(QtDialogHostTest, AnOpenDialogGivesTheFileThatIsThere) {
  std::ofstream(folder_ / "photo") << "BM";
  std::ofstream(folder_ / "typed.jpg") << "BM";
  const struct {
    int dialog;
    const char* typed;
    const char* chosen;
  } cases[] = {
      {1, "photo", "photo"},
      {4, "photo", "photo"},
      {1, "typed", "typed.jpg"},
  };
  for (const auto& c : cases) {
    CommonDlg open = StoredDialog(c.dialog);
    open.initial_dir = folder_ / "";
    const QString typed = QString::fromUtf8(c.typed);
    WhenModal([typed](QWidget* chooser) {
      Type(chooser, typed);
      // A box saying the file is not there would be a failure; close it.
      WhenModal([](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) message->reject();
      });
      QTest::keyClick(chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                      Qt::Key_Return);
      if (QApplication::activeModalWidget() == chooser) Press(chooser, QDialogButtonBox::Cancel);
    });
    ASSERT_TRUE(host_.RunFileDialog(open)) << c.dialog << " " << c.typed;
    EXPECT_EQ(open.file_name, folder_ / c.chosen) << c.dialog << " " << c.typed;
  }
}

// A dialog that has not been used yet opens in the Pictures folder, or the
// home folder without one; once a file was chosen, in that file's folder.
TEST_F(QtDialogHostTest, AFirstDialogOpensWherePicturesAre) {
  const QByteArray saved_home = qgetenv("HOME");
  const QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");
  const std::string home = folder_ / "home";
  std::filesystem::create_directories(home + "/.config");
  qputenv("HOME", QByteArray::fromStdString(home));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home + "/.config"));

  EXPECT_EQ(FileChooser(StoredDialog(1)).directory().absolutePath(), QString::fromStdString(home));
  std::filesystem::create_directory(home + "/Pictures");
  for (int number : {1, 2, 3, 4}) {
    EXPECT_EQ(FileChooser(StoredDialog(number)).directory().absolutePath(),
              QString::fromStdString(home + "/Pictures"))
        << number;
  }
  std::filesystem::create_directory(folder_ / "chosen");
  CommonDlg used = StoredDialog(2);
  used.file_name = folder_ / "chosen/avatar.jpg";
  EXPECT_EQ(FileChooser(used).directory().absolutePath(),
            QString::fromStdString(folder_ / "chosen"));

  qputenv("HOME", saved_home);
  if (saved_config.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved_config);
  }
}

TEST_F(QtDialogHostTest, CancelKeepsTheFileName) {
  CommonDlg save = StoredDialog(2);
  save.file_name = folder_ / "before.jpg";
  WhenModal([](QWidget* chooser) {
    Type(chooser, "other");
    Press(chooser, QDialogButtonBox::Cancel);
  });
  EXPECT_FALSE(host_.RunFileDialog(save));
  EXPECT_EQ(save.file_name, folder_ / "before.jpg");
}

TEST_F(QtDialogHostTest, ReplacingAFileAsksFirst) {
  std::ofstream(folder_ / "old.jpg") << "old";
  CommonDlg save = StoredDialog(2);
  save.initial_dir = folder_ / "";
  bool asked_twice = false;
  WhenModal([&asked_twice](QWidget* chooser) {
    Type(chooser, "old");
    // "No" keeps the chooser open; the second time "Yes" confirms.
    WhenModal([&asked_twice, chooser](QWidget* box) {
      Answer(box, QMessageBox::No);
      WhenModal([&asked_twice, chooser](QWidget* again) {
        EXPECT_EQ(again, chooser);
        WhenModal([&asked_twice](QWidget* box2) {
          asked_twice = true;
          Answer(box2, QMessageBox::Yes);
        });
        Press(chooser, QDialogButtonBox::Save);
      });
    });
    Press(chooser, QDialogButtonBox::Save);
  });
  ASSERT_TRUE(host_.RunFileDialog(save));
  EXPECT_TRUE(asked_twice);
  EXPECT_EQ(save.file_name, folder_ / "old.jpg");
}

TEST_F(QtDialogHostTest, AnOpenDialogRefusesAMissingFile) {
  CommonDlg open = StoredDialog(1);
  open.initial_dir = folder_ / "";
  bool open_enabled = true;
  WhenModal([&open_enabled](QWidget* chooser) {
    Type(chooser, "missing.jpg");
    // The chooser does not offer to open what is not there.
    QPushButton* open_button =
        chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    ASSERT_NE(open_button, nullptr);
    open_enabled = open_button->isEnabled();
    open_button->click();
    if (QApplication::activeModalWidget() == chooser) Press(chooser, QDialogButtonBox::Cancel);
  });
  EXPECT_FALSE(host_.RunFileDialog(open));
  EXPECT_FALSE(open_enabled);
  EXPECT_TRUE(open.file_name.empty());
}

TEST_F(QtDialogHostTest, ASaveIntoAMissingFolderIsRefused) {
  CommonDlg save = StoredDialog(2);
  save.initial_dir = folder_ / "";
  bool refused = false;
  const QString missing = QString::fromStdString(folder_ / "missing/avatar.jpg");
  WhenModal([&refused, missing](QWidget* chooser) {
    Type(chooser, missing);
    WhenModal([&refused, chooser](QWidget* box) {
      refused = qobject_cast<QMessageBox*>(box) != nullptr;
      if (refused) qobject_cast<QMessageBox*>(box)->accept();
      Press(chooser, QDialogButtonBox::Cancel);
    });
    Press(chooser, QDialogButtonBox::Save);
  });
  EXPECT_FALSE(host_.RunFileDialog(save));
  EXPECT_TRUE(refused);
}

TEST_F(QtDialogHostTest, TheNoticeHasItsCaptionOneButtonAndNoIcon) {
  WhenModal([](QWidget* box) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->windowTitle(), QString::fromUtf8("信息："));
    EXPECT_EQ(message->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(message->buttons().size(), 1);
    EXPECT_EQ(message->text(),
              QString::fromUtf8("请用100×100的图片打开！\n没有的请在工具的右边进行更改！"));
    message->button(QMessageBox::Ok)->click();
  });
  host_.ShowNotice(kNoticeText);
}

}  // namespace
}  // namespace tavrin
