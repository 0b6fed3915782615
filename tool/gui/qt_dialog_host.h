#pragma once
// The dialogs a person answers: Qt's own file chooser (not the desktop's,
// so every desktop shows the same one) and Qt message boxes.

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "gui/dialog_host.h"

namespace tavrin {

// The chooser's list of file types for a filter text, one Qt name filter per
// entry ("description (patterns)"). An entry without a pattern lists every
// file: the tool recognises pictures by their first bytes, not by their
// names, so hiding files would only hide pictures.
QStringList NameFilters(const std::string& filter);

// Where a dialog with no file name yet opens: the user's Pictures folder,
// or the home folder where there is none.
QString PicturesFolder();

// A QFileDialog built from one dialog's stored settings. It checks the
// rules that QFileDialog leaves open (PathMustExist, CreatePrompt) and adds
// the default extension to a typed name without one before any other check,
// so the question about replacing a file names the file that is written.
class FileChooser : public QFileDialog {
  Q_OBJECT

 public:
  explicit FileChooser(const CommonDlg& settings, QWidget* parent = nullptr);

  // The full path confirmed by the person, with the default extension.
  QString ChosenPath() const;

 protected:
  void accept() override;

 private:
  CommonDlg settings_;
};

class QtDialogHost : public DialogHost {
 public:
  // File dialogs are modal to `owner`, the main window, once it is set; the
  // notice and the error box have no owner and block every window of the
  // tool while they are open.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void ShowNotice(const QString& text) override;
  bool RunFileDialog(CommonDlg& dialog) override;
  void ShowError(const QString& text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace tavrin
