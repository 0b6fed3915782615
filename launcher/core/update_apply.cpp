#include "launcher/core/update_apply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/file_descriptor.h"
#include "common/file_write.h"
#include "launcher/core/update_check.h"
#include "launcher/core/update_files.h"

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
    case UpdateOutcome::kInstalled:
      return "installed";
    case UpdateOutcome::kSystemManaged:
      return "system managed";
    case UpdateOutcome::kNoDownload:
      return "no download";
    case UpdateOutcome::kSignatureRefused:
      return "signature refused";
    case UpdateOutcome::kRollback:
      return "rollback";
    case UpdateOutcome::kBundleRefused:
      return "bundle refused";
    case UpdateOutcome::kVersionMismatch:
      return "version mismatch";
    case UpdateOutcome::kConfigIsLink:
      return "config.ini is a link";
    case UpdateOutcome::kWriteFailed:
      return "write failed";
    case UpdateOutcome::kUnfinished:
      return "unfinished";
  }
  return "write failed";
}

bool LauncherFolderWritable(const std::filesystem::path& folder) {
  return FolderIsWritable(folder);
}

namespace {

// The download, opened once, never through a link, never waiting on a
// FIFO; -1 when it is missing, empty or not a plain file.
int OpenDownload(const std::filesystem::path& newest) {
  const int fd = ::open(newest.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

struct CopiedDownload {
  std::optional<SignatureHash> hash;  // none when the download could not be read or is too large
  bool write_failed = false;          // the copy could not be written
};

// Hashes the download while copying it into `copy`: the copy holds exactly
// the bytes hashed, and only the copy is unpacked.
CopiedDownload CopyWhileHashing(int download, int copy) {
  CopiedDownload result;
  std::uint64_t copied = 0;
  result.hash = HashDescriptor(download, [&](std::span<const std::uint8_t> piece) {
    copied += piece.size();
    if (copied > kMaxNewestVersionBytes) return false;  // no download of ours is larger
    if (!WriteAll(copy, piece)) {
      result.write_failed = true;
      return false;
    }
    return true;
  });
  return result;
}

// What the install's end means for Brannet, and whether the download stays
// because another attempt may still install it.
struct InstallEnd {
  UpdateOutcome outcome;
  bool keep_download;
};

InstallEnd EndOf(InstallError error) {
  switch (error) {
    case InstallError::kNone:
      return {UpdateOutcome::kInstalled, false};
    case InstallError::kBundle:
      return {UpdateOutcome::kBundleRefused, false};
    case InstallError::kVersionMismatch:
      return {UpdateOutcome::kVersionMismatch, false};
    case InstallError::kConfigIsLink:
      return {UpdateOutcome::kConfigIsLink, true};  // once a file, it installs
    case InstallError::kWriteFailed:
      return {UpdateOutcome::kWriteFailed, true};
    case InstallError::kUnfinished:
      return {UpdateOutcome::kUnfinished, true};
  }
  return {UpdateOutcome::kWriteFailed, true};
}

}  // namespace

UpdateReport ApplyDownloadedUpdate(const LauncherPaths& paths, std::string_view base_name,
                                   const PublicKey& key, std::uint64_t built_in_serial,
                                   const UpdateLock& lock, const ApplyHooks& hooks) {
  UpdateReport report;
  if (!IsLauncherFolder(paths.folder) || !IsLauncherFolder(paths.WritableFolder())) {
    report.outcome = UpdateOutcome::kWriteFailed;  // nothing read, nothing deleted
    return report;
  }
  report.installed_serial = InstalledSerial(paths.folder, built_in_serial);
  if (!LauncherFolderWritable(paths.folder)) {
    report.outcome = UpdateOutcome::kSystemManaged;
    return report;
  }
  if (!lock.held()) {
    report.outcome = UpdateOutcome::kWriteFailed;
    return report;
  }

  const std::filesystem::path newest = NewestVersionPath(paths, base_name);
  const FileDescriptor download(OpenDownload(newest));
  if (!download.valid()) {
    report.outcome = UpdateOutcome::kNoDownload;
    RemoveDownload(newest);  // an empty file or a lone signature is no download
    return report;
  }
  const std::optional<std::string> signature_text = ReadSignatureFile(SignaturePathFor(newest));
  const FileDescriptor copy(static_cast<int>(CreatePrivateFile(paths.folder)));
  if (!copy.valid()) {
    report.outcome = UpdateOutcome::kWriteFailed;
    return report;
  }
  const CopiedDownload copied = CopyWhileHashing(download.get(), copy.get());
  if (copied.write_failed) {
    report.outcome = UpdateOutcome::kWriteFailed;  // the download stays for another attempt
    return report;
  }

  const VerifiedRelease verified = copied.hash && signature_text
                                       ? VerifyRelease(key, *signature_text, *copied.hash)
                                       : VerifiedRelease{};
  if (!verified.ok()) {
    report.outcome = UpdateOutcome::kSignatureRefused;
    report.signature = verified.error;
    RemoveDownload(newest);
    return report;
  }
  report.release = verified.release;
  if (hooks.verified) hooks.verified();
  if (verified.release.serial <= report.installed_serial) {
    report.outcome = UpdateOutcome::kRollback;
    RemoveDownload(newest);
    return report;
  }

  const InstallResult installed =
      InstallBundle(paths.folder, copy.get(), verified.release, lock, hooks.install_step);
  report.bundle = installed.bundle;
  const InstallEnd end = EndOf(installed.error);
  report.outcome = end.outcome;
  if (installed.ok()) report.installed_serial = verified.release.serial;
  if (!end.keep_download) RemoveDownload(newest);
  return report;
}

}  // namespace tavrin
