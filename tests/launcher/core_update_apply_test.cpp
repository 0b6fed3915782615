// What Brannet does with a download: only a newer release signed with the
// trusted key is installed, and only the bytes that verified; every refusal
// leaves the launcher folder byte for byte as it was and deletes the
// download; two installers at once take turns under the update lock.

#include "launcher/core/update_apply.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "launcher/core/profile.h"
#include "launcher/core/update_files.h"
#include "tests/launcher/release_fixtures.h"
#include "tests/support/temp_folder.h"

namespace tavrin {

void PrintTo(UpdateOutcome outcome, std::ostream* out) { *out << UpdateOutcomeName(outcome); }

namespace {

using test::MinisignKey;
using test::TempFolder;

constexpr std::uint64_t kBuiltIn = 3000000;

class ApplyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signer_ = new MinisignKey;
    stranger_ = new MinisignKey;
  }
  static void TearDownTestSuite() {
    delete stranger_;
    delete signer_;
  }

  void SetUp() override {
    for (const test::BundleEntry& e : test::CompleteBundle("3.0.0.0"))
      folder_.Write(e.name, e.content);
    folder_.Write("config.ini", "[update]\nnew=3.0.0.0\n[server]\nsite=mine.example\n");
    folder_.Write("release-serial", "3000000\n");
    folder_.Write("name.ini", "Tavrin\r\n");
    ASSERT_EQ(lock_.TryLock(), LockStatus::kHeld);
  }

  std::filesystem::path Newest() const { return NewestVersionPath(paths_, "Tavrin"); }
  std::filesystem::path Signature() const { return SignaturePathFor(Newest()); }

  // Places a signed bundle where the prompt downloads it.
  void Download(const std::vector<test::BundleEntry>& entries, std::uint64_t serial,
                const std::string& version, const MinisignKey& key) const {
    folder_.Write(Utf8FromPath(Newest().filename()), test::MakeTarXz(entries));
    key.Sign(Newest(), test::ReleaseComment(serial, version));
  }

  PublicKey Trusted() const { return ParsePublicKey(signer_->public_key_text()).value; }

  static inline MinisignKey* signer_ = nullptr;
  static inline MinisignKey* stranger_ = nullptr;
  TempFolder folder_;
  LauncherPaths paths_{.folder = folder_.path(), .own_name = "Tavrin"};
  UpdateLock lock_{folder_.path()};
};

// The version that every file of `folder` belongs to, or "mixed".
std::string WholeVersion(const TempFolder& folder) {
  const std::string version = ReadProfileString(folder / "config.ini", "update", "new");
  for (const test::BundleEntry& e : test::CompleteBundle(version)) {
    if (e.name != "config.ini" && folder.Read(e.name) != e.content) return "mixed";
  }
  const std::string serial = version == "3.0.0.1"   ? "3000001\n"
                             : version == "3.0.0.0" ? "3000000\n"
                                                    : "?";
  if (folder.Read("release-serial") != serial) return "mixed";
  return version;
}

TEST_F(ApplyTest, InstallsANewerSignedRelease) {
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  const UpdateReport report = ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn, lock_);
  ASSERT_EQ(report.outcome, UpdateOutcome::kInstalled);
  EXPECT_EQ(report.release.version, "3.0.0.1");
  EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.1");
  EXPECT_EQ(folder_.Read("config.ini"),
            "[update]\nnew=3.0.0.1\nserial=3000001\n[server]\nsite=mine.example\n");
  EXPECT_EQ(InstalledSerial(folder_.path(), kBuiltIn), 3000001u);
  EXPECT_FALSE(std::filesystem::exists(Newest()));
  EXPECT_FALSE(std::filesystem::exists(Signature()));
}

// A launcher folder that is not absolute would be the current directory:
// there a signed download is neither read, nor installed, nor deleted, even
// with the lock of the real folder held.
TEST_F(ApplyTest, AFolderRelativeToTheCurrentDirectoryIsRefused) {
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  const std::string before = test::FolderSnapshot(folder_.path());
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  for (const LauncherPaths& relative :
       {LauncherPaths{.folder = "", .own_name = "Tavrin"},
        LauncherPaths{.folder = ".", .own_name = "Tavrin"},
        LauncherPaths{.folder = folder_.path(), .state_folder = ".", .own_name = "Tavrin"}}) {
    EXPECT_EQ(ApplyDownloadedUpdate(relative, "Tavrin", Trusted(), kBuiltIn, lock_).outcome,
              UpdateOutcome::kWriteFailed);
  }
  std::filesystem::current_path(was);
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
}

