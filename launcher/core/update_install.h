#pragma once
// Installing a verified update bundle into the launcher folder, under the
// update lock, so that every program keeps its name at every moment and a
// crash, a kill or a full disk at any moment leaves one complete version,
// the old one or the new one, once the swap or the next start's recovery
// has run.
//
//   1. unpack the verified bundle into <folder>/.update-staging (not yet in
//      use); config.ini there becomes the user's config.ini with the new
//      [update] new and serial; release-serial there gets the new serial;
//      all flushed
//   2. an empty <folder>/previous-version
//   3. journal <folder>/update-journal: the files of the swap, which of them
//      had an old file, state "swapping" (flushed)
//   4. per file: the old file is linked into previous-version/ (copied
//      where the file system has no links), then the staged file is renamed
//      over the old name, so the name always names one whole file
//   5. journal state "installed"; staging folder removed
//   6. the new Tavrin, on its first start, removes previous-version and
//      the journal
//
// When a step of 4 fails (a full disk), the journal turns to "undoing" and
// each old file is renamed back over its name: the old version is whole
// again. The journal's state is rewritten in place, in the same bytes, so
// that changing it needs no free space.
//
// RecoverUpdate finishes whatever a kill interrupted: before step 3 the
// staged files are thrown away; "swapping" is finished (rolled forward);
// "undoing" is finished back to the old version. Each step is one link,
// rename or write, and each recovery step can itself be interrupted and run
// again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_bundle.h"
#include "launcher/core/update_lock.h"
#include "launcher/core/update_signature.h"

namespace tavrin {

inline constexpr std::string_view kJournalFileName = kUpdateJournalFileName;
inline constexpr std::string_view kStagingFolderName = ".update-staging";
inline constexpr std::string_view kPreviousFolderName = kUpdatePreviousFolderName;
// The installed release's serial, one decimal number and a line end.
inline constexpr std::string_view kSerialFileName = "release-serial";
// The same serial in config.ini's [update] section, so that removing either
// file alone cannot lower the rollback floor.
inline constexpr std::string_view kConfigSerialKey = "serial";

// The files a swap replaces: the bundle's and release-serial.
const std::vector<std::string>& SwapFileNames();

// The rollback floor: the highest of `built_in` (the serial the running
// program was built with), release-serial's number and config.ini's
// [update] serial. A file that is missing, a link or not a number counts
// for nothing.
std::uint64_t InstalledSerial(const std::filesystem::path& folder, std::uint64_t built_in);

// `user_config` with the value of `new` in its first [update] section set to
// `version` (SetProfileText); its other sections, keys and comments stay as
// they are. Nothing for a version that cannot be written as one value.
std::optional<std::string> MergeConfig(std::string_view user_config, std::string_view version);
// The same, and [update] serial set to `serial`.
std::optional<std::string> MergeConfig(std::string_view user_config, std::string_view version,
                                       std::uint64_t serial);

// Called before each step that changes the folder, numbered from 0. Tests
// stop the process there, or return false to make the step fail as it does
// on a full disk.
using InstallStepHook = std::function<bool(int step)>;

enum class InstallError {
  kNone,             // every file is the new version's
  kBundle,           // the bundle is refused (bundle_error says why); nothing changed
  kVersionMismatch,  // the bundle's config.ini names another version than its signature; nothing
                     // changed
  kConfigIsLink,     // config.ini is a symbolic link; nothing changed
  kWriteFailed,      // the folder could not be written; the old version is whole (again)
  kUnfinished,       // neither: a write failed mid-swap and so did the way back; the
                     // next start of Brannet or Tavrin finishes it from the journal
};

struct InstallResult {
  InstallError error = InstallError::kWriteFailed;
  BundleResult bundle;
  bool ok() const { return error == InstallError::kNone; }
};

// Steps 1 to 5 above, from the verified bundle open as `bundle_fd`, with
// `lock` held for `folder`. The folder must hold no unfinished swap
// (RecoverUpdate first).
InstallResult InstallBundle(const std::filesystem::path& folder, int bundle_fd,
                            const ReleaseComment& release, const UpdateLock& lock,
                            const InstallStepHook& hook = {});
// The same from a file name, for tests and tools that own the file.
InstallResult InstallBundle(const std::filesystem::path& folder,
                            const std::filesystem::path& bundle, const ReleaseComment& release,
                            const UpdateLock& lock, const InstallStepHook& hook = {});

enum class Recovery {
  kNothing,     // no update was under way
  kDiscarded,   // an unpack was interrupted: its staged files are gone
  kFinished,    // an interrupted swap has been finished: the new version
  kRolledBack,  // an interrupted way back has been finished: the old version
  kInstalled,   // an update is installed and its previous version kept
  kFailed,  // the folder could not be written, or the lock is not held; try again at the next start
};

// Finishes or discards an interrupted update. Brannet and Tavrin call it
// first thing, holding the lock.
Recovery RecoverUpdate(const std::filesystem::path& folder, const UpdateLock& lock,
                       const InstallStepHook& hook = {});

// Step 6, for the new launcher once it runs, holding the lock: drops the
// previous version and the journal of an installed update. False when they
// could not be removed.
bool ForgetPreviousVersion(const std::filesystem::path& folder, const UpdateLock& lock);

}  // namespace tavrin
