// Form1: the layout of its crops, the panes' scroll bars and context menus,
// and the start button.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <optional>

#include "launcher/core/launcher_paths.h"
#include "launcher/gui/launcher_window.h"
#include "launcher/gui/texts.h"
#include "launcher/gui/window_placement.h"
#include "tests/launcher/gui_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

using test::Evaluate;
using test::LoadAndWait;
using test::RecordingHost;
using test::TempFolder;
using test::TestHttpServer;
using test::WaitFor;
using ::testing::ElementsAre;

// A page that paints the region that the window should show green and
// everything around it red: any wrong crop shows red or misses green.
std::string MarkedPage(int view_width, int view_height, QRect shown) {
  return "<!DOCTYPE html><html><head><style>html,body{margin:0;padding:0}"
         "body{width:" +
         std::to_string(view_width) + "px;height:" + std::to_string(view_height) +
         "px;background:rgb(255,0,0);position:relative}"
         "#shown{position:absolute;background:rgb(0,255,0);left:" +
         std::to_string(shown.x()) + "px;top:" + std::to_string(shown.y()) +
         "px;width:" + std::to_string(shown.width()) +
         "px;height:" + std::to_string(shown.height()) +
         "px}</style></head>"
         "<body><div id=shown></div></body></html>";
}

// A page far larger than either pane, so that a pane with scroll bars
// would show them.
const std::string kHugePage =
    "<!DOCTYPE html><html><body style='margin:0'>"
    "<div style='width:3000px;height:9000px;background:linear-gradient(#fff,#00f)'></div>"
    "</body></html>";

class LauncherWindowTest : public ::testing::Test {
 protected:
  LauncherPaths Paths(std::string own_name = "Tavrin") const {
    return LauncherPaths{.folder = folder_.path(), .own_name = std::move(own_name)};
  }

  TempFolder folder_;
  RecordingHost host_;
};

TEST_F(LauncherWindowTest, ControlsSitWhereTheFormPutsThem) {
  LauncherWindow window(host_, Paths());
  EXPECT_EQ(window.objectName(), "Form1");
  EXPECT_EQ(window.size(), QSize(474, 277));
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the frame is fixed";
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(200, 200)));

  struct Row {
    const char* name;
    const char* parent;
    QRect geometry;
  };
  const Row rows[] = {
      {"Frame1", "Form1", QRect(0, 8, 488, 65)},
      {"WebBrowser1", "Frame1", QRect(-8, 0, 497, 73)},
      {"Frame3", "Form1", QRect(8, 80, 521, 97)},
      {"WebBrowser2", "Frame3", QRect(-224, -40, 972, 5301)},
      {"Command3", "Form1", QRect(288, 192, 81, 25)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* control = window.findChild<QWidget*>(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), row.parent);
    EXPECT_EQ(control->geometry(), row.geometry);
  }
  EXPECT_EQ(window.findChild<QFrame*>("Frame1")->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(window.findChild<QFrame*>("Frame3")->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(window.findChild<QPushButton*>("Command3")->text(), texts::StartCaption());
}

// What each pane shows of its own view once the frame and the window's edge
// have cut it: the banner 8..482 x 0..65, the page 224..690 x 40..137.
TEST_F(LauncherWindowTest, FramesAndWindowEdgeCropThePanes) {
  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Centred by its outer size, frame included, on the whole screen.
  const QRect screen = window.screen()->geometry();
  const QRect outer = window.frameGeometry();
  EXPECT_EQ(outer.topLeft(), QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                    screen.y() + (screen.height() - outer.height()) / 2));
  // A web view paints through a child widget that fills it.
  auto shown = [](QWebEngineView* pane) {
    auto* surface = pane->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_NE(surface, nullptr);
    EXPECT_EQ(surface ? surface->geometry() : QRect(), pane->rect());
    return surface ? surface->visibleRegion() : QRegion();
  };
  EXPECT_EQ(shown(window.banner_pane()), QRegion(8, 0, 474, 65));
  EXPECT_EQ(shown(window.page_pane()), QRegion(224, 40, 466, 97));
}

