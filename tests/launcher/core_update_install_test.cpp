// The crash-safe install: what a finished install leaves, the user's
// config.ini kept, every program's name present while a process is killed
// at every step of the swap (and of the recovery after it), a full disk at
// every step telling the truth, and two recoveries at once under the lock.

#include "launcher/core/update_install.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "launcher/core/profile.h"
#include "launcher/core/update_lock.h"
#include "tests/launcher/release_fixtures.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

using test::TempFolder;

TEST(MergeConfig, TakesTheNewMarkAndKeepsTheRest) {
  struct Row {
    const char* name;
    std::string user;
    std::string merged;
  };
  const Row rows[] = {
      {"plain", "[update]\nnew=3.0.0.0\n[server]\nsite=a:1\n",
       "[update]\nnew=3.0.0.1\n[server]\nsite=a:1\n"},
      {"crlf_kept", "[update]\r\nnew=3.0.0.0\r\n[server]\r\nsite=a:1\r\n",
       "[update]\r\nnew=3.0.0.1\r\n[server]\r\nsite=a:1\r\n"},
      {"comments_and_other_keys_kept", "; mine\n[Update]\nold=1\n NEW = \"3.0\" \nx=2\n",
       "; mine\n[Update]\nold=1\nnew=3.0.0.1\nx=2\n"},
      {"commented_key_is_not_the_key", "[update]\n;new=1\n", "[update]\n;new=1\nnew=3.0.0.1\n"},
      {"only_the_first_update_section", "[update]\nnew=1\n[update]\nnew=2\n",
       "[update]\nnew=3.0.0.1\n[update]\nnew=2\n"},
      {"key_missing_in_section", "[update]\n[server]\nsite=a\n",
       "[update]\nnew=3.0.0.1\n[server]\nsite=a\n"},
      {"section_missing", "[server]\nsite=a\n", "[server]\nsite=a\n[update]\nnew=3.0.0.1\n"},
      {"no_final_line_end", "[server]\nsite=a", "[server]\nsite=a\n[update]\nnew=3.0.0.1\n"},
      {"key_on_the_last_line_without_end", "[update]\nnew=1", "[update]\nnew=3.0.0.1"},
      {"empty", "", "[update]\nnew=3.0.0.1\n"},
      {"same_key_in_another_section_untouched", "[server]\nnew=x\n[update]\nnew=1\n",
       "[server]\nnew=x\n[update]\nnew=3.0.0.1\n"},
      // The reader skips a byte-order mark; a merge that did not would add a
      // second [update] that nobody reads, and the update would be offered again.
      {"byte_order_mark", "\xEF\xBB\xBF[update]\r\nnew=3.0.0.0\r\n",
       "\xEF\xBB\xBF[update]\r\nnew=3.0.0.1\r\n"},
  };
  for (const Row& row : rows) {
    const std::string merged = MergeConfig(row.user, "3.0.0.1").value_or("(refused)");
    EXPECT_EQ(merged, row.merged) << row.name;
    EXPECT_EQ(ReadProfileText(merged, "update", "new"), "3.0.0.1") << row.name;
  }
}

TEST(InstalledSerial, TheHighestOfBuiltInSerialFileAndConfig) {
  struct Row {
    const char* name;
    const char* file;    // release-serial; nullptr: none
    const char* config;  // config.ini; nullptr: none
    bool file_is_link;
    std::uint64_t serial;
  };
  const Row rows[] = {
      {"missing", nullptr, nullptr, false, 3000000},
      {"newer", "3000005\n", nullptr, false, 3000005},
      {"older_than_built_in", "2000000\n", nullptr, false, 3000000},
      {"garbage", "three\n", nullptr, false, 3000000},
      {"empty", "", nullptr, false, 3000000},
      {"negative", "-1\n", nullptr, false, 3000000},
      // Deleting release-serial does not lower the floor: config.ini keeps it.
      {"serial_file_deleted", nullptr, "[update]\nnew=3.0.0.2\nserial=3000002\n", false, 3000002},
      {"serial_file_a_link", "3000009\n", "[update]\nnew=3.0.0.2\nserial=3000002\n", true, 3000002},
      {"config_lower_than_file", "3000004\n", "[update]\nserial=3000002\n", false, 3000004},
      {"config_serial_garbage", nullptr, "[update]\nserial=x\n", false, 3000000},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    if (row.file && row.file_is_link) {
      folder.Write("elsewhere", row.file);
      std::filesystem::create_symlink(folder / "elsewhere", folder / "release-serial");
    } else if (row.file) {
      folder.Write("release-serial", row.file);
    }
    if (row.config) folder.Write("config.ini", row.config);
    EXPECT_EQ(InstalledSerial(folder.path(), 3000000), row.serial) << row.name;
  }
}

