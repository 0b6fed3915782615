#include "launcher/core/update_apply.h"

#include "launcher/core/update_check.h"

namespace tavrin {
namespace {

void RemoveDownload(const std::filesystem::path& newest) {
  std::error_code error;
  std::filesystem::remove(newest, error);
  std::filesystem::remove(SignaturePathFor(newest), error);
}

}  // namespace

std::string_view UpdateOutcomeName(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::kInstalled: return "installed";
    case UpdateOutcome::kSystemManaged: return "system managed";
    case UpdateOutcome::kNoDownload: return "no download";
    case UpdateOutcome::kSignatureRefused: return "signature refused";
    case UpdateOutcome::kRollback: return "rollback";
    case UpdateOutcome::kBundleRefused: return "bundle refused";
    case UpdateOutcome::kVersionMismatch: return "version mismatch";
    case UpdateOutcome::kWriteFailed: return "write failed";
  }
  return "write failed";
}

bool LauncherFolderWritable(const std::filesystem::path& folder) {
  return FolderIsWritable(folder);
}

UpdateReport ApplyDownloadedUpdate(const LauncherPaths& paths, std::string_view base_name,
                                   const PublicKey& key, std::uint64_t built_in_serial,
                                   const InstallStepHook& hook) {
  UpdateReport report;
  report.installed_serial = InstalledSerial(paths.folder, built_in_serial);
  if (!LauncherFolderWritable(paths.folder)) {
    report.outcome = UpdateOutcome::kSystemManaged;
    return report;
  }
  const std::filesystem::path newest = NewestVersionPath(paths, base_name);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(newest, error);
  if (error || size == 0) {
    report.outcome = UpdateOutcome::kNoDownload;
    RemoveDownload(newest);  // an empty file or a lone signature is no download
    return report;
  }

  const VerifiedRelease verified = VerifyReleaseFile(key, newest, SignaturePathFor(newest));
  if (!verified.ok()) {
    report.outcome = UpdateOutcome::kSignatureRefused;
    report.signature = verified.error;
    RemoveDownload(newest);
    return report;
  }
  report.release = verified.release;
  if (verified.release.serial <= report.installed_serial) {
    report.outcome = UpdateOutcome::kRollback;
    RemoveDownload(newest);
    return report;
  }

  const InstallResult installed = InstallBundle(paths.folder, newest, verified.release, hook);
  report.bundle = installed.bundle;
  switch (installed.error) {
    case InstallError::kNone:
      report.outcome = UpdateOutcome::kInstalled;
      report.installed_serial = verified.release.serial;
      break;
    case InstallError::kBundle:
      report.outcome = UpdateOutcome::kBundleRefused;
      break;
    case InstallError::kVersionMismatch:
      report.outcome = UpdateOutcome::kVersionMismatch;
      break;
    case InstallError::kWriteFailed:
      report.outcome = UpdateOutcome::kWriteFailed;
      return report;  // the download stays for another attempt
  }
  RemoveDownload(newest);
  return report;
}

}  // namespace tavrin
