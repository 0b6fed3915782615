// The launcher's start-up: the order of its steps, and the real steps
// against a folder and a loopback server of the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWebEngineView>
#include <fstream>
#include <sstream>

#include "launcher/core/launcher_paths.h"
#include "launcher/gui/launcher_window.h"
#include "launcher/gui/start_up.h"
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
using ::testing::ElementsAreArray;

// Notes each step as it runs; answers the three questions from its fields.
class StepRecorder final : public StartUpSteps {
 public:
  void ApplySkin() override { steps.push_back("skin"); }
  void SetTitles() override { steps.push_back("titles"); }
  void NavigateBanner() override { steps.push_back("banner"); }
  void NavigatePage() override { steps.push_back("page"); }
  // Logs the step and returns the row's scripted answer, which steers RunStartUp toward the prompt
  // branch (true) or the plain-window branch (false).
  bool CheckForUpdate() override {
    steps.push_back("check");
    return update_announced;
  }
  // A false answer stands for a failed write of name.ini; the rows show that RunStartUp then stops
  // right here, before any prompt or window.
  bool RecordOwnName() override {
    steps.push_back("record");
    return record_written;
  }
  // Only reached when an update was announced; a false answer makes the whole start-up kFailed
  // even though the prompt step ran.
  bool ShowPrompt() override {
    steps.push_back("prompt");
    return prompt_loads;
  }
  void ShowWindow() override { steps.push_back("window"); }

  // The defaults describe the common path (no update, record written, prompt loads), so an
  // untouched recorder ends at the window.
  bool update_announced = false;
  bool record_written = true;
  bool prompt_loads = true;
  std::vector<std::string> steps;
};

// Traces RunStartUp through the recorder. For example, "update announced" with the record written
// yields check, record, prompt and kPromptShown. Both rows whose record fails end at kFailed right
// after record, whatever the update answer.
TEST(RunStartUpTest, StepsRunInOrderAndTheLastOneShowsOneWindow) {
  struct Row {
    const char* name;
    bool update_announced;
    bool record_written;
    bool prompt_loads;
    std::vector<std::string> tail;  // the steps after the two navigations
    StartUpOutcome outcome;
  };
  const Row rows[] = {
      {"versions equal",
       false,
       true,
       true,
       {"check", "record", "window"},
       StartUpOutcome::kWindowShown},
      {"update announced",
       true,
       true,
       true,
       {"check", "record", "prompt"},
       StartUpOutcome::kPromptShown},
      {"record fails, versions equal",
       false,
       false,
       true,
       {"check", "record"},
       StartUpOutcome::kFailed},
      {"record fails, update announced",
       true,
       false,
       true,
       {"check", "record"},
       StartUpOutcome::kFailed},
      {"prompt cannot load",
       true,
       true,
       false,
       {"check", "record", "prompt"},
       StartUpOutcome::kFailed},
  };
  for (const Row& row : rows) {
    // Names the row in any failure message, since all five rows share one test body.
    SCOPED_TRACE(row.name);
    StepRecorder recorder;
    recorder.update_announced = row.update_announced;
    recorder.record_written = row.record_written;
    recorder.prompt_loads = row.prompt_loads;
    EXPECT_EQ(RunStartUp(recorder), row.outcome);
    // The four preparation steps run in every row, failing ones included, so they form the fixed
    // prefix of each expected sequence.
    std::vector<std::string> expected = {"skin", "titles", "banner", "page"};
    expected.insert(expected.end(), row.tail.begin(), row.tail.end());
    EXPECT_THAT(recorder.steps, ElementsAreArray(expected));
  }
}

using test::FileText;

// A config.ini that marks version `local` and points all three servers at
// `host`.
std::string Config(const std::string& local, const std::string& host) {
  return "[update]\r\nnew=" + local + "\r\n[server]\r\nsite=" + host + "\r\nupdate=" + host +
         "\r\ndownload=" + host + "\r\n";
}

