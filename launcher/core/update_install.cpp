#include "launcher/core/update_install.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/atomic_write.h"
#include "common/small_file.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/profile.h"

namespace tavrin {
namespace {

constexpr std::string_view kJournalHead = "tavrin-update 1\n";
constexpr std::string_view kSwapping = "swapping";
constexpr std::string_view kInstalled = "installed";
// The journal and release-serial: small, and a link planted in their place
// is not followed.
constexpr SmallFileOptions kSmallFile = {.max_bytes = 4096, .follow_links = false};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
         !error;
}

void Step(const InstallStepHook& hook, int& step) {
  if (hook) hook(step);
  ++step;
}

bool WriteJournal(const std::filesystem::path& folder, std::string_view state) {
  std::string text(kJournalHead);
  text.append("state=").append(state).append("\n");
  return WriteFileAtomically(folder / PathFromUtf8(kJournalFileName), text, {.mode = 0644, .sync_folder = true});
}

// The journal's state, "" when there is none, "?" when it cannot be read.
std::string JournalState(const std::filesystem::path& folder) {
  const std::filesystem::path journal = folder / PathFromUtf8(kJournalFileName);
  if (!Exists(journal)) return {};
  const std::optional<std::string> text = ReadSmallFile(journal, kSmallFile);
  if (!text || !text->starts_with(kJournalHead)) return "?";
  std::string_view rest = std::string_view(*text).substr(kJournalHead.size());
  if (!rest.starts_with("state=")) return "?";
  rest.remove_prefix(6);
  return std::string(Trim(rest.substr(0, rest.find('\n'))));
}

// Moves every staged file into place, the old one aside first. Each move is
// one rename, and a file already moved is skipped, so this finishes a swap
// wherever it was stopped.
bool RollForward(const std::filesystem::path& folder, const InstallStepHook& hook, int& step) {
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  const std::filesystem::path previous = folder / PathFromUtf8(kPreviousFolderName);
  std::error_code error;
  std::filesystem::create_directory(previous, error);
  if (error) return false;
  for (const std::string& name : SwapFileNames()) {
    const std::filesystem::path staged = staging / name;
    if (!Exists(staged)) continue;  // already in place
    const std::filesystem::path current = folder / name;
    const std::filesystem::path aside = previous / name;
    if (Exists(current) && !Exists(aside)) {
      Step(hook, step);
      if (::rename(current.c_str(), aside.c_str()) != 0) return false;
    }
    Step(hook, step);
    if (::rename(staged.c_str(), current.c_str()) != 0) return false;
  }
  return SyncFolder(folder) && SyncFolder(previous);
}

}  // namespace

const std::vector<std::string>& SwapFileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = BundleFileNames();
    all.emplace_back(kSerialFileName);
    return all;
  }();
  return names;
}

std::uint64_t InstalledSerial(const std::filesystem::path& folder, std::uint64_t built_in) {
  const std::optional<std::string> text =
      ReadSmallFile(folder / PathFromUtf8(kSerialFileName), kSmallFile);
  if (!text) return built_in;
  const std::string_view digits = Trim(std::string_view(*text).substr(0, text->find('\n')));
  if (digits.empty() || digits.size() > 18 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return built_in;
  }
  std::uint64_t serial = 0;
  for (const char c : digits) serial = serial * 10 + static_cast<std::uint64_t>(c - '0');
  return std::max(serial, built_in);
}

std::optional<std::string> MergeConfig(std::string_view user_config, std::string_view version) {
  return SetProfileText(user_config, "update", "new", version);
}

