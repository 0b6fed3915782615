// The crash-safe install: what a finished install leaves, the user's
// config.ini kept, and a process killed at every step of the swap (and of
// the recovery after it) always ending as one complete version.

#include "launcher/core/update_install.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "launcher/core/profile.h"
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
      {"plain", "[update]\nnew=3.0.0.0\n[server]\nsite=a:1\n", "[update]\nnew=3.0.0.1\n[server]\nsite=a:1\n"},
      {"crlf_kept", "[update]\r\nnew=3.0.0.0\r\n[server]\r\nsite=a:1\r\n",
       "[update]\r\nnew=3.0.0.1\r\n[server]\r\nsite=a:1\r\n"},
      {"comments_and_other_keys_kept", "; mine\n[Update]\nold=1\n NEW = \"3.0\" \nx=2\n",
       "; mine\n[Update]\nold=1\nnew=3.0.0.1\nx=2\n"},
      {"commented_key_is_not_the_key", "[update]\n;new=1\n", "[update]\n;new=1\nnew=3.0.0.1\n"},
      {"only_the_first_update_section", "[update]\nnew=1\n[update]\nnew=2\n", "[update]\nnew=3.0.0.1\n[update]\nnew=2\n"},
      {"key_missing_in_section", "[update]\n[server]\nsite=a\n", "[update]\nnew=3.0.0.1\n[server]\nsite=a\n"},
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

TEST(InstalledSerial, FileButNeverBelowTheBuiltInSerial) {
  struct Row {
    const char* name;
    const char* file;  // nullptr: none
    std::uint64_t serial;
  };
  const Row rows[] = {
      {"missing", nullptr, 3000000},
      {"newer", "3000005\n", 3000005},
      {"older_than_built_in", "2000000\n", 3000000},
      {"garbage", "three\n", 3000000},
      {"empty", "", 3000000},
      {"negative", "-1\n", 3000000},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    if (row.file) folder.Write("release-serial", row.file);
    EXPECT_EQ(InstalledSerial(folder.path(), 3000000), row.serial) << row.name;
  }
}

// A launcher folder holding an installed version `version` and the user's
// own config.ini settings.
void InstallVersion(const TempFolder& folder, const std::string& version, std::uint64_t serial) {
  for (const test::BundleEntry& e : test::CompleteBundle(version)) folder.Write(e.name, e.content);
  folder.Write("config.ini", "[update]\r\nnew=" + version + "\r\n[server]\r\nsite=mine.example:81\r\n");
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

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallVersion(folder_, "3.0.0.0", 3000000);
    bundles_.Write("bundle", test::MakeTarXz(test::CompleteBundle("3.0.0.1")));
  }
  std::filesystem::path Bundle() const { return bundles_ / "bundle"; }

  TempFolder folder_;
  TempFolder bundles_;
  const tavrin::ReleaseComment release_{3000001, "3.0.0.1"};
};

TEST_F(InstallTest, InstallsTheNewVersionAndKeepsThePreviousUntilTheLauncherRuns) {
  const InstallResult result = InstallBundle(folder_.path(), Bundle(), release_);
  ASSERT_TRUE(result.ok()) << BundleErrorName(result.bundle.error) << " " << result.bundle.detail;
  EXPECT_EQ(CompleteVersionIn(folder_), "3.0.0.1");
  EXPECT_EQ(folder_.Read("config.ini"), "[update]\r\nnew=3.0.0.1\r\n[server]\r\nsite=mine.example:81\r\n");
  EXPECT_EQ(folder_.Read("previous-version/Tavrin"), "Tavrin 3.0.0.0");
  EXPECT_EQ(folder_.Read("previous-version/release-serial"), "3000000\n");
  EXPECT_EQ(RecoverUpdate(folder_.path()), Recovery::kInstalled);

  ASSERT_TRUE(ForgetPreviousVersion(folder_.path()));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "previous-version"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "update-journal"));
  EXPECT_EQ(RecoverUpdate(folder_.path()), Recovery::kNothing);
}

TEST_F(InstallTest, RefusalsLeaveTheFolderAsItWas) {
  struct Row {
    const char* name;
    std::vector<test::BundleEntry> entries;
    InstallError error;
  };
  std::vector<test::BundleEntry> other_version = test::CompleteBundle("3.0.0.2");
  const Row rows[] = {
      {"dot_dot_entry", [] {
         auto e = test::CompleteBundle("3.0.0.1");
         e.push_back({"../Tavrin", "evil"});
         return e;
       }(), InstallError::kBundle},
      {"config_names_another_version", other_version, InstallError::kVersionMismatch},
  };
  const std::string before = test::FolderSnapshot(folder_.path());
  for (const Row& row : rows) {
    bundles_.Write("bad", test::MakeTarXz(row.entries));
    EXPECT_EQ(InstallBundle(folder_.path(), bundles_ / "bad", release_).error, row.error) << row.name;
    EXPECT_EQ(test::FolderSnapshot(folder_.path()), before) << row.name;
  }
}

// Runs `work` in a child process that kills itself with SIGKILL when the
// install reaches step `kill_at`. True when the child was killed there.
template <typename Work>
bool KilledAt(int kill_at, Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work([kill_at](int step) {
      if (step == kill_at) ::kill(::getpid(), SIGKILL);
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
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

int CountSteps(const std::function<void(const InstallStepHook&)>& work) {
  int steps = 0;
  work([&steps](int) { ++steps; });
  return steps;
}

// Every step of the install is a place where a kill can land; after each,
// the next start's recovery leaves one complete version, also when the
// recovery is itself killed on its way and run once more.
TEST_F(InstallTest, KilledAtAnyStepTheNextStartLeavesOneCompleteVersion) {
  int install_steps = 0;
  {
    TempFolder probe;
    InstallVersion(probe, "3.0.0.0", 3000000);
    install_steps = CountSteps([&](const InstallStepHook& hook) {
      ASSERT_TRUE(InstallBundle(probe.path(), Bundle(), release_, hook).ok());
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
        (void)InstallBundle(folder.path(), Bundle(), release_, hook);
      }));
      if (recovery_kill_at >= 0) {
        const bool killed = KilledAt(recovery_kill_at, [&](const InstallStepHook& hook) {
          (void)RecoverUpdate(folder.path(), hook);
        });
        if (!killed) continue;  // the recovery has fewer steps: covered by an earlier row
      }
      ASSERT_NE(RecoverUpdate(folder.path()), Recovery::kFailed);
      const std::string version = CompleteVersionIn(folder);
      (version == "3.0.0.1" ? new_versions : old_versions) += 1;
      // And the next install still works from here.
      ASSERT_TRUE(ForgetPreviousVersion(folder.path()));
      EXPECT_FALSE(std::filesystem::exists(folder / "previous-version"));
    }
  }
  // Both outcomes occur: early kills keep the old version, late ones finish.
  EXPECT_GT(old_versions, 0);
  EXPECT_GT(new_versions, 0);
}

}  // namespace
}  // namespace tavrin