class ApplyRefusals;

struct RefusalRow {
  const char* name;
  // Prepares the download in the folder (or not).
  std::function<void(const ApplyRefusals&)> prepare;
  UpdateOutcome outcome;
};

class ApplyRefusals : public ApplyTest, public ::testing::WithParamInterface<RefusalRow> {
 public:
  void Place(const std::vector<test::BundleEntry>& entries, std::uint64_t serial,
             const std::string& version, const MinisignKey& key) const {
    Download(entries, serial, version, key);
  }
  void Damage(const std::function<void(std::string&)>& change) const {
    std::string bytes = folder_.Read(Utf8FromPath(Newest().filename()));
    change(bytes);
    folder_.Write(Utf8FromPath(Newest().filename()), bytes);
  }
  void RemoveSignature() const { std::filesystem::remove(Signature()); }
  static const MinisignKey& signer() { return *signer_; }
  static const MinisignKey& stranger() { return *stranger_; }
};

const RefusalRow kRefusalRows[] = {
    {"no_download", [](const ApplyRefusals&) {}, UpdateOutcome::kNoDownload},
    {"empty_download",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.Damage([](std::string& b) { b.clear(); });
     },
     UpdateOutcome::kNoDownload},
    {"one_byte_flipped",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.Damage([](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 1); });
     },
     UpdateOutcome::kSignatureRefused},
    {"truncated_download",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.Damage([](std::string& b) { b.resize(b.size() - 100); });
     },
     UpdateOutcome::kSignatureRefused},
    {"signature_missing",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.RemoveSignature();
     },
     UpdateOutcome::kSignatureRefused},
    {"another_key",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.stranger());
     },
     UpdateOutcome::kSignatureRefused},
    {"same_serial",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000000, "3.0.0.1", r.signer());
     },
     UpdateOutcome::kRollback},
    {"older_serial",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("2.9"), 2900000, "2.9", r.signer());
     },
     UpdateOutcome::kRollback},
    {"dot_dot_entry",
     [](const ApplyRefusals& r) {
       auto entries = test::CompleteBundle("3.0.0.1");
       entries.push_back({"../Tavrin", "evil"});
       r.Place(entries, 3000001, "3.0.0.1", r.signer());
     },
     UpdateOutcome::kBundleRefused},
    {"config_names_another_version",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("9.9"), 3000001, "3.0.0.1", r.signer());
     },
     UpdateOutcome::kVersionMismatch},
};

TEST_P(ApplyRefusals, LeaveTheFolderAsItWasAndDeleteTheDownload) {
  const RefusalRow& row = GetParam();
  const std::string before = test::FolderSnapshot(folder_.path());
  row.prepare(*this);
  const UpdateReport report = ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn, lock_);
  EXPECT_EQ(report.outcome, row.outcome);
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplyRefusals, ::testing::ValuesIn(kRefusalRows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// A folder the user cannot write, as the package manager installs it: run
// as an ordinary user (the tests run as root in CI), nothing changes.
TEST_F(ApplyTest, UnwritableFolderIsLeftToThePackageManager) {
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  const std::string before = test::FolderSnapshot(folder_.path());
  if (::geteuid() != 0) {
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    const UpdateReport report = ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn, lock_);
    ::_exit(static_cast<int>(report.outcome));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(UpdateOutcome::kSystemManaged));
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
}

// Another process gives the download's name to an unsigned bundle, or
// writes one into the downloaded file itself, right after the signature
// verified: what is installed is still what verified.
TEST_F(ApplyTest, TheBytesThatVerifiedAreTheBytesInstalled) {
  std::vector<test::BundleEntry> unsigned_entries = test::CompleteBundle("3.0.0.1");
  for (test::BundleEntry& e : unsigned_entries) {
    if (e.name == "Tavrin") e.content = "Tavrin unsigned";
  }
  const std::string unsigned_bundle = test::MakeTarXz(unsigned_entries);
  struct Row {
    const char* name;
    std::function<void()> swap;
  };
  const Row rows[] = {
      {"renamed_over_the_download",
       [&] {
         folder_.Write("planted", unsigned_bundle);
         ASSERT_EQ(::rename((folder_ / "planted").c_str(), Newest().c_str()), 0);
       }},
      {"written_into_the_download",
       [&] {
         const int fd = ::open(Newest().c_str(), O_WRONLY | O_TRUNC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, unsigned_bundle.data(), unsigned_bundle.size()),
                   static_cast<ssize_t>(unsigned_bundle.size()));
         ::close(fd);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();  // a fresh 3.0.0.0
    Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
    ApplyHooks hooks;
    int swapped = 0;
    hooks.verified = [&] {
      row.swap();
      ++swapped;
    };
    const UpdateReport report =
        ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn, lock_, hooks);
    EXPECT_EQ(swapped, 1);
    EXPECT_EQ(report.outcome, UpdateOutcome::kInstalled);
    EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.1");
    EXPECT_EQ(WholeVersion(folder_), "3.0.0.1");
    // Back to 3.0.0.0 for the next row.
    lock_.Unlock();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      std::filesystem::remove_all(entry.path());
    }
  }
}

