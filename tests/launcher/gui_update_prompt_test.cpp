// Form2: its layout and texts, the base name it reads back from name.ini,
// and what OK and the close box do around the download.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_check.h"
#include "launcher/core/update_lock.h"
#include "launcher/gui/skin.h"
#include "launcher/gui/texts.h"
#include "launcher/gui/update_prompt.h"
#include "tests/launcher/gui_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

using test::RecordingHost;
using test::Route;
using test::TempFolder;
using test::TestHttpServer;
using test::WaitFor;
using ::testing::ElementsAre;

class UpdatePromptTest : public ::testing::Test {
 protected:
  void TearDown() override { qApp->setStyleSheet(QString()); }

  // Points all three servers at one host and keeps the timeouts short. It logs downloadEnded into
  // the host's events, so tests can check that it comes before the start and quit entries.
  std::unique_ptr<UpdatePrompt> MakePrompt(const std::string& download_host,
                                           std::string own_name = "Tavrin") {
    ServerConfig servers;
    servers.site = servers.update = servers.download = download_host;
    DownloadOptions options;
    options.connect_timeout_s = 5;
    options.stall_timeout_s = 30;
    auto prompt = std::make_unique<UpdatePrompt>(
        host_, LauncherPaths{.folder = folder_.path(), .own_name = std::move(own_name)}, servers,
        options);
    QObject::connect(prompt.get(), &UpdatePrompt::downloadEnded,
                     [this](bool ok) { host_.Note(ok ? "ended: ok" : "ended: failed"); });
    return prompt;
  }

  // The full Brannet path as the host receives it in a "start: " event; it is expected after every
  // download, whether the download succeeded or failed.
  std::string Brannet() const { return Utf8FromPath(folder_.path() / ExecutableName("Brannet")); }

  TempFolder folder_;
  RecordingHost host_;
  TestHttpServer server_;
};

// The prompt looks the same with and without the shipped skin: the skin must
// not recolour or re-font the warning.
class UpdatePromptLayoutTest : public UpdatePromptTest,
                               public ::testing::WithParamInterface<bool> {};

// Runs once without and once with the shipped skin; every expectation must hold in both runs.
TEST_P(UpdatePromptLayoutTest, ControlsTextsFontsAndFocus) {
  if (GetParam()) {
    ASSERT_TRUE(
        ApplySkin(std::filesystem::path(TAVRIN_LAUNCHER_SOURCE) / "gui" / "VevAzIrorIvi.she"));
  }
  auto prompt = MakePrompt(server_.Host());
  EXPECT_EQ(prompt->objectName(), "Form2");
  // 235 by 122 is the client size; the frame is excluded here and included in the centring check
  // below.
  EXPECT_EQ(prompt->size(), QSize(235, 122));
  EXPECT_EQ(prompt->minimumSize(), prompt->maximumSize()) << "the frame is fixed";
  const Qt::WindowFlags flags = prompt->windowFlags();
  // Masking keeps only the window type, which must be exactly Qt::Tool.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "no taskbar button";
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(prompt->windowIcon().availableSizes().contains(QSize(200, 200)));

  auto* message = prompt->findChild<QLabel*>("Label1");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), "发现软件有新版本，请先升级！");
  EXPECT_EQ(message->geometry(), QRect(16, 24, 225, 17));

  auto* ok = prompt->findChild<QPushButton*>("Command1");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "确  定");
  EXPECT_EQ(ok->geometry(), QRect(64, 72, 97, 41));

  auto* base_name = prompt->findChild<QLineEdit*>("Text3");
  ASSERT_NE(base_name, nullptr);
  // Before Load the field shows its own object name; the same text stays when name.ini has an
  // empty first line.
  EXPECT_EQ(base_name->text(), "Text3");

  prompt->ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt.get()));
  // Centred by its outer size, frame included, on the whole screen.
  const QRect screen = prompt->screen()->geometry();
  const QRect outer = prompt->frameGeometry();
  EXPECT_EQ(prompt->size(), QSize(235, 122));
  EXPECT_EQ(outer.topLeft(), QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                    screen.y() + (screen.height() - outer.height()) / 2));
  EXPECT_EQ(prompt->focusWidget(), ok);
  EXPECT_FALSE(base_name->isVisible());
  EXPECT_FALSE(prompt->findChild<QProgressBar*>()->isVisible()) << "only while downloading";

  const QFont font = message->font();
  // The first family is the named face, and the rest of the list must include a fallback face that
  // is installed here.
  EXPECT_EQ(font.families().value(0), "宋体");
  EXPECT_TRUE(font.families().contains("WenQuanYi Micro Hei"))
      << "a CJK face that is installed here";
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
  EXPECT_TRUE(font.bold());
  EXPECT_EQ(message->palette().color(message->foregroundRole()), QColor(255, 0, 0));
}