// The page pane is 5301 px tall; the web view must lay the page out in the
// pane's full size and paint the cropped part of it.
TEST_F(LauncherWindowTest, PanesLayOutInTheirFullSizeAndShowTheirCrop) {
  TestHttpServer server;
  server.Add("/kelto/", test::Route::Serve(MarkedPage(497, 73, QRect(8, 0, 474, 65))));
  server.Add("/", test::Route::Serve(MarkedPage(972, 5301, QRect(224, 40, 466, 97))));

  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(
      LoadAndWait(*window.banner_pane(), QUrl(QString::fromStdString(server.Url("/kelto/")))));
  ASSERT_TRUE(LoadAndWait(*window.page_pane(), QUrl(QString::fromStdString(server.Url("/")))));

  EXPECT_EQ(
      Evaluate(*window.banner_pane(), "window.innerWidth + 'x' + window.innerHeight").toString(),
      "497x73");
  EXPECT_EQ(
      Evaluate(*window.page_pane(), "window.innerWidth + 'x' + window.innerHeight").toString(),
      "972x5301");

  // Corners and middles of both crops, in window coordinates.
  const QPoint green_points[] = {{0, 8},  {473, 8},  {0, 72},  {473, 72},  {237, 40},
                                 {8, 80}, {473, 80}, {8, 176}, {473, 176}, {240, 128}};
  const QRgb green = qRgb(0, 255, 0);
  auto all_green = [&] {
    const QImage image = window.grab().toImage();
    for (QPoint point : green_points) {
      if (image.pixel(point) != green) return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitFor(all_green));
  // Outside the frames the window's own background shows, never the page.
  const QImage image = window.grab().toImage();
  for (QPoint point : {QPoint(4, 4), QPoint(4, 76), QPoint(4, 120), QPoint(240, 180)}) {
    EXPECT_NE(image.pixel(point), qRgb(255, 0, 0)) << point.x() << "," << point.y();
  }
}

TEST_F(LauncherWindowTest, NeitherPaneShowsScrollBars) {
  TestHttpServer server;
  server.Add("/huge", test::Route::Serve(kHugePage));
  const QUrl url(QString::fromStdString(server.Url("/huge")));

  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  for (QWebEngineView* pane : {window.banner_pane(), window.page_pane()}) {
    SCOPED_TRACE(pane->objectName().toStdString());
    ASSERT_TRUE(LoadAndWait(*pane, url));
    // The window's handler ran its script before this one: scripts of one
    // page run in the order they were sent.
    EXPECT_EQ(Evaluate(*pane, "document.body.scroll").toString(), "no");
    EXPECT_EQ(Evaluate(*pane, "getComputedStyle(document.body).overflow").toString(), "hidden");
    EXPECT_EQ(Evaluate(*pane, "getComputedStyle(document.documentElement).overflow").toString(),
              "hidden");
    EXPECT_EQ(Evaluate(*pane, "window.innerWidth - document.documentElement.clientWidth").toInt(),
              0);
    EXPECT_EQ(Evaluate(*pane, "window.innerHeight - document.documentElement.clientHeight").toInt(),
              0);
  }
}

TEST_F(LauncherWindowTest, ContextMenuIsSuppressedOnlyInThePaneThatLoadedLast) {
  TestHttpServer server;
  server.Add("/a", test::Route::Serve("<!DOCTYPE html><p>a</p>"));
  server.Add("/b", test::Route::Serve("<!DOCTYPE html><p>b</p>"));
  const QUrl a(QString::fromStdString(server.Url("/a")));
  const QUrl b(QString::fromStdString(server.Url("/b")));
  // A load that fails ends all the same, and moves M_Dom too.
  const QUrl refused(QString::fromStdString(
      "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/"));

  LauncherWindow window(host_, Paths());
  QWebEngineView* banner = window.banner_pane();
  QWebEngineView* page = window.page_pane();
  EXPECT_EQ(window.M_Dom(), nullptr);
  EXPECT_EQ(banner->contextMenuPolicy(), Qt::DefaultContextMenu);
  EXPECT_EQ(page->contextMenuPolicy(), Qt::DefaultContextMenu);

  struct Step {
    QWebEngineView* pane;
    QUrl url;
    QWebEngineView* suppressed;
  };
  const Step steps[] = {{banner, a, banner},   {page, b, page}, {banner, b, banner},
                        {page, refused, page}, {page, a, page}, {banner, refused, banner}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.pane->objectName().toStdString() + " <- " +
                 step.url.toString().toStdString());
    ASSERT_TRUE(LoadAndWait(*step.pane, step.url));
    EXPECT_EQ(window.M_Dom(), step.suppressed);
    QWebEngineView* other = step.suppressed == banner ? page : banner;
    EXPECT_EQ(step.suppressed->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(other->contextMenuPolicy(), Qt::DefaultContextMenu);
  }
}

// A right click as the person gives it, at `at` in `pane`. Gives back the
// context menu that the web view opened, or nullptr once the page has seen
// the click and no menu came.
QMenu* RightClick(QWebEngineView& pane, QPoint at) {
  EXPECT_TRUE(Evaluate(pane,
                       "window.clicks = 0; window.moves = 0;"
                       " addEventListener('contextmenu', function () { window.clicks++; });"
                       " addEventListener('mousemove', function () { window.moves++; }); true")
                  .toBool());
  auto* surface = pane.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // A fresh page drops input for a moment: move the mouse over it until the
  // page notices, which costs nothing, before the click that counts.
  int nudge = 0;
  EXPECT_TRUE(WaitFor([&] {
    QTest::mouseMove(surface, at + QPoint(nudge++ % 2, 0));
    return Evaluate(pane, "window.moves").toInt() > 0;
  }));
  QTest::mouseClick(surface, Qt::RightButton, {}, at);
  // The page sees the click before the web view is asked for a menu.
  EXPECT_TRUE(WaitFor([&] { return Evaluate(pane, "window.clicks").toInt() >= 1; }))
      << Evaluate(pane, "window.clicks + ' clicks, ' + window.moves + ' moves'")
             .toString()
             .toStdString();
  QMenu* menu = nullptr;
  WaitFor([&] { return (menu = pane.findChild<QMenu*>()) != nullptr && menu->isVisible(); }, 3000);
  return menu && menu->isVisible() ? menu : nullptr;
}

TEST_F(LauncherWindowTest, RightClickOpensNoMenuInThePaneThatLoadedLast) {
  TestHttpServer server;
  const std::string page = "<!DOCTYPE html><p>text</p>";
  server.Add("/p", test::Route::Serve(page));
  const QUrl url(QString::fromStdString(server.Url("/p")));

  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWebEngineView& banner = *window.banner_pane();
  QWebEngineView& page_pane = *window.page_pane();
  const QPoint in_banner(240, 30);
  const QPoint in_page(450, 90);

  ASSERT_TRUE(LoadAndWait(banner, url));
  ASSERT_TRUE(LoadAndWait(page_pane, url));
  ASSERT_EQ(window.M_Dom(), &page_pane);
  EXPECT_EQ(RightClick(page_pane, in_page), nullptr);
  QMenu* menu = RightClick(banner, in_banner);
  ASSERT_NE(menu, nullptr) << "the banner keeps its menu";
  menu->close();

  // Loading the banner again moves the suppression to it.
  ASSERT_TRUE(LoadAndWait(banner, url));
  ASSERT_EQ(window.M_Dom(), &banner);
  EXPECT_EQ(RightClick(banner, in_banner), nullptr);
  menu = RightClick(page_pane, in_page);
  ASSERT_NE(menu, nullptr) << "the page pane has its menu back";
  menu->close();
}

TEST_F(LauncherWindowTest, StartButtonGreetsThenStartsTheToolThenEnds) {
  struct Row {
    const char* own_name;
    bool tool_starts;
    std::vector<std::string> events;
    bool window_stays;
  };
  const std::string tool = Utf8FromPath(folder_.path() / ExecutableName("Dremlin"));
  const std::vector<Row> rows = {
      {"Tavrin", true, {"welcome: 欢迎使用Tavrin", "start: " + tool, "quit: 0"}, false},
      {"Kestrel", true, {"welcome: 欢迎使用Kestrel", "start: " + tool, "quit: 0"}, false},
      {"Tavrin",
       false,
       {"welcome: 欢迎使用Tavrin", "start: " + tool,
        "error: " + texts::CannotStart(QString::fromStdString(tool)).toStdString(), "quit: 1"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.own_name) + (row.tool_starts ? "" : ", tool missing"));
    RecordingHost host;
    host.program_starts = row.tool_starts;
    LauncherWindow window(host, Paths(row.own_name));
    window.ShowCentred();
    window.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(host.events, row.events);
    EXPECT_EQ(window.isVisible(), row.window_stays);
  }
}

TEST_F(LauncherWindowTest, StartButtonHoldsTheFocusAndEnterPressesIt) {
  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* start = window.findChild<QPushButton*>("Command3");
  EXPECT_EQ(window.focusWidget(), start);

  QTest::keyClick(start, Qt::Key_Return);
  EXPECT_THAT(host_.events,
              ElementsAre("welcome: 欢迎使用Tavrin", ::testing::StartsWith("start: "), "quit: 0"));
}

TEST_F(LauncherWindowTest, TabSkipsTheBannerPane) {
  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Tab);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == window.page_pane() || window.page_pane()->isAncestorOf(focus))
      << focus->metaObject()->className();
}

