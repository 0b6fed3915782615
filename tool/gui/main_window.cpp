#include "tool/gui/main_window.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <array>
#include <iterator>

#include "common/qt/window_icon.h"
#include "tool/assets/assets.h"
#include "tool/canvas/badge_canvas.h"
#include "tool/files/window_texts.h"
#include "tool/gui/canvas_pane.h"
#include "tool/gui/file_drop.h"
#include "tool/gui/resize_pane.h"

namespace tavrin {
namespace {

const QString kHint =
    QString::fromUtf8(texts::kHint.data(), static_cast<qsizetype>(texts::kHint.size()));

// 透明标签1: red text on the window's own background. Its stored width
// reaches past the client area; the window cuts it there.
class HintLabel : public QLabel {
 public:
  explicit HintLabel(QWidget* parent) : QLabel(kHint, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
    setPalette(colours);
  }

 protected:
  // A press on the hint line does nothing, and does not reach the window.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// The face the four picture buttons store: 宋体 at 12 pixels, normal weight.
// Systems without it fall back to another CJK face.
QFont CaptionFont() {
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

// What a button does when clicked; it works through the window's accessors.
using ButtonHandler = void (*)(MainWindow&);

struct ButtonLayout {
  const char* name;
  QRect place;
  const char* text;
  bool caption_font;
  int tab_position;  // 1 ... 8 after the canvas (0); Tab walks them in order and wraps
  ButtonHandler handler;
};

constexpr ButtonLayout kButtons[] = {
    {"按钮1",
     {20, 113, 60, 23},
     "更改图片",
     true,
     1,
     [](MainWindow& w) { ChangeCanvasPicture(w.canvas(), w.Dialog(1), w.host()); }},
    {"按钮2",
     {20, 136, 60, 23},
     "保存图片",
     true,
     2,
     [](MainWindow& w) { SaveCanvasPicture(w.canvas(), w.Dialog(2), w.host()); }},
    {"按钮4",
     {128, 8, 88, 24},
     "情侣红钻头像",
     false,
     4,
     [](MainWindow& w) { ApplyBadge(w.canvas().canvas(), RedDiamondOverlay()); }},
    {"按钮3",
     {128, 32, 88, 24},
     "iPhone头像",
     false,
     3,
     [](MainWindow& w) { ApplyBadge(w.canvas().canvas(), PhoneOverlay()); }},
    {"按钮5",
     {128, 56, 88, 24},
     "QQ会员头像",
     false,
     5,
     [](MainWindow& w) { ApplyBadge(w.canvas().canvas(), MemberOverlay()); }},
    {"按钮6",
     {128, 80, 88, 24},
     "SVIP头像",
     false,
     6,
     [](MainWindow& w) { ApplyBadge(w.canvas().canvas(), SvipOverlay()); }},
    {"按钮8",
     {312, 112, 60, 23},
     "更改图片",
     true,
     7,
     [](MainWindow& w) { ChangeBoxPicture(w.box(), w.Dialog(4), w.host()); }},
    {"按钮7",
     {312, 135, 60, 23},
     "保存图片",
     true,
     8,
     [](MainWindow& w) { SaveBoxPicture(w.box(), w.Dialog(3), w.host()); }},
};

// Each tab position 1 ... 8 is taken by exactly one button.
constexpr bool TabPositionsAreDistinct() {
  bool taken[std::size(kButtons) + 1] = {};
  for (const ButtonLayout& layout : kButtons) {
    const auto at = static_cast<std::size_t>(layout.tab_position);
    if (at < 1 || at > std::size(kButtons) || taken[at]) return false;
    taken[at] = true;
  }
  return true;
}
static_assert(TabPositionsAreDistinct());

}  // namespace

QPoint CentredPosition(const QRect& screen, const QSize& outer) {
  return {screen.x() + (screen.width() - outer.width()) / 2,
          screen.y() + (screen.height() - outer.height()) / 2};
}

QSize ClientSizeForFrame(const QMargins& frame) {
  return {std::max(MainWindow::kOuterSize.width() - frame.left() - frame.right(),
                   MainWindow::kControlsSize.width()),
          std::max(MainWindow::kOuterSize.height() - frame.top() - frame.bottom(),
                   MainWindow::kControlsSize.height())};
}

MainWindow::MainWindow(DialogHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(host),
      dialogs_{StoredDialog(1), StoredDialog(2), StoredDialog(3), StoredDialog(4)} {
  setWindowTitle(QStringLiteral("Tavrin"));
  // Until a frame shows up, the client area is the whole outer size.
  setFixedSize(kOuterSize);
  setWindowIcon(WindowIconSet());

  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);

  canvas_ = new CanvasWidget(this);
  canvas_->setObjectName(QStringLiteral("动画框1"));
  canvas_->move(7, 9);

  box_ = new PicBox(this);
  box_->setObjectName(QStringLiteral("图片框1"));
  box_->move(288, 8);
  box_->SetPicture(SampleBox());

  // The canvas first, then the buttons in their tab positions.
  std::array<QWidget*, std::size(kButtons) + 1> tab_order{canvas_};
  const QFont caption_font = CaptionFont();
  for (const ButtonLayout& layout : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(layout.text), this);
    button->setObjectName(QString::fromUtf8(layout.name));
    button->setGeometry(layout.place);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    if (layout.caption_font) button->setFont(caption_font);
    connect(button, &QPushButton::clicked, this,
            [this, handler = layout.handler] { handler(*this); });
    tab_order[static_cast<std::size_t>(layout.tab_position)] = button;
  }

