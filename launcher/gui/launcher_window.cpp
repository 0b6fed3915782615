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

// A web pane as the core sees it: the view is the pane, and its page the
// top-level document. Whether a page has a body is known only inside the
// page, so the script that sets the scroll setting looks for itself.
class LauncherWindow::WebPane final : public Pane, public PaneDocument {
 public:
  explicit WebPane(QWebEngineView* view) : view_(view) {}
  QWebEngineView* view() const { return view_; }

  PaneDocument* TopDocument() override { return this; }
  bool HasHtmlBody() const override { return true; }
  void SetBodyAttribute(std::string_view name, std::string_view value) override {
    if (name == "scroll" && value == "no")
      view_->page()->runJavaScript(QString::fromLatin1(kHideScrollBars));
  }
  void SetContextMenuSuppressed(bool suppressed) override {
    view_->setContextMenuPolicy(suppressed ? Qt::NoContextMenu : Qt::DefaultContextMenu);
  }

 private:
  QWebEngineView* view_;
};

LauncherWindow::LauncherWindow(LauncherHost& host, LauncherPaths paths, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      host_(host),
      handlers_(*this, std::move(paths)) {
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
  connect(start_, &QPushButton::clicked, this, [this] { handlers_.StartClicked(); });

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

  banner_ = std::make_unique<WebPane>(banner_pane_);
  page_ = std::make_unique<WebPane>(page_pane_);
  // The web view tells only of the whole page: its download and its
  // documents complete together. A failed load counts too: the pane then
  // holds the web view's error page.
  for (WebPane* pane : {banner_.get(), page_.get()}) {
    connect(pane->view(), &QWebEngineView::loadFinished, this, [this, pane](bool) {
      handlers_.DownloadComplete(*pane);
      handlers_.DocumentComplete(*pane);
    });
  }
}

LauncherWindow::~LauncherWindow() = default;

QWebEngineView* LauncherWindow::M_Dom() const {
  const Pane* pane = handlers_.M_Dom();
  return pane == banner_.get() ? banner_pane_ : pane == page_.get() ? page_pane_ : nullptr;
}

void LauncherWindow::NavigateBanner(const QUrl& url) { banner_pane_->load(url); }

void LauncherWindow::NavigatePage(const QUrl& url) { page_pane_->load(url); }

void LauncherWindow::ShowCentred() {
  CentreOnScreen(*this);
  show();
}

void LauncherWindow::ShowWelcome(std::string_view text) {
  host_.ShowWelcome(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool LauncherWindow::StartProgram(const std::filesystem::path& program) {
  return host_.StartProgram(QStringFromPath(program));
}

void LauncherWindow::ShowError(std::string_view text) {
  host_.ShowError(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void LauncherWindow::CloseWindow() { close(); }

void LauncherWindow::Quit(int status) { host_.Quit(status); }

bool LauncherWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == banner_pane_ && event->type() == QEvent::ChildPolished) {
    auto* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) static_cast<QWidget*>(child)->setFocusPolicy(Qt::ClickFocus);
  }
  return QWidget::eventFilter(watched, event);
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  handlers_.Closed();
}

}  // namespace tavrin
