#pragma once
// The page of a launcher pane. A pane shows pages and nothing else: a page
// opens no dialog (alert, confirm, prompt, a file chooser, a password
// request), no new window, no download, and every permission it asks for
// (location, camera, microphone, notifications, full screen, ...) is
// refused. So no page can stop the person from using the window.

#include <QWebEnginePage>

namespace tavrin {

class PanePage : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit PanePage(QObject* parent = nullptr);

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                        QString* result) override;
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_types) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace tavrin