// Names the two instances None and Shipped, after the skin parameter.
INSTANTIATE_TEST_SUITE_P(Skin, UpdatePromptLayoutTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Shipped" : "None"; });

// The base name is the part of name.ini's first line before any '=': "Kes=trel" gives "Kes", and
// an empty line leaves the default "Text3". The title stays the own name "Tavrin" in every row.
TEST_F(UpdatePromptTest, LoadReadsTheBaseNameFromTheOwnNameRecord) {
  struct Row {
    const char* record;
    const char* base_name;
  };
  const Row rows[] = {
      {"Tavrin\r\n", "Tavrin"},
      {"Kes=trel\r\n", "Kes"},
      {"\r\n", "Text3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    folder_.Write("name.ini", row.record);
    // A new prompt for each row, so one row's Load result cannot carry over into the next.
    auto prompt = MakePrompt(server_.Host());
    ASSERT_TRUE(prompt->Load());
    EXPECT_EQ(prompt->windowTitle(), "Tavrin");
    EXPECT_EQ(prompt->findChild<QLineEdit*>("Text3")->text().toStdString(), row.base_name);
    EXPECT_EQ(prompt->NewestVersionTarget(),
              folder_.path() / PathFromUtf8(ExecutableName(std::string(row.base_name) + "最新版")));
  }
  EXPECT_TRUE(host_.events.empty());
}

// No name.ini is written, so Load returns false and sends the host one CannotOpen error naming the
// record's path.
TEST_F(UpdatePromptTest, LoadWithoutTheOwnNameRecordReportsItAndFails) {
  auto prompt = MakePrompt(server_.Host());
  EXPECT_FALSE(prompt->Load());
  const QString record = QStringFromPath(folder_.path() / "name.ini");
  EXPECT_THAT(host_.events, ElementsAre("error: " + texts::CannotOpen(record).toStdString()));
}

// The binary and its .minisig are both saved under the own name plus the suffix. The event order
// is fixed: the download ends ok, then Brannet starts, then the launcher quits with 0.
TEST_F(UpdatePromptTest, OkDownloadsThenStartsBrannetThenEnds) {
  const std::string newest = "MZ the newest launcher";
  const std::string signature = "untrusted comment: the signature beside it\n";
  server_.Add("/dodi/morsk.exe", Route::Serve(newest));
  server_.Add("/dodi/morsk.exe.minisig", Route::Serve(signature));
  folder_.Write("name.ini", "Tavrin\r\n");
  auto prompt = MakePrompt(server_.Host());
  ASSERT_TRUE(prompt->Load());
  prompt->ShowCentred();

  prompt->findChild<QPushButton*>("Command1")->click();
  // Quit is the last event in the sequence, so waiting for it waits for the whole chain after the
  // click.
  ASSERT_TRUE(WaitFor([&] { return host_.quit_status.has_value(); }));
  EXPECT_THAT(host_.events, ElementsAre("ended: ok", "start: " + Brannet(), "quit: 0"));
  EXPECT_EQ(folder_.Read(ExecutableName("Tavrin最新版")), newest);
  EXPECT_EQ(folder_.Read(ExecutableName("Tavrin最新版") + ".minisig"), signature);
  EXPECT_FALSE(prompt->isVisible());
}

// A 404 and a 500 both end the download as failed, yet Brannet still starts and the launcher quits
// with 0; no newest binary is saved.
TEST_F(UpdatePromptTest, FailedDownloadStillStartsBrannet) {
  struct Row {
    const char* name;
    Route route;
  };
  const Row rows[] = {{"not found", Route::Status(404)}, {"server error", Route::Status(500)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // host_ is shared by the rows, so its events and quit status are cleared before each one.
    host_.Reset();
    // A fresh server per row, so each row's route is the only one and its request count starts at
    // zero.
    TestHttpServer server;
    server.Add("/dodi/morsk.exe", row.route);
    folder_.Write("name.ini", "Tavrin\r\n");
    auto prompt = MakePrompt(server.Host());
    ASSERT_TRUE(prompt->Load());
    prompt->findChild<QPushButton*>("Command1")->click();
    ASSERT_TRUE(WaitFor([&] { return host_.quit_status.has_value(); }));
    EXPECT_THAT(host_.events, ElementsAre("ended: failed", "start: " + Brannet(), "quit: 0"));
    EXPECT_EQ(folder_.Read(ExecutableName("Tavrin最新版")), "<missing>");
  }
}

TEST_F(UpdatePromptTest, UnreachableServerStillStartsBrannet) {
  folder_.Write("name.ini", "Tavrin\r\n");
  // A closed loopback port refuses the connection, which ends the download as failed and still
  // leads to Brannet.
  auto prompt = MakePrompt("127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()));
  ASSERT_TRUE(prompt->Load());
  prompt->findChild<QPushButton*>("Command1")->click();
  ASSERT_TRUE(WaitFor([&] { return host_.quit_status.has_value(); }));
  EXPECT_THAT(host_.events, ElementsAre("ended: failed", "start: " + Brannet(), "quit: 0"));
}

// The host refuses to start Brannet after a good download. The prompt then reports CannotStart
// with Brannet's path and quits with 1 instead of 0.
TEST_F(UpdatePromptTest, BrannetThatCannotStartIsReportedAndEndsWithFailure) {
  server_.Add("/dodi/morsk.exe", Route::Serve("MZ"));
  server_.Add("/dodi/morsk.exe.minisig", Route::Serve("signature"));
  folder_.Write("name.ini", "Tavrin\r\n");
  host_.program_starts = false;
  auto prompt = MakePrompt(server_.Host());
  ASSERT_TRUE(prompt->Load());
  prompt->findChild<QPushButton*>("Command1")->click();
  ASSERT_TRUE(WaitFor([&] { return host_.quit_status.has_value(); }));
  const std::string error = texts::CannotStart(QString::fromStdString(Brannet())).toStdString();
  EXPECT_THAT(host_.events,
              ElementsAre("ended: ok", "start: " + Brannet(), "error: " + error, "quit: 1"));
}

// While the download runs the prompt stays alive: it shows a progress bar,
// and its close box cancels the download and starts nothing.
TEST_F(UpdatePromptTest, ClosingDuringTheDownloadCancelsItAndStartsNothing) {
  // The stalling route keeps the request open, so the download stays in progress for the checks
  // below.
  server_.Add("/dodi/morsk.exe", Route::Stall());
  folder_.Write("name.ini", "Tavrin\r\n");
  auto prompt = MakePrompt(server_.Host());
  ASSERT_TRUE(prompt->Load());
  prompt->ShowCentred();
  auto* ok = prompt->findChild<QPushButton*>("Command1");
  ok->click();
  // Waits until the server has seen the request, so the prompt is known to be mid-download.
  ASSERT_TRUE(WaitFor([&] { return server_.Requests("/dodi/morsk.exe") == 1; }));

  EXPECT_TRUE(prompt->downloading());
  EXPECT_TRUE(prompt->findChild<QProgressBar*>()->isVisible());
  EXPECT_FALSE(ok->isEnabled()) << "one download at a time";
  // A second lock on the same folder finds it busy while this prompt's download holds it.
  UpdateLock other(folder_.path());
  EXPECT_EQ(other.TryLock(), LockStatus::kBusy) << "the download holds the update lock";
  // A second click while downloading does nothing at all; no event is logged.
  ok->click();
  EXPECT_TRUE(host_.events.empty());

  // Closing quits the launcher at once with 0, while the cancelled download still winds down.
  prompt->close();
  EXPECT_THAT(host_.events, ElementsAre("quit: 0"));
  ASSERT_TRUE(WaitFor([&] { return !prompt->downloading(); }));
  // Destroying the prompt after the download has stopped adds neither a start nor a second quit,
  // and no binary is left behind.
  prompt.reset();
  EXPECT_THAT(host_.events, ElementsAre("quit: 0"));
  EXPECT_EQ(server_.Requests("/dodi/morsk.exe"), 1);
  EXPECT_EQ(folder_.Read(ExecutableName("Tavrin最新版")), "<missing>");
}

// Closing before OK quits with 0 and never contacts the download route.
TEST_F(UpdatePromptTest, CloseBoxBeforeOkEndsTheLauncherWithoutDownloading) {
  server_.Add("/dodi/morsk.exe", Route::Serve("MZ"));
  folder_.Write("name.ini", "Tavrin\r\n");
  auto prompt = MakePrompt(server_.Host());
  ASSERT_TRUE(prompt->Load());
  prompt->ShowCentred();
  prompt->close();
  EXPECT_THAT(host_.events, ElementsAre("quit: 0"));
  EXPECT_EQ(server_.Requests("/dodi/morsk.exe"), 0);
}

// Another launcher's download or a Brannet holds the update lock: OK says
// that an update is under way and downloads nothing; OK again ends.
TEST_F(UpdatePromptTest, OkWhileAnotherUpdateIsUnderWaySaysSoAndDownloadsNothing) {
  server_.Add("/dodi/morsk.exe", Route::Serve("MZ"));
  folder_.Write("name.ini", "Tavrin\r\n");
  // This lock stands for another launcher or a running Brannet; it stays held for the whole test.
  UpdateLock other(folder_.path());
  ASSERT_EQ(other.TryLock(), LockStatus::kHeld);
  auto prompt = MakePrompt(server_.Host());
  ASSERT_TRUE(prompt->Load());
  prompt->ShowCentred();
  auto* ok = prompt->findChild<QPushButton*>("Command1");
  // The first click only swaps the label to UpdateUnderWay and starts no download; the second
  // click quits with 0.
  ok->click();
  EXPECT_EQ(prompt->findChild<QLabel*>("Label1")->text().toStdString(),
            texts::UpdateUnderWay().toStdString());
  EXPECT_FALSE(prompt->downloading());
  EXPECT_TRUE(host_.events.empty());
  ok->click();
  EXPECT_THAT(host_.events, ElementsAre("quit: 0"));
  EXPECT_EQ(server_.Requests("/dodi/morsk.exe"), 0);
}

// Two launchers of one folder whose prompts both get OK: the first
// downloads and starts Brannet, the second says that an update is under
// way and downloads nothing, over and over.
TEST_F(UpdatePromptTest, TwoPromptsAtOnceDownloadOnce) {
  server_.Add("/dodi/morsk.exe", Route::Serve("MZ the newest launcher"));
  server_.Add("/dodi/morsk.exe.minisig", Route::Serve("signature"));
  folder_.Write("name.ini", "Tavrin\r\n");
  // Fifty rounds give a race between the two prompts a fair chance to show up as a double
  // download.
  constexpr int kRuns = 50;
  int both_downloaded = 0;
  for (int run = 0; run < kRuns; ++run) {
    host_.Reset();
    auto first = MakePrompt(server_.Host());
    auto second = MakePrompt(server_.Host());
    ASSERT_TRUE(first->Load());
    ASSERT_TRUE(second->Load());
    first->findChild<QPushButton*>("Command1")->click();
    second->findChild<QPushButton*>("Command1")->click();
    // Both downloads must settle before the quit, because the second prompt may still be finishing
    // its own lock attempt.
    ASSERT_TRUE(WaitFor([&] { return !first->downloading() && !second->downloading(); }));
    ASSERT_TRUE(WaitFor([&] { return host_.quit_status.has_value(); }));
    // Exactly one Brannet start means only one prompt got past the lock in this run.
    const auto starts = std::count(host_.events.begin(), host_.events.end(), "start: " + Brannet());
    if (starts != 1) ++both_downloaded;
    EXPECT_EQ(second->findChild<QLabel*>("Label1")->text().toStdString(),
              texts::UpdateUnderWay().toStdString());
  }
  EXPECT_EQ(both_downloaded, 0) << both_downloaded << " of " << kRuns << " runs downloaded twice";
  // The server sees a single download request per run, fifty in total.
  EXPECT_EQ(server_.Requests("/dodi/morsk.exe"), kRuns);
}

// A launcher folder the user cannot write keeps its state in a folder of
// the user's (an installed package): the prompt says that the system's
// package manager updates it, and OK downloads nothing, starts nothing and
// goes on to the launcher window.
TEST_F(UpdatePromptTest, FolderOfThePackageManagerDownloadsNothing) {
  server_.Add("/dodi/morsk.exe", Route::Serve("MZ"));
  TempFolder state;
  state.Write("name.ini", "Tavrin\r\n");
  // A state folder separate from the launcher folder marks an installed package, so OK hands off
  // to the package manager instead of downloading.
  auto prompt = std::make_unique<UpdatePrompt>(
      host_,
      LauncherPaths{.folder = folder_.path(), .state_folder = state.path(), .own_name = "Tavrin"},
      ServerConfig{.site = server_.Host(), .update = server_.Host(), .download = server_.Host()},
      DownloadOptions{});
  bool kept = false;
  // keepCurrentVersion is the signal that the launcher should go on with its current version; the
  // flag records that it fired.
  QObject::connect(prompt.get(), &UpdatePrompt::keepCurrentVersion, [&] { kept = true; });
  ASSERT_TRUE(prompt->Load());
  prompt->ShowCentred();
  EXPECT_EQ(prompt->findChild<QLabel*>("Label1")->text().toStdString(),
            texts::SystemManagedUpdate().toStdString());
  prompt->findChild<QPushButton*>("Command1")->click();
  EXPECT_TRUE(kept);
  EXPECT_FALSE(prompt->isVisible());
  EXPECT_FALSE(prompt->downloading());
  EXPECT_TRUE(host_.events.empty()) << "nothing started, the launcher goes on";
  EXPECT_EQ(server_.Requests("/dodi/morsk.exe"), 0);
  // Nothing was written into the state folder beyond the name.ini set up by the test.
  EXPECT_EQ(state.Listing(), "name.ini");
}

}  // namespace
}  // namespace tavrin
