/*
 * Checks the main window wired to a ScriptedDialogHost: where each named control sits, its focus
 * policy, caption and font, the red hint label and the fixed, titled frame. Once the window is
 * shown and active, the tests also cover Tab order, Esc, Enter and clicks. The canvas is compared
 * against a separately built CartoonBox model at start-up and after each badge button, and against
 * a screen grab of the widget. CentredPosition and ClientSizeForFrame are checked with worked
 * numbers, and the window icon pixel by pixel against DecodePicture's output. Empty host_ events
 * show that none of these actions raised a dialog.
 */
#include "tool/gui/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>

#include "common/qt/window_icon.h"
#include "tests/gui/qt_printers.h"
#include "tool/assets/assets.h"
#include "tool/gui/scripted_dialog_host.h"
#include "tool/picture/decode_picture.h"

namespace tavrin {
namespace {

// Control names and captions are written as UTF-8 literals; Q turns them into QString for
// findChild and for comparisons.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// host_ is declared before window_, so it is built first and outlives the window that is
// constructed with it.
class MainWindowTest : public ::testing::Test {
 protected:
  // findChild searches all descendants by object name and gives nullptr when none matches.
  QWidget* Control(const char* name) { return window_.findChild<QWidget*>(Q(name)); }
  QPushButton* Button(const char* name) { return window_.findChild<QPushButton*>(Q(name)); }

  // Shows the window and makes it the active one, so that keys reach it.
  void ShowActive() {
    window_.ShowCentred();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  ScriptedDialogHost host_;
  MainWindow window_{host_};
};

TEST_F(MainWindowTest, EveryControlHasItsPlaceSizeAndText) {
  const struct {
    const char* name;
    QRect place;
    const char* text;  // nullptr: not a button
    bool focus;
  } controls[] = {
      {"动画框1", {7, 9, 100, 100}, nullptr, true},
      {"按钮1", {20, 113, 60, 23}, "更改图片", true},
      {"按钮2", {20, 136, 60, 23}, "保存图片", true},
      {"按钮4", {128, 8, 88, 24}, "情侣红钻头像", true},
      {"按钮3", {128, 32, 88, 24}, "iPhone头像", true},
      {"按钮5", {128, 56, 88, 24}, "QQ会员头像", true},
      {"按钮6", {128, 80, 88, 24}, "SVIP头像", true},
      {"图片框1", {288, 8, 100, 100}, nullptr, false},
      {"按钮8", {312, 112, 60, 23}, "更改图片", true},
      {"按钮7", {312, 135, 60, 23}, "保存图片", true},
      {"透明标签1", {8, 168, 424, 16}, nullptr, false},
  };
  for (const auto& c : controls) {
    QWidget* control = Control(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->geometry(), c.place) << c.name;
    // Any policy other than Qt::NoFocus counts as taking focus; the picture box and the hint label
    // must take none.
    EXPECT_EQ(control->focusPolicy() != Qt::NoFocus, c.focus) << c.name;
    if (c.text != nullptr) {
      auto* button = qobject_cast<QPushButton*>(control);
      ASSERT_NE(button, nullptr) << c.name;
      EXPECT_EQ(button->text(), Q(c.text)) << c.name;
      // Neither default nor autoDefault, so Return or Enter on a focused button triggers no click,
      // as EnterOnAFocusedButtonDoesNothing checks.
      EXPECT_FALSE(button->isDefault() || button->autoDefault()) << c.name;
      EXPECT_TRUE(button->icon().isNull()) << c.name;
    }
  }
}

TEST_F(MainWindowTest, NoTwoControlsOverlapAndAllFitTheClientArea) {
  const char* names[] = {"动画框1", "按钮1",   "按钮2", "按钮4", "按钮3",    "按钮5",
                         "按钮6",   "图片框1", "按钮8", "按钮7", "透明标签1"};
  for (const char* a : names) {
    for (const char* b : names) {
      // Ordering the names as byte strings visits each unordered pair once and never compares a
      // control with itself.
      if (std::string(a) < std::string(b)) {
        EXPECT_FALSE(Control(a)->geometry().intersects(Control(b)->geometry())) << a << " " << b;
      }
    }
    const QRect place = Control(a)->geometry();
    // The hint line alone reaches past the right edge.
    const int right = std::string(a) == "透明标签1" ? place.left() : place.right();
    EXPECT_TRUE(window_.rect().contains(QPoint(right, place.bottom()))) << a;
  }
}

TEST_F(MainWindowTest, PictureButtonsUseTheCaptionFont) {
  for (const char* name : {"按钮1", "按钮2", "按钮7", "按钮8"}) {
    const QFont font = Button(name)->font();
    // The size is set in pixels, not points.
    EXPECT_EQ(font.pixelSize(), 12) << name;
    EXPECT_EQ(font.weight(), QFont::Normal) << name;
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut()) << name;
    EXPECT_TRUE(font.families().contains(Q("宋体"))) << name;
    // Whatever face the system picks must have the CJK captions.
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'图'))
        << name << " " << QFontInfo(font).family().toStdString();
  }
  for (const char* name : {"按钮3", "按钮4", "按钮5", "按钮6"}) {
    // The badge buttons keep the application's default font for a QPushButton.
    EXPECT_EQ(Button(name)->font(), QApplication::font(Button(name))) << name;
  }
}

