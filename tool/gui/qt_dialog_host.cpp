#include "tool/gui/qt_dialog_host.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace tavrin {
namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Stored texts end lines Windows-style; a Qt label wants '\n' alone.
QString ForLabel(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

QStringList NameFilters(const std::string& filter) {
  QStringList filters;
  for (const FilterEntry& entry : ParseFilter(filter)) {
    // Patterns are separated by ';' in filter texts and by spaces in Qt's.
    QString patterns = FromUtf8(entry.pattern).replace(u';', u' ').simplified();
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    filters << QStringLiteral("%1 (%2)").arg(FromUtf8(entry.description), patterns);
  }
  return filters;
}

FileChooser::FileChooser(const CommonDlg& settings, QWidget* parent)
    : QFileDialog(parent), settings_(settings) {
  setOption(QFileDialog::DontUseNativeDialog);
  // The list shows the descriptions alone, the patterns stay behind them.
  setOption(QFileDialog::HideNameFilterDetails);
  if (settings.kind == DialogKind::kSave) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, !settings.overwrite_prompt);
  } else {
    setAcceptMode(QFileDialog::AcceptOpen);
    // Of FileMustExist and CreatePrompt the first decides: a name that is not
    // there is refused instead of offered for creation.
    setFileMode(settings.file_must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!settings.title.empty()) setWindowTitle(FromUtf8(settings.title));

  const QStringList filters = NameFilters(settings.filter);
  if (!filters.isEmpty()) {
    setNameFilters(filters);
    selectNameFilter(
        filters[FirstFilterEntry(settings.filter_index, static_cast<int>(filters.size()))]);
  }
  if (!settings.initial_dir.empty()) {
    setDirectory(FromUtf8(settings.initial_dir));
  } else if (settings.file_name.empty()) {
    // Nothing chosen yet: start where a person keeps pictures, not in the
    // folder the tool was started from.
    setDirectory(PicturesFolder());
  }
  // QFileDialog drops a leading '.' itself. It would also add the suffix to
  // an existing file chosen in an open dialog, which then names a file that
  // is not there; open dialogs apply the extension in accept() instead.
  if (settings.kind == DialogKind::kSave) setDefaultSuffix(FromUtf8(settings.default_ext));
  // As on Windows, at most 259 characters of the stored name are proposed.
  if (!settings.file_name.empty()) selectFile(FromUtf8(ProposedFileName(settings)));
}

QString FileChooser::ChosenPath() const {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return {};
  return FromUtf8(ConfirmedPath(settings_, files.first().toStdString()));
}

void FileChooser::accept() {
  const QString path = ChosenPath();
  // A name typed without its extension in an open dialog: the chooser's own
  // check for an existing file must see the file that will be opened.
  if (settings_.kind == DialogKind::kOpen && !selectedFiles().isEmpty() &&
      path != selectedFiles().first()) {
    selectFile(path);
  }
  const QFileInfo info(path);
  if (!path.isEmpty() && !info.isDir()) {
    if (settings_.path_must_exist && !info.absoluteDir().exists()) {
      QMessageBox::warning(this, windowTitle(),
                           QStringLiteral("%1\n路径不存在。\n请检查路径是否正确。")
                               .arg(QDir::toNativeSeparators(path)));
      return;
    }
    if (settings_.kind == DialogKind::kOpen && settings_.create_prompt &&
        !settings_.file_must_exist && !info.exists() &&
        QMessageBox::question(this, windowTitle(),
                              QStringLiteral("%1\n该文件不存在。\n要创建该文件吗？")
                                  .arg(QDir::toNativeSeparators(path))) != QMessageBox::Yes) {
      return;
    }
  }
  QFileDialog::accept();
}

void QtDialogHost::ShowNotice(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kNoticeCaption, ForLabel(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool QtDialogHost::RunFileDialog(CommonDlg& dialog) {
  FileChooser chooser(dialog, owner_);
  chooser.setWindowModality(Qt::ApplicationModal);
  if (chooser.exec() != QDialog::Accepted) return false;
  const QString path = chooser.ChosenPath();
  if (path.isEmpty()) return false;
  dialog.file_name = path.toStdString();
  return true;
}

void QtDialogHost::ShowError(const QString& text) {
  const QString caption = QString::fromUtf8(texts::kErrorCaption.data(),
                                            static_cast<qsizetype>(texts::kErrorCaption.size()));
  QMessageBox box(QMessageBox::Warning, caption, ForLabel(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace tavrin
