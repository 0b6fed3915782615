// The window on a screen scaled by QT_SCALE_FACTOR (HiDPI). Qt reads the
// factor once, when the application starts, so this binary runs once per
// factor. The layout stays in the window's own pixels, the 100 x 100 images
// are drawn smoothly (exactly at whole factors), and a saved snapshot is
// the 100 x 100 image itself, never a grab of the device pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tool/gui/main_window.h"
#include "tool/gui/scripted_dialog_host.h"

namespace tavrin {
namespace {

using test::ReadFile;
using test::TempFolder;

double Factor() { return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble(); }

// `shown` (100 x 100, rows from the top, blue, green, red) against the
// control as it reaches the screen's device pixels.
void ExpectDrawnAtFactor(QWidget& control, const std::vector<std::uint8_t>& shown) {
  const double factor = Factor();
  const QImage device = control.grab().toImage().convertToFormat(QImage::Format_RGB888);
  const int side = static_cast<int>(std::lround(100 * factor));
  ASSERT_EQ(device.size(), QSize(side, side)) << control.objectName().toStdString();
  const auto source = [&shown](int x, int y, int channel) {
    x = std::clamp(x, 0, 99);
    y = std::clamp(y, 0, 99);
    // shown is blue, green, red; the device image red, green, blue.
    return static_cast<int>(shown[static_cast<std::size_t>((y * 100 + x) * 3 + 2 - channel)]);
  };
  const bool whole = std::abs(factor - std::round(factor)) < 1e-6;
  int blended = 0;
  for (int y = 0; y < side; ++y) {
    const uchar* row = device.constScanLine(y);
    for (int x = 0; x < side; ++x) {
      // The picture pixels whose area this device pixel's centre lies in
      // or next to.
      const double sx = (x + 0.5) / factor - 0.5;
      const double sy = (y + 0.5) / factor - 0.5;
      const int x0 = static_cast<int>(std::floor(sx));
      const int y0 = static_cast<int>(std::floor(sy));
      bool equals_a_source = false;
      for (int c = 0; c < 3; ++c) {
        const int got = row[x * 3 + c];
        if (whole) {
          ASSERT_EQ(got, source(x / static_cast<int>(factor), y / static_cast<int>(factor), c))
              << x << "," << y;
          continue;
        }
        const int around[] = {source(x0, y0, c), source(x0 + 1, y0, c), source(x0, y0 + 1, c),
                              source(x0 + 1, y0 + 1, c)};
        // Blending stays between the colours it blends (one step of
        // rounding either way).
        ASSERT_GE(got, *std::min_element(std::begin(around), std::end(around)) - 1)
            << x << "," << y;
        ASSERT_LE(got, *std::max_element(std::begin(around), std::end(around)) + 1)
            << x << "," << y;
      }
      if (!whole) {
        for (int dy = 0; dy < 2 && !equals_a_source; ++dy) {
          for (int dx = 0; dx < 2 && !equals_a_source; ++dx) {
            equals_a_source = row[x * 3] == source(x0 + dx, y0 + dy, 0) &&
                              row[x * 3 + 1] == source(x0 + dx, y0 + dy, 1) &&
                              row[x * 3 + 2] == source(x0 + dx, y0 + dy, 2);
          }
        }
        if (!equals_a_source) ++blended;
      }
    }
  }
  // Repeating pixels (nearest) would make every device pixel one of them.
  if (!whole) {
    EXPECT_GT(blended, 0) << control.objectName().toStdString();
  }
}

class ScaleFactorTest : public ::testing::Test {
 protected:
  ScaleFactorTest() {
    window_.ShowCentred();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  ScriptedDialogHost host_;
  MainWindow window_{host_};
};

TEST_F(ScaleFactorTest, TheScreenIsScaled) {
  EXPECT_DOUBLE_EQ(window_.devicePixelRatioF(), Factor());
}

TEST_F(ScaleFactorTest, TheLayoutStaysInTheWindowsOwnPixels) {
  // The outer size around whatever frame the platform draws.
  EXPECT_EQ(window_.frameGeometry().size(), MainWindow::kOuterSize);
  const struct {
    const char* name;
    QRect place;
  } controls[] = {
      {"动画框1", {7, 9, 100, 100}}, {"图片框1", {288, 8, 100, 100}},
      {"按钮1", {20, 113, 60, 23}},  {"按钮8", {312, 112, 60, 23}},
      {"按钮6", {128, 80, 88, 24}},  {"透明标签1", {8, 168, 424, 16}},
  };
  for (const auto& c : controls) {
    QWidget* control = window_.findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->geometry(), c.place) << c.name;
  }
}

TEST_F(ScaleFactorTest, TheImagesAreDrawnSmoothlyAndExactlyAtWholeFactors) {
  ExpectDrawnAtFactor(window_.canvas(), window_.canvas().CanvasImage());
  ExpectDrawnAtFactor(window_.box(), window_.box().box_image());
}

TEST_F(ScaleFactorTest, ASnapshotIsTheHundredByHundredImage) {
  TempFolder folder;
  const struct {
    const char* button;
    std::vector<std::uint8_t> shown;
  } saves[] = {
      {"按钮2", window_.canvas().CanvasImage()},
      {"按钮7", window_.box().box_image()},
  };
  for (const auto& save : saves) {
    const std::string target = folder / (std::string(save.button) + ".jpg");
    host_.Answer(target);
    QTest::mouseClick(window_.findChild<QPushButton*>(QString::fromUtf8(save.button)),
                      Qt::LeftButton);
    const Bytes file = ReadFile(target);
    ASSERT_EQ(file.size(), 30054u) << save.button;
    // Rows bottom first, each 300 bytes of blue, green, red.
    for (int y = 0; y < 100; ++y) {
      const auto row = file.begin() + 54 + (99 - y) * 300;
      EXPECT_TRUE(std::equal(row, row + 300, save.shown.begin() + y * 300))
          << save.button << " row " << y;
    }
  }
}

}  // namespace
}  // namespace tavrin
