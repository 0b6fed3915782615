// Dremlin, the avatar tool: one window, served until it is closed.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QWindow>
#include <exception>
#include <memory>

#include "common/qt/qt_translations.h"
#include "tool/gui/main_window.h"
#include "tool/gui/qt_dialog_host.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tavrin::LoadQtTranslations(app);
  // The tool's folder, not wherever it was started from.
  QDir::setCurrent(QCoreApplication::applicationDirPath());

  tavrin::QtDialogHost dialogs;
  std::unique_ptr<tavrin::MainWindow> window;
  try {
    window = std::make_unique<tavrin::MainWindow>(dialogs);
    window->winId();  // the native window, still hidden
  } catch (const std::exception&) {
    window.reset();
  }
  if (window == nullptr || window->windowHandle() == nullptr ||
      window->windowHandle()->handle() == nullptr) {
    QMessageBox::critical(nullptr, QStringLiteral("Tavrin"),
                          QStringLiteral("无法创建主窗口，程序将退出。"));
    return 1;
  }
  dialogs.SetOwner(window.get());
  window->ShowCentred();
  return QApplication::exec();
}
