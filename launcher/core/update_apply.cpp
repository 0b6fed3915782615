#include "launcher/core/update_apply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/file_descriptor.h"
#include "launcher/core/update_check.h"
#include "launcher/core/update_files.h"

namespace tavrin {
namespace {

void RemoveDownload(const std::filesystem::path& newest) {
  std::error_code error;
  std::filesystem::remove(newest, error);
  std::filesystem::remove(SignaturePathFor(newest), error);
}

// A file of this process in `folder` that has no name, so that no other
// process can open it. -1 when none can be made.
int OpenPrivateFile(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without unnamed files: a fresh name, gone at once.
  std::string name = (folder / ".update-copy-XXXXXX").string();
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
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
    case UpdateOutcome::kConfigIsLink: return "config.ini is a link";
    case UpdateOutcome::kWriteFailed: return "write failed";
    case UpdateOutcome::kUnfinished: return "unfinished";
  }
  return "write failed";
}

bool LauncherFolderWritable(const std::filesystem::path& folder) {
  return FolderIsWritable(folder);
}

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
  // Opened once, never through a link, never waiting on a FIFO.
  const FileDescriptor download(::open(newest.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (download.get() < 0 || ::fstat(download.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    report.outcome = UpdateOutcome::kNoDownload;
    RemoveDownload(newest);  // an empty file or a lone signature is no download
    return report;
  }
  const std::optional<std::string> signature_text = ReadSignatureFile(SignaturePathFor(newest));

  // Hash the download while copying it into a private file: the copy holds
  // exactly the bytes hashed, and only the copy is unpacked.
  const FileDescriptor copy(OpenPrivateFile(paths.folder));
  if (copy.get() < 0) {
    report.outcome = UpdateOutcome::kWriteFailed;
    return report;
  }
  bool copy_failed = false;
  std::uint64_t copied = 0;
  const std::optional<SignatureHash> hash =
      HashDescriptor(download.get(), [&](std::span<const std::uint8_t> piece) {
        copied += piece.size();
        if (copied > kMaxNewestVersionBytes) return false;  // no download of ours is larger
        if (!WriteAll(copy.get(), piece)) {
          copy_failed = true;
          return false;
        }
        return true;
      });
  if (copy_failed) {
    report.outcome = UpdateOutcome::kWriteFailed;  // the download stays for another attempt
    return report;
  }
  const VerifiedRelease verified = !hash             ? VerifiedRelease{}
                                   : signature_text ? VerifyRelease(key, *signature_text, *hash)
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
    case InstallError::kConfigIsLink:
      report.outcome = UpdateOutcome::kConfigIsLink;
      return report;  // the download stays: once the link is a file, it installs
    case InstallError::kWriteFailed:
      report.outcome = UpdateOutcome::kWriteFailed;
      return report;  // the download stays for another attempt
    case InstallError::kUnfinished:
      report.outcome = UpdateOutcome::kUnfinished;
      return report;
  }
  RemoveDownload(newest);
  return report;
}

}  // namespace tavrin
