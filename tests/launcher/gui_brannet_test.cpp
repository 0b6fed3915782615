// Brannet's window over a launcher folder of the test's own: what it starts
// and what it offers for each outcome of the check, in Chinese.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "launcher/brannet/brannet_texts.h"
#include "launcher/brannet/brannet_window.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_check.h"
#include "launcher/core/update_lock.h"
#include "tests/launcher/gui_test_support.h"
#include "tests/launcher/release_fixtures.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

using test::MinisignKey;
using test::RecordingHost;
using test::Route;
using test::TempFolder;
using test::TestHttpServer;
using test::WaitFor;
using ::testing::ElementsAre;

// Each test gets a fresh server, launcher folder, spare folder, recording host and outcome list;
// only the signing key carries over from test to test.
class BrannetTest : public ::testing::Test {
 protected:
  // One key for the whole suite: every bundle is signed with it, and every window checks against
  // its public text, so they always match.
  static void SetUpTestSuite() { signer_ = new MinisignKey; }
  static void TearDownTestSuite() { delete signer_; }

  void SetUp() override {
    for (const test::BundleEntry& e : test::CompleteBundle("3.0.0.0"))
      folder_.Write(e.name, e.content);
    folder_.Write("config.ini",
                  "[update]\nnew=3.0.0.0\n[server]\ndownload=" + server_.Host() + "\n");
    folder_.Write("release-serial", "3000000\n");
    folder_.Write("name.ini", "Tavrin\r\n");
  }

  // A signed 3.0.0.1 bundle and its signature, as files.
  std::pair<std::string, std::string> Release(std::uint64_t serial) const {
    // The bundle is built and signed in a throwaway folder. Only the contents come back, so the
    // caller decides where the files land.
    TempFolder work;
    work.Write("bundle", test::MakeTarXz(test::CompleteBundle("3.0.0.1")));
    // The serial goes into the signature's comment. Release(3000000) against the current 3000000
    // is what the rollback row turns into kRollback.
    signer_->Sign(work / "bundle", test::ReleaseComment(serial, "3.0.0.1"));
    return {work.Read("bundle"), work.Read("bundle.minisig")};
  }
  void PlaceDownload(std::uint64_t serial) const {
    const auto [bundle, signature] = Release(serial);
    // Placing the files under the download's name gives the window a finished download, with no
    // server involved.
    folder_.Write("Tavrin最新版", bundle);
    folder_.Write("Tavrin最新版.minisig", signature);
  }

  // The window is given the current serial 3000000 and the suite key. Run returns once the first
  // outcome arrives, so a second Run needs outcomes_ cleared first.
  std::unique_ptr<BrannetWindow> Run() {
    const LauncherPaths paths{.folder = folder_.path(), .own_name = "Tavrin"};
    auto window = std::make_unique<BrannetWindow>(host_, paths,
                                                  ParsePublicKey(signer_->public_key_text()).value,
                                                  3000000, NewestVersionOptions());
    QObject::connect(window.get(), &BrannetWindow::finished,
                     [this](UpdateOutcome outcome) { outcomes_.push_back(outcome); });
    window->Start();
    // The window is returned even when the wait fails, so the caller can still read its message
    // and buttons.
    EXPECT_TRUE(WaitFor([&] { return !outcomes_.empty(); }));
    return window;
  }

  // Gives the same UTF-8 text the host records after "start: ".
  std::string Program(const char* name) const { return Utf8FromPath(folder_.path() / name); }
  std::string Message(const BrannetWindow& window) const {
    return window.findChild<QLabel*>("Message")->text().toStdString();
  }

  static inline MinisignKey* signer_ = nullptr;
  TestHttpServer server_;
  TempFolder folder_;
  TempFolder elsewhere_;
  RecordingHost host_;
  std::vector<UpdateOutcome> outcomes_;
};

// The placed 3000001 download replaces Tavrin, whose contents name the version it came from, and
// the new launcher is started.
TEST_F(BrannetTest, InstallsAndStartsTheNewLauncher) {
  PlaceDownload(3000001);
  auto window = Run();
  ASSERT_THAT(outcomes_, ElementsAre(UpdateOutcome::kInstalled));
  EXPECT_THAT(host_.events, ElementsAre("start: " + Program("Tavrin"), "quit: 0"));
  EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.1");
}