// Where nothing listens: every connection is refused at once.
std::string DeadHost() { return "127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()); }

class LauncherStartUpTest : public ::testing::Test {
 protected:
  // Start-up may apply a skin to the shared qApp; clearing the style sheet keeps it from reaching
  // later tests.
  void TearDown() override { qApp->setStyleSheet(QString()); }

  void WriteConfig(const std::string& local, const std::string& host) {
    folder_.Write("config.ini", Config(local, host));
  }

  // Leaves state_folder unset, so tests built on this expect name.ini and Update.ini in the
  // launcher folder itself.
  LauncherPaths Paths(std::string own_name = "Tavrin") const {
    return LauncherPaths{.folder = folder_.path(), .own_name = std::move(own_name)};
  }

  TempFolder folder_;
  RecordingHost host_;
};

// The server's mark equals the local one, so no update is announced and the launcher window is
// shown.
TEST_F(LauncherStartUpTest, EqualVersionsShowTheLauncherWindow) {
  TestHttpServer server;
  server.Add("/morsk/Update.ini", Route::Serve("[update]\r\nnew=3.0.0.0\r\n"));
  server.Add("/kelto/", Route::Serve("<!DOCTYPE html><p>banner</p>"));
  server.Add("/", Route::Serve("<!DOCTYPE html><p>home</p>"));
  WriteConfig("3.0.0.0", server.Host());
  // This earlier two-line record must be replaced by the own name alone.
  folder_.Write("name.ini", "something else\r\nand more\r\n");

  Launcher launcher(host_, Paths());
  // Construction alone shows nothing; only StartUp makes a window visible.
  EXPECT_FALSE(launcher.window().isVisible());
  EXPECT_EQ(launcher.StartUp(), StartUpOutcome::kWindowShown);

  EXPECT_TRUE(launcher.window().isVisible());
  EXPECT_FALSE(launcher.prompt().isVisible());
  EXPECT_EQ(launcher.window().windowTitle(), "Tavrin");
  EXPECT_EQ(launcher.prompt().windowTitle(), "Tavrin");
  EXPECT_EQ(folder_.Read("name.ini"), "Tavrin\r\n");
  // The fetched Update.ini is stored in the folder byte for byte, and it is fetched exactly once.
  EXPECT_EQ(folder_.Read("Update.ini"), "[update]\r\nnew=3.0.0.0\r\n");
  EXPECT_EQ(server.Requests("/morsk/Update.ini"), 1);
  // No welcome, error, start or quit was asked of the host on this path.
  EXPECT_TRUE(host_.events.empty());

  // The panes were sent to their pages and load on after the start-up.
  EXPECT_TRUE(
      WaitFor([&] { return server.Requests("/kelto/") == 1 && server.Requests("/") == 1; }));
}

TEST_F(LauncherStartUpTest, AnnouncedUpdateShowsThePromptUnderTheOwnName) {
  TestHttpServer server;
  server.Add("/morsk/Update.ini", Route::Serve("[update]\r\nnew=3.0.0.1\r\n"));
  WriteConfig("3.0.0.0", server.Host());

  Launcher launcher(host_, Paths("Kestrel"));
  EXPECT_EQ(launcher.StartUp(), StartUpOutcome::kPromptShown);

  EXPECT_TRUE(launcher.prompt().isVisible());
  EXPECT_FALSE(launcher.window().isVisible());
  EXPECT_EQ(launcher.prompt().windowTitle(), "Kestrel");
  EXPECT_EQ(launcher.window().windowTitle(), "Kestrel");
  EXPECT_EQ(folder_.Read("name.ini"), "Kestrel\r\n");
  // The prompt's hidden Text3 field holds the base name read back from name.ini.
  // NewestVersionTarget builds the executable name from it plus the suffix, inside the launcher
  // folder.
  EXPECT_EQ(launcher.prompt().findChild<QLineEdit*>("Text3")->text(), "Kestrel");
  EXPECT_EQ(launcher.prompt().NewestVersionTarget(),
            folder_.path() / PathFromUtf8(ExecutableName("Kestrel最新版")));
  EXPECT_TRUE(host_.events.empty());
}

// An installed launcher reads config.ini and the skin from its folder and
// writes everything else into its state folder.
TEST_F(LauncherStartUpTest, SeparateStateFolderTakesEveryWrite) {
  TestHttpServer server;
  server.Add("/morsk/Update.ini", Route::Serve("[update]\r\nnew=3.0.0.1\r\n"));
  WriteConfig("3.0.0.0", server.Host());
  TempFolder state;

  // With a separate state folder, config.ini is read from folder_ while every file the start-up
  // writes lands in state.
  Launcher launcher(
      host_,
      LauncherPaths{.folder = folder_.path(), .state_folder = state.path(), .own_name = "Kestrel"});
  EXPECT_EQ(launcher.StartUp(), StartUpOutcome::kPromptShown);

  // The listing holds only config.ini, so neither the record, the fetched Update.ini nor the
  // download target went into the launcher folder.
  EXPECT_EQ(folder_.Listing(), "config.ini");
  EXPECT_EQ(state.Read("name.ini"), "Kestrel\r\n");
  EXPECT_EQ(state.Read("Update.ini"), "[update]\r\nnew=3.0.0.1\r\n");
  EXPECT_EQ(launcher.prompt().NewestVersionTarget(), state / ExecutableName("Kestrel最新版"));
  EXPECT_TRUE(host_.events.empty());
}

// With the update server down the check gives up at once on a refused
// connection; an Update.ini left by an earlier run decides, and without
// one nothing is known, so no update is announced.
TEST_F(LauncherStartUpTest, ServerDownStillShowsTheFirstWindow) {
  struct Row {
    const char* name;
    const char* earlier_update_ini;  // nullptr: none
    StartUpOutcome outcome;
  };
  // DeadHost makes the fetch fail quickly, so only an earlier Update.ini can decide. A different
  // mark announces an update; the same mark, or no file at all, shows the window.
  const Row rows[] = {
      {"no earlier copy", nullptr, StartUpOutcome::kWindowShown},
      {"earlier copy, other mark", "[update]\r\nnew=3.0.0.1\r\n", StartUpOutcome::kPromptShown},
      {"earlier copy, same mark", "[update]\r\nnew=3.0.0.0\r\n", StartUpOutcome::kWindowShown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own folder, so an Update.ini written for one row cannot reach the next.
    TempFolder folder;
    folder.Write("config.ini", Config("3.0.0.0", DeadHost()));
    if (row.earlier_update_ini) folder.Write("Update.ini", row.earlier_update_ini);
    RecordingHost host;
    Launcher launcher(host, LauncherPaths{.folder = folder.path(), .own_name = "Tavrin"});
    EXPECT_EQ(launcher.StartUp(), row.outcome);
    // Exactly one of the two windows is visible, and it matches the outcome.
    EXPECT_EQ(launcher.window().isVisible(), row.outcome == StartUpOutcome::kWindowShown);
    EXPECT_EQ(launcher.prompt().isVisible(), row.outcome == StartUpOutcome::kPromptShown);
    // The record is written even when the update server cannot be reached.
    EXPECT_EQ(folder.Read("name.ini"), "Tavrin\r\n");
  }
}

// Equal marks would show the window, but a directory named name.ini makes the record step fail.
// StartUp then returns kFailed, hides both windows and sends the host a single error.
TEST_F(LauncherStartUpTest, UnwritableOwnNameRecordIsReportedBeforeAnyWindow) {
  WriteConfig("3.0.0.0", DeadHost());
  folder_.Write("Update.ini", "[update]\r\nnew=3.0.0.0\r\n");
  // A folder where name.ini should be: no file can be opened for writing.
  std::filesystem::create_directory(folder_ / "name.ini");

  Launcher launcher(host_, Paths());
  EXPECT_EQ(launcher.StartUp(), StartUpOutcome::kFailed);
  EXPECT_FALSE(launcher.window().isVisible());
  EXPECT_FALSE(launcher.prompt().isVisible());
  // Builds the expected error from the record path through the same conversions the launcher uses,
  // so the message matches character for character.
  const QString record = QStringFromPath(folder_ / "name.ini");
  EXPECT_THAT(host_.events, ElementsAre("error: " + texts::CannotWrite(record).toStdString()));
}

// Compares the application's style sheet with the shipped skin file, which is either copied beside
// the launcher or left out. Without it the style sheet stays empty, and start-up still shows the
// window.
TEST_F(LauncherStartUpTest, SkinBesideTheLauncherStylesTheApplication) {
  const std::filesystem::path shipped =
      std::filesystem::path(TAVRIN_LAUNCHER_SOURCE) / "gui" / "VevAzIrorIvi.she";
  struct Row {
    const char* name;
    bool skin_present;
  };
  for (const Row& row : {Row{"skin present", true}, Row{"skin missing", false}}) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's skin, because TearDown only runs once, after the whole test.
    qApp->setStyleSheet(QString());
    TempFolder folder;
    // The same mark "1" in config.ini and Update.ini, with a dead host, leads every row to the
    // window rather than the prompt.
    folder.Write("config.ini", Config("1", DeadHost()));
    folder.Write("Update.ini", "[update]\r\nnew=1\r\n");
    if (row.skin_present) folder.Write("VevAzIrorIvi.she", FileText(shipped));
    RecordingHost host;
    Launcher launcher(host, LauncherPaths{.folder = folder.path(), .own_name = "Tavrin"});
    EXPECT_EQ(launcher.StartUp(), StartUpOutcome::kWindowShown);
    EXPECT_EQ(qApp->styleSheet().toStdString(), row.skin_present ? FileText(shipped) : "");
  }
}

}  // namespace
}  // namespace tavrin