TEST_F(LauncherWindowTest, CloseBoxEndsTheLauncherAndStartsNothing) {
  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  window.close();
  EXPECT_THAT(host_.events, ElementsAre("quit: 0"));
}

// Only the top-level page loses its scroll bars: a frame inside it that is
// smaller than its content keeps its own.
TEST_F(LauncherWindowTest, FramesInsideAPageKeepTheirScrollBars) {
  TestHttpServer server;
  server.Add("/framed", test::Route::Serve(
                            "<!DOCTYPE html><html><body style='margin:0'>"
                            "<iframe id=inner style='width:300px;height:60px;border:0' srcdoc=\""
                            "<body style='margin:0'><div style='width:2000px;height:2000px'></div>"
                            "</body>\"></iframe>"
                            "<div style='width:3000px;height:9000px'></div></body></html>"));
  const QUrl url(QString::fromStdString(server.Url("/framed")));
  LauncherWindow window(host_, Paths());
  window.ShowCentred();
  for (QWebEngineView* pane : {window.banner_pane(), window.page_pane()}) {
    SCOPED_TRACE(pane->objectName().toStdString());
    ASSERT_TRUE(LoadAndWait(*pane, url));
    EXPECT_EQ(Evaluate(*pane, "window.innerWidth - document.documentElement.clientWidth").toInt(),
              0);
    const QString inner = QStringLiteral("document.getElementById('inner').contentWindow");
    EXPECT_GT(
        Evaluate(*pane, inner + ".innerWidth - " + inner + ".document.documentElement.clientWidth")
            .toInt(),
        0);
    EXPECT_GT(Evaluate(*pane,
                       inner + ".innerHeight - " + inner + ".document.documentElement.clientHeight")
                  .toInt(),
              0);
  }
}

