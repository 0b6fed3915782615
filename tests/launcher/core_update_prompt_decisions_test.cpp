// The update prompt's decisions: the base name read back from name.ini, the
// download's name, the updater, and what OK does in each state.

#include "launcher/core/update_prompt_decisions.h"

#include <gtest/gtest.h>

#include "launcher/core/launcher_texts.h"
#include "launcher/core/name_record.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

using test::TempFolder;

// Each row writes name.ini, or leaves it out, and checks what StartPrompt reads back.
// system_managed is true only in the row whose state folder is separate from the launcher folder.
// Rows with a base name also check the download's name and the updater's path.
TEST(UpdatePromptDecisions, BaseNameComesFromTheRecordAndNamesTheDownload) {
  TempFolder folder;
  TempFolder state;
  struct Row {
    const char* name;
    std::optional<std::string> record;  // name.ini's own name; none: no file
    bool own_state_folder;
    std::optional<std::string> base_name;
    bool system_managed;
  };
  const Row rows[] = {
      {"portable", "Tavrin", false, "Tavrin", false},
      {"renamed", "Kestrel", false, "Kestrel", false},
      {"installed", "Tavrin", true, "Tavrin", true},
      {"no record", std::nullopt, false, std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The "installed" row is the only one whose state folder is a separate TempFolder; every other
    // row keeps its state beside the launcher.
    const LauncherPaths paths{.folder = folder.path(),
                              .state_folder = row.own_state_folder ? state.path() : folder.path(),
                              .own_name = "Tavrin"};
    // folder and state outlive the loop, so the previous row's name.ini is removed first; without
    // it, "no record" would read the name left by the row before it.
    std::filesystem::remove(paths.StateFile(kNameFileName));
    if (row.record) {
      ASSERT_TRUE(WriteNameRecord(paths.WritableFolder(), *row.record));
    }
    const PromptStart start = StartPrompt(paths);
    EXPECT_EQ(start.base_name, row.base_name);
    EXPECT_EQ(start.system_managed, row.system_managed);
    // With no record there is no base name, and the error names the name.ini path in the state
    // folder; the download and updater checks do not apply.
    if (!row.base_name) {
      EXPECT_EQ(start.error, launcher_texts::CannotOpen(paths.StateFile(kNameFileName)));
      continue;
    }
    // The download is named from the recorded base name plus "最新版" in the writable folder, so
    // "Kestrel" gives ExecutableName("Kestrel最新版").
    EXPECT_EQ(PromptDownloadTarget(paths, *start.base_name),
              paths.WritableFolder() / PathFromUtf8(ExecutableName(*row.base_name + "最新版")));
    // In every row the updater lies in the launcher folder itself, even when the state folder is
    // elsewhere.
    EXPECT_EQ(UpdaterProgram(paths), folder.path() / ExecutableName(kSiblingProgramName));
  }
}

TEST(UpdatePromptDecisions, OkInEachState) {
  TempFolder folder;
  struct Row {
    const char* name;
    PromptState state;
    bool lock_busy;
    OkAction action;
    bool under_way_after;
  };
  const Row rows[] = {
      {"download", {}, false, OkAction::kDownload, false},
      {"busy", {.busy = true}, false, OkAction::kNothing, false},
      {"package manager's folder",
       {.system_managed = true},
       false,
       OkAction::kKeepCurrentVersion,
       false},
      {"another update at work", {}, true, OkAction::kUpdateUnderWay, true},
      {"second OK after that", {.under_way = true}, true, OkAction::kClose, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // `other` stands for another launcher at work; it takes the folder's lock only in lock_busy
    // rows, so the `lock` below then finds it busy.
    UpdateLock other(folder.path());
    if (row.lock_busy) {
      ASSERT_EQ(other.TryLock(), LockStatus::kHeld);
    }
    UpdateLock lock(folder.path());
    PromptState state = row.state;
    EXPECT_EQ(ChooseOkAction(state, lock), row.action);
    EXPECT_EQ(state.under_way, row.under_way_after);
    // ChooseOkAction leaves the lock held only when it chooses to download; every other action
    // leaves it untaken.
    EXPECT_EQ(lock.held(), row.action == OkAction::kDownload);
  }
}

}  // namespace
}  // namespace tavrin