InstallResult InstallBundle(const std::filesystem::path& folder, const std::filesystem::path& bundle,
                            const ReleaseComment& release, const InstallStepHook& hook) {
  InstallResult result;
  int step = 0;
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  const std::filesystem::path previous = folder / PathFromUtf8(kPreviousFolderName);
  std::error_code error;

  // Leftovers of an earlier attempt or of a kept previous version go first;
  // an unfinished swap must have been finished by RecoverUpdate.
  Step(hook, step);
  if (!ForgetPreviousVersion(folder) || Exists(folder / PathFromUtf8(kJournalFileName))) return result;
  std::filesystem::remove_all(staging, error);
  std::filesystem::remove_all(previous, error);
  if (error) return result;

  Step(hook, step);
  result.bundle = UnpackBundle(bundle, staging);
  if (!result.bundle.ok()) {
    result.error = result.bundle.error == BundleError::kWriteFailed ? InstallError::kWriteFailed
                                                                    : InstallError::kBundle;
    return result;
  }
  auto discard = [&](InstallError why) {
    std::filesystem::remove_all(staging, error);
    result.error = why;
    return result;
  };

  // The bundle's own config.ini must name the version its signature names.
  const std::filesystem::path staged_config = staging / PathFromUtf8(kConfigFileName);
  if (ReadProfileString(staged_config, "update", "new") != release.version) {
    return discard(InstallError::kVersionMismatch);
  }
  // The user's config.ini with the new mark; the bundle's when the user has none.
  constexpr SmallFileOptions kConfig = {.max_bytes = static_cast<std::size_t>(kMaxProfileFileBytes),
                                       .follow_links = false};
  std::optional<std::string> user_config = ReadSmallFile(folder / PathFromUtf8(kConfigFileName), kConfig);
  if (!user_config) user_config = ReadSmallFile(staged_config, kConfig);
  if (!user_config) return discard(InstallError::kWriteFailed);
  const std::optional<std::string> merged_config = MergeConfig(*user_config, release.version);
  if (!merged_config) return discard(InstallError::kVersionMismatch);
  Step(hook, step);
  if (!WriteFileAtomically(staged_config, *merged_config, {.mode = 0644}) ||
      !WriteFileAtomically(staging / PathFromUtf8(kSerialFileName), std::to_string(release.serial) + "\n",
                           {.mode = 0644}) ||
      !SyncFolder(staging)) {
    return discard(InstallError::kWriteFailed);
  }

  Step(hook, step);
  if (!std::filesystem::create_directory(previous, error) || !SyncFolder(folder)) {
    return discard(InstallError::kWriteFailed);
  }

  // From here on the swap only goes forward.
  Step(hook, step);
  if (!WriteJournal(folder, kSwapping)) {
    std::filesystem::remove_all(previous, error);
    return discard(InstallError::kWriteFailed);
  }
  if (!RollForward(folder, hook, step)) return result;  // the next start finishes it
  Step(hook, step);
  if (!WriteJournal(folder, kInstalled)) return result;
  Step(hook, step);
  std::filesystem::remove_all(staging, error);
  result.error = InstallError::kNone;
  return result;
}

Recovery RecoverUpdate(const std::filesystem::path& folder, const InstallStepHook& hook) {
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  const std::filesystem::path previous = folder / PathFromUtf8(kPreviousFolderName);
  const std::string state = JournalState(folder);
  std::error_code error;
  int step = 0;

  if (state.empty()) {
    // No swap began: whatever was staged or set aside is not in use.
    if (!Exists(staging) && !Exists(previous)) return Recovery::kNothing;
    Step(hook, step);
    std::filesystem::remove_all(staging, error);
    std::filesystem::remove_all(previous, error);
    return error ? Recovery::kFailed : Recovery::kDiscarded;
  }
  if (state == kInstalled) {
    if (!Exists(staging)) return Recovery::kInstalled;
    Step(hook, step);
    std::filesystem::remove_all(staging, error);
    return error ? Recovery::kFailed : Recovery::kInstalled;
  }
  // "swapping", or a journal that cannot be read, which only a swap writes:
  // finish it. Where nothing is staged any more, this only rewrites the journal.
  if (!RollForward(folder, hook, step)) return Recovery::kFailed;
  Step(hook, step);
  if (!WriteJournal(folder, kInstalled)) return Recovery::kFailed;
  Step(hook, step);
  std::filesystem::remove_all(staging, error);
  return Recovery::kFinished;
}

bool ForgetPreviousVersion(const std::filesystem::path& folder) {
  if (JournalState(folder) != kInstalled) return true;
  std::error_code error;
  // The folder first: a journal without it is harmless, the reverse would
  // leave an unowned folder behind.
  std::filesystem::remove_all(folder / PathFromUtf8(kPreviousFolderName), error);
  if (error) return false;
  return std::filesystem::remove(folder / PathFromUtf8(kJournalFileName), error) && !error;
}

}  // namespace tavrin