// A launcher folder holding an installed version `version` and the user's
// own config.ini settings.
void InstallVersion(const TempFolder& folder, const std::string& version, std::uint64_t serial) {
  for (const test::BundleEntry& e : test::CompleteBundle(version)) folder.Write(e.name, e.content);
  folder.Write("config.ini",
               "[update]\r\nnew=" + version + "\r\n[server]\r\nsite=mine.example:81\r\n");
  folder.Write("release-serial", std::to_string(serial) + "\n");
  folder.Write("name.ini", "Tavrin\r\n");
}

// The launcher folder holds exactly one complete version, old or new, and
// nothing of a swap. Returns which.
std::string CompleteVersionIn(const TempFolder& folder) {
  const std::string version = ReadProfileString(folder / "config.ini", "update", "new");
  for (const test::BundleEntry& e : test::CompleteBundle(version)) {
    if (e.name == "config.ini") continue;
    EXPECT_EQ(folder.Read(e.name), e.content) << e.name << " of version " << version;
  }
  EXPECT_EQ(ReadProfileString(folder / "config.ini", "server", "site"), "mine.example:81");
  EXPECT_EQ(folder.Read("release-serial"), version == "3.0.0.1" ? "3000001\n" : "3000000\n");
  EXPECT_FALSE(std::filesystem::exists(folder / ".update-staging"));
  return version;
}

// Every name of the installed version is present (a kill may land anywhere,
// but never between a name's going and its coming back).
void ExpectEveryNamePresent(const TempFolder& folder) {
  for (const std::string& name : SwapFileNames()) {
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name << " is missing";
  }
}

// The update lock of `folder`, taken.
std::unique_ptr<UpdateLock> Locked(const std::filesystem::path& folder) {
  auto lock = std::make_unique<UpdateLock>(folder);
  EXPECT_EQ(lock->TryLock(), LockStatus::kHeld);
  return lock;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallVersion(folder_, "3.0.0.0", 3000000);
    bundles_.Write("bundle", test::MakeTarXz(test::CompleteBundle("3.0.0.1")));
  }
  std::filesystem::path Bundle() const { return bundles_ / "bundle"; }
  const UpdateLock& lock() {
    if (!lock_) lock_ = Locked(folder_.path());
    return *lock_;
  }

  TempFolder folder_;
  std::unique_ptr<UpdateLock> lock_;
  TempFolder bundles_;
  const tavrin::ReleaseComment release_{3000001, "3.0.0.1"};
};

TEST_F(InstallTest, InstallsTheNewVersionAndKeepsThePreviousUntilTheLauncherRuns) {
  const InstallResult result = InstallBundle(folder_.path(), Bundle(), release_, lock());
  ASSERT_TRUE(result.ok()) << BundleErrorName(result.bundle.error) << " " << result.bundle.detail;
  EXPECT_EQ(CompleteVersionIn(folder_), "3.0.0.1");
  EXPECT_EQ(folder_.Read("config.ini"),
            "[update]\r\nnew=3.0.0.1\r\nserial=3000001\r\n[server]\r\nsite=mine.example:81\r\n");
  EXPECT_EQ(folder_.Read("previous-version/Tavrin"), "Tavrin 3.0.0.0");
  EXPECT_EQ(folder_.Read("previous-version/release-serial"), "3000000\n");
  EXPECT_EQ(RecoverUpdate(folder_.path(), lock()), Recovery::kInstalled);

  ASSERT_TRUE(ForgetPreviousVersion(folder_.path(), lock()));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "previous-version"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "update-journal"));
  EXPECT_EQ(RecoverUpdate(folder_.path(), lock()), Recovery::kNothing);
  // With release-serial gone, the floor stays at the installed release.
  std::filesystem::remove(folder_ / "release-serial");
  EXPECT_EQ(InstalledSerial(folder_.path(), 3000000), 3000001u);
}