// Runs ApplyDownloadedUpdate in a child process that takes the folder's
// lock first (waiting for it); `before_lock` runs in the child first.
pid_t StartInstaller(const LauncherPaths& paths, const PublicKey& key, const ApplyHooks& hooks = {},
                     const std::function<void(UpdateLock&)>& before_lock = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    UpdateLock lock(paths.folder);
    if (before_lock) before_lock(lock);
    if (lock.Lock() != LockStatus::kHeld) ::_exit(100);
    ::_exit(static_cast<int>(
        ApplyDownloadedUpdate(paths, "Tavrin", key, kBuiltIn, lock, hooks).outcome));
  }
  return child;
}

int ExitCode(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two Brannets at once: the first pauses in the middle of its swap holding
// the lock; the second finds it busy and waits, then finds the update done
// (its download consumed) and changes nothing.
TEST_F(ApplyTest, TwoInstallersAtOnceTakeTurns) {
  lock_.Unlock();
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  int paused[2];
  int go[2];
  int busy[2];
  ASSERT_EQ(::pipe(paused), 0);
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(busy), 0);
  ApplyHooks pause_mid_swap;
  pause_mid_swap.install_step = [&](int step) {
    if (step == 6) {  // between the first link and the first rename
      char c = 'p';
      if (::write(paused[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(101);
    }
    return true;
  };
  // The first keeps no end of `busy` open, so that the parent's read ends
  // when the second ends without writing.
  const pid_t first =
      StartInstaller(paths_, Trusted(), pause_mid_swap, [&](UpdateLock&) { ::close(busy[1]); });
  char c = 0;
  ASSERT_EQ(::read(paused[0], &c, 1), 1);
  const pid_t second = StartInstaller(paths_, Trusted(), {}, [&](UpdateLock& lock) {
    if (lock.TryLock() == LockStatus::kBusy) {
      char b = 'b';
      if (::write(busy[1], &b, 1) != 1) ::_exit(102);
    }
  });
  ::close(busy[1]);
  char b = 0;
  EXPECT_EQ(::read(busy[0], &b, 1), 1) << "the second installer did not find the lock busy";
  c = 'g';
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  EXPECT_EQ(ExitCode(first), static_cast<int>(UpdateOutcome::kInstalled));
  EXPECT_EQ(ExitCode(second), static_cast<int>(UpdateOutcome::kNoDownload));
  for (int fd : {paused[0], paused[1], go[0], go[1], busy[0]}) ::close(fd);
  EXPECT_EQ(WholeVersion(folder_), "3.0.0.1");
}

// The same without pauses, started together again and again: never a folder
// of two versions, and the release installed exactly once each time.
TEST_F(ApplyTest, TwoInstallersStartedTogetherNeverMixVersions) {
  constexpr int kRuns = 50;
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  const std::string bundle = folder_.Read(Utf8FromPath(Newest().filename()));
  const std::string signature = folder_.Read(Utf8FromPath(Signature().filename()));
  int mixed = 0;
  int twice = 0;
  for (int run = 0; run < kRuns; ++run) {
    lock_.Unlock();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    SetUp();
    lock_.Unlock();
    folder_.Write(Utf8FromPath(Newest().filename()), bundle);
    folder_.Write(Utf8FromPath(Signature().filename()), signature);
    const pid_t first = StartInstaller(paths_, Trusted());
    const pid_t second = StartInstaller(paths_, Trusted());
    const int a = ExitCode(first);
    const int b = ExitCode(second);
    const int installed = (a == static_cast<int>(UpdateOutcome::kInstalled)) +
                          (b == static_cast<int>(UpdateOutcome::kInstalled));
    if (WholeVersion(folder_) != "3.0.0.1") ++mixed;
    if (installed != 1) ++twice;
  }
  EXPECT_EQ(mixed, 0) << mixed << " of " << kRuns
                      << " runs left a folder that is not one whole version";
  EXPECT_EQ(twice, 0) << twice << " of " << kRuns << " runs installed the release twice";
}

}  // namespace
}  // namespace tavrin
