/*
 * Gives each launcher pane a page that refuses what a page may ask of the user or the desktop. The
 * constructor switches off script-opened windows and clipboard access, and turns down permission,
 * full-screen, protocol-handler, file-system, login and download requests. The overrides answer
 * script dialogs, the file chooser and new windows without showing anything.
 */
#include "launcher/gui/pane_page.h"

#include <QAuthenticator>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

namespace tavrin {

PanePage::PanePage(QObject* parent) : QWebEnginePage(parent) {
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);

  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, Feature feature) {
            // Records a refusal for this origin and feature, so the request fails as if the user
            // had said no.
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
          });
  connect(this, &QWebEnginePage::fullScreenRequested, this,
          [](QWebEngineFullScreenRequest request) { request.reject(); });
  connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
          [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
  connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
          [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
  // A null authenticator cancels the request instead of asking for a password.
  connect(this, &QWebEnginePage::authenticationRequired, this,
          [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
  connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
          [](const QUrl&, QAuthenticator* authenticator, const QString&) {
            *authenticator = QAuthenticator();
          });
  // The profile is shared by both panes; each page cancels its own downloads.
  connect(profile(), &QWebEngineProfile::downloadRequested, this,
          [this](QWebEngineDownloadRequest* download) {
            // Every page on the shared profile hears this signal, so the page check keeps each
            // pane from cancelling the other's download.
            if (download->page() == this) download->cancel();
          });
}

void PanePage::javaScriptAlert(const QUrl&, const QString&) {}

// Returning false reads to the page as a cancelled confirm.
bool PanePage::javaScriptConfirm(const QUrl&, const QString&) { return false; }

bool PanePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
  // The prompt counts as cancelled, and `result` is left untouched.
  return false;
}

QStringList PanePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
  // An empty list means no file was chosen.
  return {};
}

// With no page returned, a request for a new window is dropped.
QWebEnginePage* PanePage::createWindow(WebWindowType) { return nullptr; }

}  // namespace tavrin
