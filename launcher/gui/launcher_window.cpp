#include "launcher/gui/launcher_window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "common/qt/window_icon.h"
#include "launcher/gui/pane_page.h"
#include "launcher/gui/texts.h"
#include "launcher/gui/window_placement.h"

namespace tavrin {

namespace {

// Runs in the top-level document after every completed load of a pane, so
// frames inside the page keep their scroll bars. Pages without a body (a
// frameset, an image) are left as they are.
constexpr char kHideScrollBars[] = R"js(
(function () {
  var body = document.body;
  if (body) { body.scroll = 'no'; body.style.overflow = 'hidden'; }
  if (document.documentElement) document.documentElement.style.overflow = 'hidden';
})();
)js";

// A borderless frame at `frame_rect` that clips a web pane placed at
// `pane_rect` inside it.
QWebEngineView* AddCroppedPane(QWidget* window, QFrame*& frame, const QString& frame_name,
                               const QRect& frame_rect, const QString& pane_name,
                               const QRect& pane_rect) {
  frame = new QFrame(window);
  frame->setObjectName(frame_name);
  frame->setFrameShape(QFrame::NoFrame);
  frame->setGeometry(frame_rect);

  auto* pane = new QWebEngineView(frame);
  pane->setObjectName(pane_name);
  pane->setPage(new PanePage(pane));
  pane->setGeometry(pane_rect);
  // Scroll bars go from the top-level page only, once it has loaded
  // (kHideScrollBars); frames inside it keep theirs.
  pane->setContextMenuPolicy(Qt::DefaultContextMenu);
  return pane;
}

}  // namespace

LauncherWindow::LauncherWindow(LauncherHost& host, LauncherPaths paths, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      host_(host),
      paths_(std::move(paths)) {
  setObjectName(QStringLiteral("Form1"));
  setFixedSize(kClientSize);
  setWindowIcon(WindowIconSet());

  banner_pane_ = AddCroppedPane(this, banner_frame_, QStringLiteral("Frame1"), QRect(0, 8, 488, 65),
                           QStringLiteral("WebBrowser1"), QRect(-8, 0, 497, 73));
  page_pane_ = AddCroppedPane(this, page_frame_, QStringLiteral("Frame3"), QRect(8, 80, 521, 97),
                         QStringLiteral("WebBrowser2"), QRect(-224, -40, 972, 5301));

  start_ = new QPushButton(texts::StartCaption(), this);
  start_->setObjectName(QStringLiteral("Command3"));
  start_->setGeometry(288, 192, 81, 25);
  // As on the desktop the launcher comes from, Enter presses the focused button.
  start_->setAutoDefault(true);
  connect(start_, &QPushButton::clicked, this, &LauncherWindow::OnStartClicked);

  // Tab moves between the start button and the page pane; the banner pane
  // takes the focus only when clicked. The web view paints through a child
  // widget that it may replace at any time, so each new child is tamed too.
  banner_pane_->setFocusPolicy(Qt::ClickFocus);
  for (QWidget* child : banner_pane_->findChildren<QWidget*>()) {
    child->setFocusPolicy(Qt::ClickFocus);
  }
  banner_pane_->installEventFilter(this);
  setTabOrder(start_, page_pane_);
  start_->setFocus();

  for (QWebEngineView* pane : {banner_pane_, page_pane_}) {
    connect(pane, &QWebEngineView::loadFinished, this,
            [this, pane](bool) { OnPaneLoadFinished(pane); });
  }
}

void LauncherWindow::NavigateBanner(const QUrl& url) { banner_pane_->load(url); }

void LauncherWindow::NavigatePage(const QUrl& url) { page_pane_->load(url); }

void LauncherWindow::ShowCentred() {
  CentreOnScreen(*this);
  show();
}

void LauncherWindow::OnPaneLoadFinished(QWebEngineView* pane) {
  // A failed load counts too: the pane then holds the web view's error page.
  if (m_dom_ && m_dom_ != pane) m_dom_->setContextMenuPolicy(Qt::DefaultContextMenu);
  m_dom_ = pane;
  m_dom_->setContextMenuPolicy(Qt::NoContextMenu);
  pane->page()->runJavaScript(QString::fromLatin1(kHideScrollBars));
}

void LauncherWindow::OnStartClicked() {
  host_.ShowWelcome(texts::Welcome(QString::fromStdString(paths_.own_name)));
  const QString tool =
      QStringFromPath(paths_.File(ExecutableName(kToolProgramName)));
  if (!host_.StartProgram(tool)) {
    host_.ShowError(texts::CannotStart(tool));
    host_.Quit(1);
    return;
  }
  close();
}

bool LauncherWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == banner_pane_ && event->type() == QEvent::ChildPolished) {
    auto* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) static_cast<QWidget*>(child)->setFocusPolicy(Qt::ClickFocus);
  }
  return QWidget::eventFilter(watched, event);
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  host_.Quit(0);
}

}  // namespace tavrin