TEST_F(InstallTest, NothingChangesWithoutTheLock) {
  const std::string before = test::FolderSnapshot(folder_.path());
  UpdateLock not_taken(folder_.path());
  EXPECT_EQ(InstallBundle(folder_.path(), Bundle(), release_, not_taken).error,
            InstallError::kWriteFailed);
  EXPECT_EQ(RecoverUpdate(folder_.path(), not_taken), Recovery::kFailed);
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
}

// A folder that is not absolute would be taken relative to the current
// directory, where a person's own previous-version/ may lie: no lock there,
// and no install, recovery or clean-up with such a folder, even under a
// lock held elsewhere.
TEST_F(InstallTest, NothingHappensRelativeToTheCurrentDirectory) {
  TempFolder current;
  std::filesystem::create_directory(current / "previous-version");
  current.Write("previous-version/photo.txt", "a person's photo");
  std::filesystem::create_directory(current / ".update-staging");
  current.Write("update-journal", "tavrin-update 2\nstate=installed\n");
  const std::string before = test::FolderSnapshot(current.path());
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(current.path());
  for (const std::filesystem::path& folder :
       {std::filesystem::path(), std::filesystem::path("."), std::filesystem::path("sub")}) {
    UpdateLock relative(folder);
    EXPECT_EQ(relative.TryLock(), LockStatus::kUnavailable) << folder;
    EXPECT_EQ(RecoverUpdate(folder, lock()), Recovery::kFailed) << folder;
    EXPECT_FALSE(ForgetPreviousVersion(folder, lock())) << folder;
    EXPECT_EQ(InstallBundle(folder, Bundle(), release_, lock()).error, InstallError::kWriteFailed)
        << folder;
  }
  std::filesystem::current_path(was);
  EXPECT_EQ(test::FolderSnapshot(current.path()), before);
}

TEST_F(InstallTest, RefusalsLeaveTheFolderAsItWas) {
  struct Row {
    const char* name;
    std::vector<test::BundleEntry> entries;
    InstallError error;
  };
  std::vector<test::BundleEntry> other_version = test::CompleteBundle("3.0.0.2");
  const Row rows[] = {
      {"dot_dot_entry",
       [] {
         auto e = test::CompleteBundle("3.0.0.1");
         e.push_back({"../Tavrin", "evil"});
         return e;
       }(),
       InstallError::kBundle},
      {"config_names_another_version", other_version, InstallError::kVersionMismatch},
  };
  lock();  // its file is part of the folder from now on
  const std::string before = test::FolderSnapshot(folder_.path());
  for (const Row& row : rows) {
    bundles_.Write("bad", test::MakeTarXz(row.entries));
    EXPECT_EQ(InstallBundle(folder_.path(), bundles_ / "bad", release_, lock()).error, row.error)
        << row.name;
    EXPECT_EQ(test::FolderSnapshot(folder_.path()), before) << row.name;
  }
}

// A config.ini that is a link to the user's own file: the update neither
// replaces the link by a plain file nor writes through it; it is refused
// before anything changes, and both files stay as they are.
TEST_F(InstallTest, ConfigThatIsALinkIsRefusedAndKept) {
  TempFolder elsewhere;
  elsewhere.Write("mine.ini", "[update]\nnew=3.0.0.0\n[server]\nsite=mine.example:81\n");
  std::filesystem::remove(folder_ / "config.ini");
  std::filesystem::create_symlink(elsewhere / "mine.ini", folder_ / "config.ini");
  lock();
  const std::string before = test::FolderSnapshot(folder_.path());
  EXPECT_EQ(InstallBundle(folder_.path(), Bundle(), release_, lock()).error,
            InstallError::kConfigIsLink);
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
  EXPECT_EQ(elsewhere.Read("mine.ini"), "[update]\nnew=3.0.0.0\n[server]\nsite=mine.example:81\n");
}