TEST(CentredOnScreenTest, OuterSizeInTheMiddleOfTheWholeScreen) {
  const struct {
    QRect screen;
    QSize outer;
    QPoint place;
  } cases[] = {
      {{0, 0, 1024, 768}, {480, 306}, {272, 231}},
      {{0, 0, 1024, 768}, {474, 277}, {275, 245}},
      // A second screen to the right of the first.
      {{1920, 0, 1280, 1024}, {241, 151}, {2439, 436}},
      // Odd leftovers round down.
      {{0, 0, 1025, 769}, {474, 277}, {275, 246}},
  };
  for (const auto& c : cases) EXPECT_EQ(CentredOnScreen(c.screen, c.outer), c.place);
}

// A page that keeps calling alert(), confirm() and prompt(), opens windows
// and asks for the person's location and for notifications. None of it may
// reach the person: the window's close box and start button keep working.
TEST_F(LauncherWindowTest, APageCannotTakeTheWindowHostage) {
  TestHttpServer server;
  server.Add(
      "/trap",
      test::Route::Serve("<!DOCTYPE html><title>trap</title><script>"
                         "window.answers = {};"
                         "onload = function () {"
                         "  for (var i = 0; i < 20; i++) { alert(i); confirm(i); prompt(i); }"
                         "  window.opened = [window.open('/trap'), window.open('/trap', '_blank')];"
                         "  navigator.geolocation.getCurrentPosition("
                         "      function () { answers.location = 'granted'; },"
                         "      function (e) { answers.location = 'refused ' + e.code; });"
                         "  Notification.requestPermission().then("
                         "      function (r) { answers.notifications = r; });"
                         "  setInterval(function () { alert('again'); }, 50);"
                         "  document.title = 'done';"
                         "};</script>"));
  const QUrl trap(QString::fromStdString(server.Url("/trap")));

  for (const bool use_start_button : {true, false}) {
    SCOPED_TRACE(use_start_button ? "start button" : "close box");
    RecordingHost host;
    LauncherWindow window(host, Paths());
    window.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int windows_before = static_cast<int>(QApplication::topLevelWidgets().size());
    ASSERT_TRUE(LoadAndWait(*window.page_pane(), trap));
    ASSERT_TRUE(LoadAndWait(*window.banner_pane(), trap));
    for (QWebEngineView* pane : {window.banner_pane(), window.page_pane()}) {
      // Every call came back at once, and no window was opened.
      EXPECT_TRUE(
          WaitFor([pane] { return Evaluate(*pane, "document.title").toString() == "done"; }));
      EXPECT_EQ(
          Evaluate(*pane, "String(window.opened[0]) + ' ' + String(window.opened[1])").toString(),
          "null null");
      EXPECT_TRUE(WaitFor([pane] {
        return Evaluate(*pane, "answers.location + ', ' + answers.notifications").toString() ==
               "refused 1, denied";
      })) << Evaluate(*pane, "JSON.stringify(answers)").toString().toStdString();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows_before);

    if (use_start_button) {
      window.findChild<QPushButton*>("Command3")->click();
      EXPECT_THAT(host.events, ElementsAre("welcome: 欢迎使用Tavrin",
                                           ::testing::StartsWith("start: "), "quit: 0"));
    } else {
      window.close();
      EXPECT_THAT(host.events, ElementsAre("quit: 0"));
    }
  }
}

TEST_F(LauncherWindowTest, APaneDownloadsNothing) {
  TestHttpServer server;
  server.Add("/file.bin", test::Route::Serve(std::string("\x00\x01\x02\x03PK\x03\x04", 8)));
  LauncherWindow window(host_, Paths());
  QWebEngineProfile* profile = window.page_pane()->page()->profile();
  std::optional<QWebEngineDownloadRequest::DownloadState> state;
  QString file;
  // Connected after the pane's own handler, so this sees what it left.
  const auto connection = QObject::connect(
      profile, &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest* download) {
        state = download->state();
        file = download->downloadDirectory() + "/" + download->downloadFileName();
      });
  window.page_pane()->load(QUrl(QString::fromStdString(server.Url("/file.bin"))));
  ASSERT_TRUE(WaitFor([&] { return state.has_value(); }));
  QObject::disconnect(connection);
  EXPECT_EQ(*state, QWebEngineDownloadRequest::DownloadCancelled);
  EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace tavrin
