#pragma once
// What Brannet does with a downloaded update, from the files in the folder
// to an installed version, refusing everything that is not a newer release
// signed with the key it trusts.
//
//   launcher folder not writable  -> kSystemManaged; nothing changes
//   download missing or empty     -> kNoDownload; what there is deleted
//   signature refused             -> kSignatureRefused; download deleted
//   serial <= installed serial    -> kRollback; download deleted
//   bundle refused                -> kBundleRefused / kVersionMismatch; download deleted
//   install could not write       -> kWriteFailed
//   else                          -> kInstalled; download deleted

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_install.h"
#include "launcher/core/update_signature.h"

namespace tavrin {

enum class UpdateOutcome {
  kInstalled,
  kSystemManaged,
  kNoDownload,
  kSignatureRefused,
  kRollback,
  kBundleRefused,
  kVersionMismatch,
  kWriteFailed,
};

std::string_view UpdateOutcomeName(UpdateOutcome outcome);

struct UpdateReport {
  UpdateOutcome outcome = UpdateOutcome::kNoDownload;
  SignatureError signature = SignatureError::kNone;
  BundleResult bundle;
  ReleaseComment release;           // what the signature names, once verified
  std::uint64_t installed_serial = 0;
};

// True when the user can change the launcher folder's entries (the real
// user's permission, as the launcher decides where to write).
bool LauncherFolderWritable(const std::filesystem::path& folder);

// The newest version under `base_name`, checked against `key` and installed.
UpdateReport ApplyDownloadedUpdate(const LauncherPaths& paths, std::string_view base_name,
                                   const PublicKey& key, std::uint64_t built_in_serial,
                                   const InstallStepHook& hook = {});

}  // namespace tavrin