// Runs `work` in a child process that kills itself with SIGKILL when the
// install reaches step `kill_at`. True when the child was killed there.
template <typename Work>
bool KilledAt(int kill_at, Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work([kill_at](int step) {
      if (step == kill_at) ::kill(::getpid(), SIGKILL);
      return true;
    });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The swap flushes every step to the disk; hundreds of runs of it go to a
// memory file system where there is one, where flushing costs nothing.
std::filesystem::path FastFolder() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

int CountSteps(const std::function<void(const InstallStepHook&)>& work) {
  int steps = 0;
  work([&steps](int) {
    ++steps;
    return true;
  });
  return steps;
}

// Every step of the install, each single link and rename of the swap among
// them, is a place where a kill can land; after each, every program's name
// is there (so the launcher left in the folder starts), and its start's
// recovery leaves one complete version, also when the recovery is itself
// killed on its way and run once more.
TEST_F(InstallTest, KilledAtAnyStepTheNextStartLeavesOneCompleteVersion) {
  int install_steps = 0;
  {
    TempFolder probe;
    InstallVersion(probe, "3.0.0.0", 3000000);
    install_steps = CountSteps([&](const InstallStepHook& hook) {
      ASSERT_TRUE(
          InstallBundle(probe.path(), Bundle(), release_, *Locked(probe.path()), hook).ok());
    });
  }
  ASSERT_GT(install_steps, static_cast<int>(SwapFileNames().size()));

  int old_versions = 0;
  int new_versions = 0;
  for (int kill_at = 0; kill_at < install_steps; ++kill_at) {
    // -1: the recovery runs undisturbed; else it is killed at that step
    // first (a few spread over its length, each run costs a fork).
    for (const int recovery_kill_at : {-1, 0, 1, 3, 6, 10}) {
      SCOPED_TRACE("install killed at step " + std::to_string(kill_at) + ", recovery at " +
                   std::to_string(recovery_kill_at));
      TempFolder folder(FastFolder());
      InstallVersion(folder, "3.0.0.0", 3000000);
      ASSERT_TRUE(KilledAt(kill_at, [&](const InstallStepHook& hook) {
        (void)InstallBundle(folder.path(), Bundle(), release_, *Locked(folder.path()), hook);
      }));
      ExpectEveryNamePresent(folder);
      if (recovery_kill_at >= 0) {
        const bool killed = KilledAt(recovery_kill_at, [&](const InstallStepHook& hook) {
          (void)RecoverUpdate(folder.path(), *Locked(folder.path()), hook);
        });
        if (!killed) continue;  // the recovery has fewer steps: covered by an earlier row
        ExpectEveryNamePresent(folder);
      }
      const auto lock = Locked(folder.path());
      ASSERT_NE(RecoverUpdate(folder.path(), *lock), Recovery::kFailed);
      const std::string version = CompleteVersionIn(folder);
      (version == "3.0.0.1" ? new_versions : old_versions) += 1;
      // And the next install still works from here.
      ASSERT_TRUE(ForgetPreviousVersion(folder.path(), *lock));
      EXPECT_FALSE(std::filesystem::exists(folder / "previous-version"));
    }
  }
  // Both outcomes occur: early kills keep the old version, late ones finish.
  EXPECT_GT(old_versions, 0);
  EXPECT_GT(new_versions, 0);
}

// A full disk (or any write error) at any one step, and at every step from
// one on, tells the truth: "installed" only when every file is the new
// version's; a failure with the old version whole again; and where neither
// could be reached, the next start's recovery makes one whole version.
TEST_F(InstallTest, AWriteFailureAtAnyStepTellsTheTruth) {
  int install_steps = 0;
  {
    TempFolder probe;
    InstallVersion(probe, "3.0.0.0", 3000000);
    install_steps = CountSteps([&](const InstallStepHook& hook) {
      ASSERT_TRUE(
          InstallBundle(probe.path(), Bundle(), release_, *Locked(probe.path()), hook).ok());
    });
  }
  int installed = 0;
  int old_kept = 0;
  int unfinished = 0;
  for (const bool from_then_on : {false, true}) {
    for (int fail_at = 0; fail_at < install_steps; ++fail_at) {
      SCOPED_TRACE(std::string(from_then_on ? "every step from " : "only step ") +
                   std::to_string(fail_at));
      TempFolder folder(FastFolder());
      InstallVersion(folder, "3.0.0.0", 3000000);
      const auto lock = Locked(folder.path());
      const InstallResult result =
          InstallBundle(folder.path(), Bundle(), release_, *lock,
                        [&](int step) { return from_then_on ? step < fail_at : step != fail_at; });
      ExpectEveryNamePresent(folder);
      switch (result.error) {
        case InstallError::kNone:
          // Every program is already the new one, before any recovery.
          for (const test::BundleEntry& e : test::CompleteBundle("3.0.0.1")) {
            if (e.name != "config.ini") {
              EXPECT_EQ(folder.Read(e.name), e.content);
            }
          }
          ++installed;
          ASSERT_NE(RecoverUpdate(folder.path(), *lock), Recovery::kFailed);
          EXPECT_EQ(CompleteVersionIn(folder), "3.0.0.1");
          break;
        case InstallError::kWriteFailed:
          ++old_kept;
          EXPECT_EQ(CompleteVersionIn(folder), "3.0.0.0");
          EXPECT_FALSE(std::filesystem::exists(folder / "update-journal"));
          EXPECT_EQ(RecoverUpdate(folder.path(), *lock), Recovery::kNothing);
          break;
        case InstallError::kUnfinished:
          ++unfinished;
          EXPECT_TRUE(from_then_on) << "one failed step can always be undone";
          ASSERT_NE(RecoverUpdate(folder.path(), *lock), Recovery::kFailed);
          CompleteVersionIn(folder);
          break;
        default:
          ADD_FAILURE() << "unexpected error " << static_cast<int>(result.error);
      }
    }
  }
  EXPECT_GT(installed, 0);
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(unfinished, 0);
}

// Two recoveries at once, as two launchers started together after a kill:
// the first pauses before its first link while holding the lock; the
// second must find the lock busy and wait, so that it never moves a file
// that the first is about to move.
TEST_F(InstallTest, TwoRecoveriesAtOnceTakeTurns) {
  TempFolder folder(FastFolder());
  InstallVersion(folder, "3.0.0.0", 3000000);
  // Killed right after the journal says "swapping", before anything moved.
  const int journal_written = 5;
  ASSERT_TRUE(KilledAt(journal_written, [&](const InstallStepHook& hook) {
    (void)InstallBundle(folder.path(), Bundle(), release_, *Locked(folder.path()), hook);
  }));
  ASSERT_TRUE(std::filesystem::exists(folder / "update-journal"));

  int paused[2];
  int go[2];
  int busy[2];
  ASSERT_EQ(::pipe(paused), 0);
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(busy), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    ::close(busy[1]);  // the parent's read must end when the second ends without writing
    UpdateLock lock(folder.path());
    if (lock.Lock() != LockStatus::kHeld) ::_exit(90);
    const Recovery recovery = RecoverUpdate(folder.path(), lock, [&](int step) {
      if (step == 0) {
        char c = 'p';
        if (::write(paused[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(91);
      }
      return true;
    });
    ::_exit(static_cast<int>(recovery));
  }
  char c = 0;
  ASSERT_EQ(::read(paused[0], &c, 1), 1);
  const pid_t second = ::fork();
  if (second == 0) {
    UpdateLock lock(folder.path());
    if (lock.TryLock() == LockStatus::kBusy) {
      char b = 'b';
      if (::write(busy[1], &b, 1) != 1) ::_exit(92);
      if (lock.Lock() != LockStatus::kHeld) ::_exit(93);
    }
    ::_exit(static_cast<int>(RecoverUpdate(folder.path(), lock)));
  }
  ::close(busy[1]);
  char b = 0;
  EXPECT_EQ(::read(busy[0], &b, 1), 1) << "the second recovery did not find the lock busy";
  EXPECT_EQ(b, 'b');
  c = 'g';
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ::waitpid(first, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Recovery::kFinished));
  ::waitpid(second, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Recovery::kInstalled));
  for (int fd : {paused[0], paused[1], go[0], go[1], busy[0]}) ::close(fd);

  // The next start forgets the previous version; the new one is whole.
  const auto lock = Locked(folder.path());
  ASSERT_NE(RecoverUpdate(folder.path(), *lock), Recovery::kFailed);
  ASSERT_TRUE(ForgetPreviousVersion(folder.path(), *lock));
  EXPECT_EQ(CompleteVersionIn(folder), "3.0.0.1");
}

}  // namespace
}  // namespace tavrin