  auto* hint = new HintLabel(this);
  hint->setObjectName(QStringLiteral("透明标签1"));
  hint->setGeometry(8, 168, 424, 16);

  for (std::size_t i = 1; i < tab_order.size(); ++i) setTabOrder(tab_order[i - 1], tab_order[i]);

  // A picture file dropped on a pane does what the pane's change button
  // does once its dialog has chosen the file.
  AcceptFileDrops(*canvas_, [this](const std::string& path) { LoadCanvasPicture(*canvas_, path); });
  AcceptFileDrops(*box_, [this](const std::string& path) { LoadBoxPicture(*box_, path); });

  // Esc and Alt+F4 close at once, like the close box. A window manager
  // usually takes Alt+F4 itself; without one, this does.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_F4)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }

  frame_check_.setInterval(kFrameCheckMs);
  connect(&frame_check_, &QTimer::timeout, this, &MainWindow::FitToFrame);

  // The window-created handler: the sample portrait, then SeedCanvas.
  StartBadgeCanvas(canvas_->canvas());
}

CommonDlg& MainWindow::Dialog(int number) {
  return dialogs_[static_cast<std::size_t>(std::clamp(number, 1, 4) - 1)];
}

void MainWindow::ShowCentred() {
  const QScreen* target = screen();
  if (target != nullptr) move(CentredPosition(target->geometry(), frameGeometry().size()));
  show();
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Only the first show: a window restored from the taskbar stays where the
  // person left it.
  if (event->type() == QEvent::Show && !shown_before_) {
    shown_before_ = true;
    frame_checks_left_ = kFrameChecks;
    frame_check_.start();
    FitToFrame();
  }
  return handled;
}

// The window system tells the frame's size only after the window is shown,
// often without any event to the window (the window manager wraps it in a
// frame and leaves the client where it was), and a window manager that is
// still busy taking the window in may drop a first resize. So the frame is
// looked for on a short timer, and the client area is set until it holds:
// an outer size of 404 x 215 (as far as the controls allow), centred again
// on that size.
void MainWindow::FitToFrame() {
  if (!isVisible() || --frame_checks_left_ <= 0) {
    frame_check_.stop();
    return;
  }
  const QRect outer = frameGeometry();
  const QRect client = geometry();
  const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                       outer.right() - client.right(), outer.bottom() - client.bottom());
  if (frame.isNull()) return;
  const QSize client_size = ClientSizeForFrame(frame);
  const QScreen* target = screen();
  const QPoint place = target != nullptr
                           ? CentredPosition(target->geometry(), client_size.grownBy(frame))
                           : outer.topLeft();
  if (client.size() == client_size && outer.topLeft() == place) {
    frame_check_.stop();
    return;
  }
  if (client.size() != client_size) setFixedSize(client_size);
  move(place);
}

}  // namespace tavrin
