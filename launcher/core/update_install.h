#pragma once
// Installing a verified update bundle into the launcher folder, so that a
// crash or a kill at any moment leaves, after the next start of Brannet or
// Tavrin, one complete version: the old one or the new one.
//
//   1. unpack the bundle into <folder>/.update-staging (not yet in use);
//      config.ini there becomes the user's config.ini with the new
//      [update] new; release-serial there gets the new serial; all flushed
//   2. an empty <folder>/previous-version for the files moved aside
//   3. journal <folder>/update-journal: "swapping"     (flushed)
//   4. per file: old file -> previous-version/, staged file -> its place
//   5. journal: "installed"; staging folder removed
//   6. the new Tavrin, on its first start, removes previous-version and
//      the journal
//
// From step 3 on, every interrupted swap is finished (rolled forward) by
// RecoverUpdate; before it, the staged files are thrown away. Each step is
// one rename or one atomic write, and each recovery step can itself be
// interrupted and run again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/update_bundle.h"
#include "launcher/core/update_signature.h"

namespace tavrin {

inline constexpr std::string_view kJournalFileName = "update-journal";
inline constexpr std::string_view kStagingFolderName = ".update-staging";
inline constexpr std::string_view kPreviousFolderName = "previous-version";
// The installed release's serial, one decimal number and a line end.
inline constexpr std::string_view kSerialFileName = "release-serial";

// The files a swap replaces: the bundle's and release-serial.
const std::vector<std::string>& SwapFileNames();

// The installed serial: release-serial's number, but never below `built_in`
// (the serial the running program was built with), so that removing the
// file cannot open the way back to an older release.
std::uint64_t InstalledSerial(const std::filesystem::path& folder, std::uint64_t built_in);

// `user_config` with the value of `new` in its first [update] section set to
// `version` (SetProfileText); its other sections, keys and comments stay as
// they are. Nothing for a version that cannot be written as one value.
std::optional<std::string> MergeConfig(std::string_view user_config, std::string_view version);

// Called before each step that changes the folder, numbered from 0; tests
// stop the process there.
using InstallStepHook = std::function<void(int step)>;

enum class InstallError {
  kNone,
  kBundle,           // the bundle is refused (bundle_error says why)
  kVersionMismatch,  // the bundle's config.ini names another version than its signature
  kWriteFailed,      // the launcher folder could not be written
};

struct InstallResult {
  InstallError error = InstallError::kWriteFailed;
  BundleResult bundle;
  bool ok() const { return error == InstallError::kNone; }
};

// Steps 1 to 5 above. The folder must hold no journal (RecoverUpdate first).
// Up to step 3 a failure leaves the folder as it was.
InstallResult InstallBundle(const std::filesystem::path& folder, const std::filesystem::path& bundle,
                            const ReleaseComment& release, const InstallStepHook& hook = {});

enum class Recovery {
  kNothing,       // no update was under way
  kDiscarded,     // an unpack was interrupted: its staged files are gone
  kFinished,      // an interrupted swap has been finished
  kInstalled,     // an update is installed and its previous version kept
  kFailed,        // the folder could not be written; try again at the next start
};

// Finishes or discards an interrupted update. Brannet and Tavrin call it
// first thing.
Recovery RecoverUpdate(const std::filesystem::path& folder, const InstallStepHook& hook = {});

// Step 6, for the new launcher once it runs: drops the previous version and
// the journal of an installed update. False when they could not be removed.
bool ForgetPreviousVersion(const std::filesystem::path& folder);

}  // namespace tavrin