TEST_F(MainWindowTest, HintLineIsRedWrappedAndSeeThrough) {
  auto* hint = window_.findChild<QLabel*>(Q("透明标签1"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), Q("请用100×100的图片打开！没有的请在工具的右边进行更改在保存打开！"));
  EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(hint->wordWrap());
  EXPECT_EQ(hint->alignment(), Qt::AlignLeft | Qt::AlignTop);
  // With no auto-filled background, the window shows through behind the text.
  EXPECT_FALSE(hint->autoFillBackground());
}

TEST_F(MainWindowTest, WindowIsFixedTitledAndHasNoMaximiseButton) {
  EXPECT_EQ(window_.windowTitle(), "Tavrin");
  EXPECT_EQ(window_.size(), MainWindow::kOuterSize);
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
  const Qt::WindowFlags flags = window_.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window_.windowIcon().isNull());
  // The window's background is painted in the button face colour.
  EXPECT_EQ(window_.palette().color(QPalette::Window), window_.palette().color(QPalette::Button));
  // Building the window does not show it; ShowCentred does.
  EXPECT_TRUE(window_.isHidden());
}

// The icon's pixels are decoded while the programs are built; they must be
// what the decoder makes of the icon file, the mask as transparency.
TEST(WindowIconTest, IsTheDecodedIconFileWithItsMaskAsTransparency) {
  const Decoded<Picture> icon = DecodePicture(WindowIcon());
  ASSERT_TRUE(icon);
  const QImage image = WindowIconImage();
  ASSERT_EQ(image.width(), icon->width);
  ASSERT_EQ(image.height(), icon->height);
  ASSERT_TRUE(image.hasAlphaChannel());
  int differing = 0;
  for (int y = 0; y < icon->height; ++y) {
    for (int x = 0; x < icon->width; ++x) {
      // The index is row-major, and bgr holds three bytes per pixel in blue, green, red order, so
      // red is read at i * 3 + 2. For x = 2, y = 1 on a 16-wide icon, i = 18 and red sits at
      // bgr[56].
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(icon->width) +
                            static_cast<std::size_t>(x);
      // A set mask byte makes the pixel fully transparent; an icon without a mask is opaque
      // throughout.
      const bool clear = icon->HasMask() && icon->mask[i] != 0;
      const QRgb expected =
          qRgba(icon->bgr[i * 3 + 2], icon->bgr[i * 3 + 1], icon->bgr[i * 3], clear ? 0 : 255);
      // Differences are counted, so a mismatch gives one failure with a total rather than one per
      // pixel.
      if (image.pixel(x, y) != expected) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(WindowPlacementTest, CentredByIntegerDivision) {
  // Each axis is the screen origin plus half the leftover space, rounded down: (1024 - 404) / 2 =
  // 310 and (768 - 215) / 2 = 553 / 2 = 276; (1920 - 404) / 2 = 758 and 865 / 2 = 432; the second
  // screen adds its left edge, 1024 + 310 = 1334.
  EXPECT_EQ(CentredPosition(QRect(0, 0, 1024, 768), QSize(404, 215)), QPoint(310, 276));
  EXPECT_EQ(CentredPosition(QRect(0, 0, 1920, 1080), QSize(404, 215)), QPoint(758, 432));
  // A second screen to the right of the first.
  EXPECT_EQ(CentredPosition(QRect(1024, 0, 1024, 768), QSize(404, 215)), QPoint(1334, 276));
}

// The client is 404 × 215 less the frame, floored at 388 × 184. The thin frame gives 404 - 6 = 398
// by 215 - 28 = 187. The 8/31 frame gives 215 - 39 = 176, raised to 184. The widest gives 364 ×
// 155, raised on both axes.
TEST(WindowPlacementTest, ClientSizeLeavesRoomForTheFrameButNotLessThanTheControls) {
  const struct {
    QMargins frame;
    QSize client;
  } cases[] = {
      {{0, 0, 0, 0}, {404, 215}},
      {{3, 25, 3, 3}, {398, 187}},  // a thin dialog frame
      {{8, 31, 8, 8}, {388, 184}},  // a wide frame: the controls decide the height
      {{20, 40, 20, 20}, {388, 184}},
  };
  for (const auto& c : cases) {
    // The message names the case by its left and top margins.
    EXPECT_EQ(ClientSizeForFrame(c.frame), c.client) << c.frame.left() << "," << c.frame.top();
  }
}

TEST_F(MainWindowTest, ShownCentredOnTheScreen) {
  ShowActive();
  // frameGeometry includes the title bar and borders, so it is the outer frame that must sit
  // centred.
  const QRect screen = window_.screen()->geometry();
  EXPECT_EQ(window_.frameGeometry().topLeft(),
            CentredPosition(screen, window_.frameGeometry().size()));
}

TEST_F(MainWindowTest, TabAndShiftTabCycleThroughTheFocusOrder) {
  ShowActive();
  // The order follows the names' numbers except that 按钮8 precedes 按钮7; 图片框1 and 透明标签1 take no
  // focus and are skipped.
  const std::vector<std::string> order = {"动画框1", "按钮1", "按钮2", "按钮3", "按钮4",
                                          "按钮5",   "按钮6", "按钮8", "按钮7"};
  Control("动画框1")->setFocus();
  // Nine Tabs go from 动画框1, and i % 9 wraps the last expectation back to order[0], so focus cycles
  // round.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), order[i % order.size()]);
  }
  // Walking back, i = 9 expects order[(9 + 8) % 9] = order[8], 按钮7, and i = 1 ends on order[0],
  // 动画框1.
  for (std::size_t i = order.size(); i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(),
              order[(i + order.size() - 1) % order.size()]);
  }
}

TEST_F(MainWindowTest, AClickGivesTheCanvasTheFocus) {
  ShowActive();
  Button("按钮5")->setFocus();
  // A click on the canvas takes focus away from a button.
  QTest::mouseClick(Control("动画框1"), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(QApplication::focusWidget(), Control("动画框1"));
}

TEST_F(MainWindowTest, EscClosesTheWindowFromAnyControl) {
  for (const char* name : {"动画框1", "按钮7"}) {
    // Esc hides the window, so each round shows and activates it again.
    ShowActive();
    Control(name)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window_.isVisible()) << name;
  }
  EXPECT_TRUE(host_.events().empty());
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonDoesNothing) {
  ShowActive();
  const auto before = window_.canvas().CanvasImage();
  for (const char* name : {"按钮1", "按钮3"}) {
    Button(name)->setFocus();
    // Both the main Return key and the keypad Enter are tried.
    QTest::keyClick(Button(name), Qt::Key_Return);
    QTest::keyClick(Button(name), Qt::Key_Enter);
  }
  EXPECT_TRUE(host_.events().empty());
  EXPECT_EQ(window_.canvas().CanvasImage(), before);
  // The model still holds only the one object it starts with.
  EXPECT_EQ(window_.canvas().canvas().ObjectCount(), 1u);
}

TEST_F(MainWindowTest, PressingTheHintLineChangesNothing) {
  ShowActive();
  Button("按钮2")->setFocus();
  const auto before = window_.canvas().CanvasImage();
  QTest::mouseClick(Control("透明标签1"), Qt::LeftButton, {}, QPoint(10, 8));
  // The label takes no focus, so the click leaves focus on 按钮2 and the window stays open.
  EXPECT_EQ(QApplication::focusWidget(), Button("按钮2"));
  EXPECT_EQ(window_.canvas().CanvasImage(), before);
  EXPECT_TRUE(host_.events().empty());
  EXPECT_TRUE(window_.isVisible());
}

// The model the window should hold: seeded with the sample portrait as at
// start-up, with the same button face and resampling.
std::vector<std::uint8_t> ExpectedCanvas(const CanvasWidget& shown,
                                         const std::vector<ByteView>& overlays) {
  // The background is the widget's button face colour, so the model matches whatever style the
  // platform supplies.
  const QColor face = shown.palette().color(QPalette::Button);
  CartoonBox model(100, 100,
                   {static_cast<std::uint8_t>(face.red()), static_cast<std::uint8_t>(face.green()),
                    static_cast<std::uint8_t>(face.blue())});
  // Resampling is copied from the widget's model so that scaled pixels agree.
  model.SetResampling(shown.canvas().resampling());
  model.SetPic(SamplePortrait());
  SeedCanvas(model);
  // Overlays go on in the order given, each through ApplyBadge.
  for (ByteView overlay : overlays) ApplyBadge(model, overlay);
  return model.ComposeCanvas(model.Bounds());
}

// What the widget puts on screen, as blue, green, red rows.
std::vector<std::uint8_t> Shown(CanvasWidget& canvas) {
  // grab paints the widget into a pixmap. Converting to RGB888 drops alpha, and the bytes are then
  // reordered to blue, green, red to match CanvasImage.
  const QImage image = canvas.grab().toImage().convertToFormat(QImage::Format_RGB888);
  std::vector<std::uint8_t> bgr;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      bgr.insert(bgr.end(),
                 {static_cast<std::uint8_t>(qBlue(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                  static_cast<std::uint8_t>(qRed(pixel))});
    }
  }
  return bgr;
}

TEST_F(MainWindowTest, StartsWithTheSamplePortrait) {
  EXPECT_EQ(window_.canvas().canvas().ObjectCount(), 1u);
  EXPECT_EQ(window_.canvas().CanvasImage(), ExpectedCanvas(window_.canvas(), {}));
  // What is painted equals the model image byte for byte.
  EXPECT_EQ(Shown(window_.canvas()), window_.canvas().CanvasImage());
}

TEST_F(MainWindowTest, EachBadgeButtonAppliesItsOverlay) {
  const struct {
    const char* button;
    ByteView overlay;
  } badges[] = {
      {"按钮3", PhoneOverlay()},
      {"按钮4", RedDiamondOverlay()},
      {"按钮5", MemberOverlay()},
      {"按钮6", SvipOverlay()},
  };
  // applied collects every badge so far, in click order.
  std::vector<ByteView> applied;
  for (const auto& badge : badges) {
    QTest::mouseClick(Button(badge.button), Qt::LeftButton);
    applied.push_back(badge.overlay);
    const auto image = window_.canvas().CanvasImage();
    EXPECT_EQ(image, ExpectedCanvas(window_.canvas(), applied)) << badge.button;
    // Applying only this badge looks the same: the copy hides earlier marks.
    EXPECT_EQ(image, ExpectedCanvas(window_.canvas(), {badge.overlay})) << badge.button;
    EXPECT_EQ(Shown(window_.canvas()), image) << badge.button;
  }
  // The object count rises from 1 to 9 over the four clicks.
  EXPECT_EQ(window_.canvas().canvas().ObjectCount(), 9u);
  EXPECT_TRUE(host_.events().empty());
}

}  // namespace
}  // namespace tavrin
