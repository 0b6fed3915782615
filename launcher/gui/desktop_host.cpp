/*
 * Carries out the shell's requests with Qt: modal message boxes built by MakeBox, detached program
 * starts, and ending the event loop.
 */
#include "launcher/gui/desktop_host.h"

#include <QApplication>
#include <QProcess>

#include "launcher/gui/texts.h"

namespace tavrin {

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QWidget* parent) {
  // Ok is both the default and the escape button, so Enter and Esc each close the box. Without a
  // parent, the box takes the application's icon.
  auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  box->setWindowIcon(parent ? parent->windowIcon() : QApplication::windowIcon());
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeWelcomeBox(const QString& text, QWidget* parent) {
  return MakeBox(QMessageBox::Information, texts::ApplicationTitle(), text, parent);
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent) {
  return MakeBox(QMessageBox::Critical, texts::ApplicationTitle(), text, parent);
}

void DesktopHost::ShowWelcome(const QString& text) {
  // exec blocks until the box closes, and the temporary unique_ptr then deletes it.
  MakeWelcomeBox(text, QApplication::activeWindow())->exec();
}

bool DesktopHost::StartProgram(const QString& path) {
  // A detached start: the launcher does not wait for the program, and the
  // program outlives the launcher.
  return QProcess::startDetached(path, {});
}

void DesktopHost::ShowError(const QString& text) {
  MakeErrorBox(text, QApplication::activeWindow())->exec();
}

// QCoreApplication::exit makes the running event loop return `status`.
void DesktopHost::Quit(int status) { QCoreApplication::exit(status); }

}  // namespace tavrin