TEST_F(BrannetTest, RefusalsOfferTheCurrentVersion) {
  struct Row {
    const char* name;
    std::function<void()> prepare;
    UpdateOutcome outcome;
    QString message;
    bool retry_offered;
  };
  // The rows share one folder, so order matters. no_download must come first, because each later
  // row leaves a download behind.
  const Row rows[] = {
      {"no_download", [] {}, UpdateOutcome::kNoDownload, brannet_texts::DownloadFailed(), true},
      {"flipped_byte",
       [this] {
         PlaceDownload(3000001);
         std::string bytes = folder_.Read("Tavrin最新版");
         // XOR with 1 flips one bit in the middle of the bundle. The signature then no longer
         // matches, though the file is still there.
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
         folder_.Write("Tavrin最新版", bytes);
       },
       UpdateOutcome::kSignatureRefused, brannet_texts::SignatureRefused(), true},
      {"rollback", [this] { PlaceDownload(3000000); }, UpdateOutcome::kRollback,
       brannet_texts::Rollback(QStringLiteral("3.0.0.1")), false},
      // Last: the link stays for good.
      {"config_is_a_link",
       [this] {
         // The move and the link leave config.ini as a symlink to the spare folder, with the real
         // file intact.
         PlaceDownload(3000001);
         std::filesystem::rename(folder_ / "config.ini", elsewhere_ / "config.ini");
         std::filesystem::create_symlink(elsewhere_ / "config.ini", folder_ / "config.ini");
       },
       UpdateOutcome::kConfigIsLink, brannet_texts::ConfigIsLink(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Host events and outcomes pile up across rows, so both start empty each time.
    host_.Reset();
    outcomes_.clear();
    row.prepare();
    auto window = Run();
    ASSERT_THAT(outcomes_, ElementsAre(row.outcome));
    EXPECT_EQ(Message(*window), row.message.toStdString());
    EXPECT_EQ(window->findChild<QPushButton*>("Retry")->isVisible(), row.retry_offered);
    auto* use_current = window->findChild<QPushButton*>("UseCurrent");
    ASSERT_TRUE(use_current->isVisible());
    EXPECT_EQ(use_current->text(), QStringLiteral("使用当前版本"));
    // Nothing is started until the person answers.
    EXPECT_TRUE(host_.events.empty());
    // Return on the focused button answers, as in a dialog.
    EXPECT_TRUE(use_current->hasFocus());
    QTest::keyClick(use_current, Qt::Key_Return);
    // Using the current version starts Dremlin and leaves Tavrin at 3.0.0.0.
    EXPECT_THAT(host_.events, ElementsAre("start: " + Program("Dremlin"), "quit: 0"));
    EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.0");
  }
}

TEST_F(BrannetTest, RetryDownloadsAgainAndInstalls) {
  // No download is placed, so the first attempt ends in kNoDownload. The server then holds the
  // bundle and signature that Retry fetches.
  const auto [bundle, signature] = Release(3000001);
  server_.Add("/dodi/morsk.exe", Route::Serve(bundle));
  server_.Add("/dodi/morsk.exe.minisig", Route::Serve(signature));
  auto window = Run();
  ASSERT_THAT(outcomes_, ElementsAre(UpdateOutcome::kNoDownload));
  window->findChild<QPushButton*>("Retry")->click();
  // The first outcome is already recorded, so the retry's result is the second one.
  ASSERT_TRUE(WaitFor([&] { return outcomes_.size() == 2; }));
  EXPECT_EQ(outcomes_.back(), UpdateOutcome::kInstalled);
  EXPECT_THAT(host_.events, ElementsAre("start: " + Program("Tavrin"), "quit: 0"));
  EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.1");
}

// A second Brannet, or one started while a launcher still downloads: it
// says that another update is under way and waits for the lock, then goes on.
TEST_F(BrannetTest, WaitsForAnotherUpdateAndSaysSo) {
  PlaceDownload(3000001);
  // Another holder takes the lock before Start, so the window can only wait.
  UpdateLock other(folder_.path());
  ASSERT_EQ(other.TryLock(), LockStatus::kHeld);
  const LauncherPaths paths{.folder = folder_.path(), .own_name = "Tavrin"};
  BrannetWindow window(host_, paths, ParsePublicKey(signer_->public_key_text()).value, 3000000,
                       NewestVersionOptions());
  QObject::connect(&window, &BrannetWindow::finished,
                   [this](UpdateOutcome outcome) { outcomes_.push_back(outcome); });
  window.Start();
  ASSERT_TRUE(WaitFor([&] { return Message(window) == brannet_texts::Waiting().toStdString(); }));
  EXPECT_TRUE(outcomes_.empty());
  EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.0");
  // Releasing the lock is what lets the waiting window go on and install.
  other.Unlock();
  ASSERT_TRUE(WaitFor([&] { return !outcomes_.empty(); }));
  EXPECT_THAT(outcomes_, ElementsAre(UpdateOutcome::kInstalled));
  EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.1");
  // The new launcher is started with the lock free, to finish its part.
  EXPECT_EQ(other.TryLock(), LockStatus::kHeld);
}

// A Brannet that goes while it waits for the lock, closed or only destroyed
// (its program ending), gives up the wait instead of hanging, and installs
// nothing.
TEST_F(BrannetTest, GoingWhileWaitingForTheLockGivesUpTheWait) {
  PlaceDownload(3000001);
  UpdateLock other(folder_.path());
  ASSERT_EQ(other.TryLock(), LockStatus::kHeld);
  const LauncherPaths paths{.folder = folder_.path(), .own_name = "Tavrin"};
  // The other holder keeps the lock across both rounds, so each window is still waiting when it
  // goes.
  for (const bool close_first : {true, false}) {
    auto window = std::make_unique<BrannetWindow>(host_, paths,
                                                  ParsePublicKey(signer_->public_key_text()).value,
                                                  3000000, NewestVersionOptions());
    window->Start();
    ASSERT_TRUE(WaitFor([&] { return Message(*window) == brannet_texts::Waiting().toStdString(); }))
        << close_first;
    if (close_first) window->close();
    window.reset();
    EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.0") << close_first;
  }
}

}  // namespace
}  // namespace tavrin
