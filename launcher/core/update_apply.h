#pragma once
// What Brannet does with a downloaded update, from the files in the folder
// to an installed version, refusing everything that is not a newer release
// signed with the key it trusts. The caller holds the update lock for the
// whole of it.
//
//   folder not absolute           -> kWriteFailed; nothing is read or changed
//   launcher folder not writable  -> kSystemManaged; nothing changes
//   download missing or empty     -> kNoDownload; what there is deleted
//   signature refused             -> kSignatureRefused; download deleted
//   serial <= installed serial    -> kRollback; download deleted
//   bundle refused                -> kBundleRefused / kVersionMismatch; download deleted
//   config.ini a symbolic link    -> kConfigIsLink; nothing changes
//   install could not write       -> kWriteFailed: the old version is whole
//   ... nor go back               -> kUnfinished: the next start finishes it
//   else                          -> kInstalled; download deleted
//
// The download is read exactly once: its bytes are hashed while they are
// copied into a private file of this process (no name, so nobody else can
// open it), and that copy is what is verified and unpacked. Whatever takes
// the download's name meanwhile is never installed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "launcher/core/launcher_paths.h"
#include "launcher/core/update_install.h"
#include "launcher/core/update_lock.h"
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
  kConfigIsLink,
  kWriteFailed,
  kUnfinished,
};

std::string_view UpdateOutcomeName(UpdateOutcome outcome);

struct UpdateReport {
  UpdateOutcome outcome = UpdateOutcome::kNoDownload;
  SignatureError signature = SignatureError::kNone;
  BundleResult bundle;
  ReleaseComment release;  // what the signature names, once verified
  std::uint64_t installed_serial = 0;
};

// Where tests step in.
struct ApplyHooks {
  // Runs once the download has verified, before anything is unpacked.
  std::function<void()> verified;
  InstallStepHook install_step;
};

// True when the user can change the launcher folder's entries (the real
// user's permission, as the launcher decides where to write).
bool LauncherFolderWritable(const std::filesystem::path& folder);

// The newest version under `base_name`, checked against `key` and installed,
// with `lock` held for the launcher folder.
UpdateReport ApplyDownloadedUpdate(const LauncherPaths& paths, std::string_view base_name,
                                   const PublicKey& key, std::uint64_t built_in_serial,
                                   const UpdateLock& lock, const ApplyHooks& hooks = {});

}  // namespace tavrin
