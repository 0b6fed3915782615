#include "launcher/core/update_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/atomic_write.h"
#include "common/small_file.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/profile.h"

namespace tavrin {
namespace {

// Version 1 journals (of releases that moved the old file aside before
// moving the new one in) hold only the state; they are finished forward.
constexpr std::string_view kJournalHeadV1 = "tavrin-update 1\n";
constexpr std::string_view kJournalHead = "tavrin-update 2\n";
constexpr std::string_view kStateKey = "state=";
// The state is rewritten in place, so every state takes the same bytes.
constexpr std::size_t kStateWidth = 9;

// What a journal says, and whether there is one.
enum class JournalState {
  kNone,        // no journal: no swap began
  kUnreadable,  // a journal that cannot be read; only a swap writes one
  kSwapping,
  kUndoing,
  kInstalled,
};

std::string_view StateText(JournalState state) {
  switch (state) {
    case JournalState::kSwapping:
      return "swapping";
    case JournalState::kUndoing:
      return "undoing";
    case JournalState::kInstalled:
      return "installed";
    case JournalState::kNone:
    case JournalState::kUnreadable:
      break;
  }
  return "";
}

JournalState ParseState(std::string_view text) {
  for (const JournalState state :
       {JournalState::kSwapping, JournalState::kUndoing, JournalState::kInstalled}) {
    if (text == StateText(state)) return state;
  }
  return JournalState::kUnreadable;
}
constexpr std::string_view kHadOld = "old=";
constexpr std::string_view kAdded = "added=";
// The journal and release-serial: small, and a link planted in their place
// is not followed.
constexpr SmallFileOptions kSmallFile = {.max_bytes = 4096, .follow_links = false};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
             std::filesystem::file_type::not_found &&
         !error;
}

bool IsLink(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// Runs the hook before a step; false when the hook makes the step fail, as
// a full disk would.
bool Step(const InstallStepHook& hook, int& step) {
  const bool go = !hook || hook(step);
  ++step;
  if (!go) errno = ENOSPC;
  return go;
}

std::filesystem::path JournalPath(const std::filesystem::path& folder) {
  return folder / PathFromUtf8(kJournalFileName);
}

struct Journal {
  JournalState state = JournalState::kNone;
  std::vector<std::string> names;  // the files of the swap
  std::vector<std::string> added;  // those that had no old file
  bool in_place = false;  // a journal of this release, whose state can be rewritten in place
  bool WasAdded(const std::string& name) const {
    return std::find(added.begin(), added.end(), name) != added.end();
  }
};

Journal ReadJournal(const std::filesystem::path& folder) {
  Journal journal;
  const std::filesystem::path path = JournalPath(folder);
  if (!Exists(path)) return journal;
  journal.state = JournalState::kUnreadable;
  // Whatever cannot be read is finished forward over every name a swap
  // may touch: only a swap writes a journal.
  journal.names = SwapFileNames();
  const std::optional<std::string> text = ReadSmallFile(path, kSmallFile);
  if (!text) return journal;
  const bool v1 = text->starts_with(kJournalHeadV1);
  if (!v1 && !text->starts_with(kJournalHead)) return journal;
  std::string_view rest = std::string_view(*text).substr(kJournalHead.size());
  if (!rest.starts_with(kStateKey)) return journal;
  rest.remove_prefix(kStateKey.size());
  const std::size_t end = rest.find('\n');
  const JournalState state = ParseState(Trim(rest.substr(0, end)));
  if (v1) {
    // Those releases undid nothing; a version 1 journal lists no files to undo.
    journal.state = state == JournalState::kUndoing ? JournalState::kUnreadable : state;
    return journal;
  }
  std::vector<std::string> names;
  std::vector<std::string> added;
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    const std::string_view line = rest.substr(0, line_end);
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
    const bool had_old = line.starts_with(kHadOld);
    if (!had_old && !line.starts_with(kAdded)) return journal;
    const std::string name(line.substr(had_old ? kHadOld.size() : kAdded.size()));
    const std::vector<std::string>& known = SwapFileNames();
    if (std::find(known.begin(), known.end(), name) == known.end()) return journal;
    names.push_back(name);
    if (!had_old) added.push_back(name);
  }
  journal.state = state;
  journal.in_place = true;
  journal.names = std::move(names);
  journal.added = std::move(added);
  return journal;
}

std::string StateField(JournalState state) {
  std::string field(StateText(state));
  field.resize(kStateWidth, ' ');
  return field;
}

// The journal of a swap that starts now: every file of it, and whether an
// old file is there to keep.
bool WriteNewJournal(const std::filesystem::path& folder) {
  std::string text(kJournalHead);
  text.append(kStateKey).append(StateField(JournalState::kSwapping)).append("\n");
  for (const std::string& name : SwapFileNames()) {
    text.append(Exists(folder / name) ? kHadOld : kAdded).append(name).append("\n");
  }
  return WriteFileAtomically(JournalPath(folder), text, {.mode = 0644, .sync_folder = true});
}

// Rewrites the state in the journal's own bytes: no new file, no new block,
// so it works on a full disk too.
bool SetJournalState(const std::filesystem::path& folder, JournalState state) {
  const int fd = ::open(JournalPath(folder).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string field = StateField(state);
  const auto offset = static_cast<off_t>(kJournalHead.size() + kStateKey.size());
  const bool written =
      ::pwrite(fd, field.data(), field.size(), offset) == static_cast<ssize_t>(field.size()) &&
      ::fsync(fd) == 0;
  ::close(fd);
  return written;
}

// A second name for the old file in previous-version/: a hard link, or a
// copy where the file system has none. Never a move: the old name must stay.
bool KeepAside(const std::filesystem::path& current, const std::filesystem::path& aside) {
  if (::linkat(AT_FDCWD, current.c_str(), AT_FDCWD, aside.c_str(), 0) == 0) return true;
  if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP &&
      errno != EOPNOTSUPP) {
    return false;
  }
  std::filesystem::path copy = aside;
  copy += ".copy";
  std::error_code error;
  std::filesystem::remove(copy, error);
  if (!std::filesystem::copy_file(current, copy, error) || error) {
    std::filesystem::remove(copy, error);
    return false;
  }
  const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || ::rename(copy.c_str(), aside.c_str()) != 0) {
    std::filesystem::remove(copy, error);
    return false;
  }
  return true;
}

// Moves every staged file into place, the old one kept aside first. A file
// already moved is skipped, so this finishes a swap wherever it was stopped.
bool RollForward(const std::filesystem::path& folder, const Journal& journal,
                 const InstallStepHook& hook, int& step) {
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  const std::filesystem::path previous = folder / PathFromUtf8(kPreviousFolderName);
  std::error_code error;
  std::filesystem::create_directory(previous, error);
  if (error) return false;
  for (const std::string& name : journal.names) {
    const std::filesystem::path staged = staging / name;
    if (!Exists(staged)) continue;  // already in place
    const std::filesystem::path current = folder / name;
    const std::filesystem::path aside = previous / name;
    if (Exists(current) && !Exists(aside)) {
      if (!Step(hook, step) || !KeepAside(current, aside)) return false;
    }
    if (!Step(hook, step) || ::rename(staged.c_str(), current.c_str()) != 0) return false;
  }
  return SyncFolder(folder) && SyncFolder(previous);
}

// Removes the staging folder and previous-version/, each removal checked on
// its own.
bool RemoveSwapFolders(const std::filesystem::path& folder) {
  std::error_code staging_error;
  std::filesystem::remove_all(folder / PathFromUtf8(kStagingFolderName), staging_error);
  std::error_code previous_error;
  std::filesystem::remove_all(folder / PathFromUtf8(kPreviousFolderName), previous_error);
  return !staging_error && !previous_error;
}

// Puts every old file back over its name and drops the new files that had
// no old one, then everything of the swap. Renames only: no free space needed.
bool Undo(const std::filesystem::path& folder, const Journal& journal, const InstallStepHook& hook,
          int& step) {
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  const std::filesystem::path previous = folder / PathFromUtf8(kPreviousFolderName);
  for (const std::string& name : journal.names) {
    const std::filesystem::path current = folder / name;
    const std::filesystem::path aside = previous / name;
    if (Exists(aside)) {
      if (!Step(hook, step) || ::rename(aside.c_str(), current.c_str()) != 0) return false;
      // Two links of one file: rename leaves both, and the old file is in place.
      if (Exists(aside) && ::unlink(aside.c_str()) != 0) return false;
    } else if (journal.WasAdded(name) && !Exists(staging / name) && Exists(current)) {
      if (!Step(hook, step) || ::unlink(current.c_str()) != 0) return false;
    }
  }
  if (!SyncFolder(folder)) return false;
  if (!Step(hook, step) || !RemoveSwapFolders(folder)) return false;
  if (!Step(hook, step)) return false;
  std::error_code error;
  std::filesystem::remove(JournalPath(folder), error);
  return !error && SyncFolder(folder);
}

std::optional<std::uint64_t> ParseSerial(std::string_view digits) {
  digits = Trim(digits);
  if (digits.empty() || digits.size() > 18 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t serial = 0;
  for (const char c : digits) serial = serial * 10 + static_cast<std::uint64_t>(c - '0');
  return serial;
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
  std::uint64_t floor = built_in;
  const std::optional<std::string> text =
      ReadSmallFile(folder / PathFromUtf8(kSerialFileName), kSmallFile);
  if (text) {
    if (const auto serial = ParseSerial(std::string_view(*text).substr(0, text->find('\n')))) {
      floor = std::max(floor, *serial);
    }
  }
  const std::filesystem::path config = folder / PathFromUtf8(kConfigFileName);
  if (!IsLink(config)) {
    if (const auto serial = ParseSerial(ReadProfileString(config, "update", kConfigSerialKey))) {
      floor = std::max(floor, *serial);
    }
  }
  return floor;
}

std::optional<std::string> MergeConfig(std::string_view user_config, std::string_view version) {
  return SetProfileText(user_config, "update", "new", version);
}

std::optional<std::string> MergeConfig(std::string_view user_config, std::string_view version,
                                       std::uint64_t serial) {
  const std::optional<std::string> merged = MergeConfig(user_config, version);
  if (!merged) return std::nullopt;
  return SetProfileText(*merged, "update", kConfigSerialKey, std::to_string(serial));
}

InstallResult InstallBundle(const std::filesystem::path& folder,
                            const std::filesystem::path& bundle, const ReleaseComment& release,
                            const UpdateLock& lock, const InstallStepHook& hook) {
  const int fd = ::open(bundle.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    InstallResult result;
    result.error = InstallError::kBundle;
    result.bundle = {BundleError::kUnreadable, "cannot open the bundle"};
    return result;
  }
  InstallResult result = InstallBundle(folder, fd, release, lock, hook);
  ::close(fd);
  return result;
}

namespace {

// Before step 1: the leftovers of an earlier attempt or of a kept previous
// version go. An unfinished swap must have been finished by RecoverUpdate.
bool ClearLeftovers(const std::filesystem::path& folder, const UpdateLock& lock,
                    const InstallStepHook& hook, int& step) {
  return Step(hook, step) && ForgetPreviousVersion(folder, lock) && !Exists(JournalPath(folder)) &&
         RemoveSwapFolders(folder);
}

// Step 1: the bundle unpacked into the staging folder, its config.ini
// turned into the user's with the new mark and serial, release-serial
// written, all flushed. kNone when the staging folder is complete.
InstallError StageBundle(const std::filesystem::path& folder, int bundle_fd,
                         const ReleaseComment& release, BundleResult& bundle,
                         const InstallStepHook& hook, int& step) {
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  if (!Step(hook, step)) return InstallError::kWriteFailed;
  bundle = UnpackBundle(bundle_fd, staging);
  if (!bundle.ok()) {
    return bundle.error == BundleError::kWriteFailed ? InstallError::kWriteFailed
                                                     : InstallError::kBundle;
  }
  // The bundle's own config.ini must name the version its signature names.
  const std::filesystem::path staged_config = staging / PathFromUtf8(kConfigFileName);
  if (ReadProfileString(staged_config, "update", "new") != release.version)
    return InstallError::kVersionMismatch;
  // The user's config.ini with the new mark; the bundle's when the user has none.
  constexpr SmallFileOptions kConfig = {.max_bytes = static_cast<std::size_t>(kMaxProfileFileBytes),
                                        .follow_links = false};
  std::optional<std::string> user_config =
      ReadSmallFile(folder / PathFromUtf8(kConfigFileName), kConfig);
  if (!user_config) user_config = ReadSmallFile(staged_config, kConfig);
  if (!user_config) return InstallError::kWriteFailed;
  const std::optional<std::string> merged_config =
      MergeConfig(*user_config, release.version, release.serial);
  if (!merged_config) return InstallError::kVersionMismatch;
  if (!Step(hook, step) || !WriteFileAtomically(staged_config, *merged_config, {.mode = 0644}) ||
      !WriteFileAtomically(staging / PathFromUtf8(kSerialFileName),
                           std::to_string(release.serial) + "\n", {.mode = 0644}) ||
      !SyncFolder(staging)) {
    return InstallError::kWriteFailed;
  }
  return InstallError::kNone;
}

// Step 2: an empty previous-version/, its name flushed.
bool MakePreviousFolder(const std::filesystem::path& folder, const InstallStepHook& hook,
                        int& step) {
  std::error_code error;
  return Step(hook, step) &&
         std::filesystem::create_directory(folder / PathFromUtf8(kPreviousFolderName), error) &&
         SyncFolder(folder);
}

// Steps 3 and 4: the journal, then every file swapped. When a step of the
// swap fails (a full disk), back to the old version, which renames alone
// can do; where even that fails, the journal tells the next start which way
// to go.
InstallError Swap(const std::filesystem::path& folder, const InstallStepHook& hook, int& step) {
  if (!Step(hook, step) || !WriteNewJournal(folder)) {
    std::error_code error;
    std::filesystem::remove(JournalPath(folder), error);
    RemoveSwapFolders(folder);
    return InstallError::kWriteFailed;
  }
  const Journal journal = ReadJournal(folder);
  if (RollForward(folder, journal, hook, step)) return InstallError::kNone;
  const bool back = Step(hook, step) && SetJournalState(folder, JournalState::kUndoing) &&
                    Undo(folder, journal, hook, step);
  return back ? InstallError::kWriteFailed : InstallError::kUnfinished;
}

// Step 5. Every file is the new version's already: that is installed,
// whatever this does. A journal left at "swapping" is finished by the next
// start, which then has nothing left to move.
void MarkInstalled(const std::filesystem::path& folder, const InstallStepHook& hook, int& step) {
  if (Step(hook, step)) SetJournalState(folder, JournalState::kInstalled);
  std::error_code error;
  if (Step(hook, step))
    std::filesystem::remove_all(folder / PathFromUtf8(kStagingFolderName), error);
}

}  // namespace

InstallResult InstallBundle(const std::filesystem::path& folder, int bundle_fd,
                            const ReleaseComment& release, const UpdateLock& lock,
                            const InstallStepHook& hook) {
  InstallResult result;
  if (!lock.held() || !IsLauncherFolder(folder)) return result;
  // The user's settings must survive: a config.ini that is a link is
  // refused before anything changes (a rename would replace the link by a
  // plain file, and writing through it would reach outside the folder).
  if (IsLink(folder / PathFromUtf8(kConfigFileName))) {
    result.error = InstallError::kConfigIsLink;
    return result;
  }
  int step = 0;
  if (!ClearLeftovers(folder, lock, hook, step)) return result;

  result.error = StageBundle(folder, bundle_fd, release, result.bundle, hook, step);
  if (result.error == InstallError::kNone && !MakePreviousFolder(folder, hook, step)) {
    result.error = InstallError::kWriteFailed;
  }
  if (result.error != InstallError::kNone) {
    // An unpack that failed cleans up after itself; the rest is thrown away here.
    if (result.bundle.ok()) RemoveSwapFolders(folder);
    return result;
  }

  result.error = Swap(folder, hook, step);
  if (result.ok()) MarkInstalled(folder, hook, step);
  return result;
}

Recovery RecoverUpdate(const std::filesystem::path& folder, const UpdateLock& lock,
                       const InstallStepHook& hook) {
  if (!lock.held() || !IsLauncherFolder(folder)) return Recovery::kFailed;
  const std::filesystem::path staging = folder / PathFromUtf8(kStagingFolderName);
  const std::filesystem::path previous = folder / PathFromUtf8(kPreviousFolderName);
  const Journal journal = ReadJournal(folder);
  std::error_code error;
  int step = 0;

  if (journal.state == JournalState::kNone) {
    // No swap began: whatever was staged or set aside is not in use.
    if (!Exists(staging) && !Exists(previous)) return Recovery::kNothing;
    if (!Step(hook, step)) return Recovery::kFailed;
    return RemoveSwapFolders(folder) ? Recovery::kDiscarded : Recovery::kFailed;
  }
  if (journal.state == JournalState::kInstalled) {
    if (!Exists(staging)) return Recovery::kInstalled;
    if (!Step(hook, step)) return Recovery::kFailed;
    std::filesystem::remove_all(staging, error);
    return error ? Recovery::kFailed : Recovery::kInstalled;
  }
  if (journal.state == JournalState::kUndoing) {
    return Undo(folder, journal, hook, step) ? Recovery::kRolledBack : Recovery::kFailed;
  }
  // "swapping", or a journal that cannot be read, which only a swap writes:
  // finish it. Where nothing is staged any more, this only marks the journal.
  if (!RollForward(folder, journal, hook, step)) {
    if (!journal.in_place) return Recovery::kFailed;  // no list of what to undo
    const bool back = Step(hook, step) && SetJournalState(folder, JournalState::kUndoing) &&
                      Undo(folder, journal, hook, step);
    return back ? Recovery::kRolledBack : Recovery::kFailed;
  }
  if (!Step(hook, step)) return Recovery::kFailed;
  // A journal of this release changes its state in place; an older or a
  // damaged one is written anew.
  const bool marked = journal.in_place
                          ? SetJournalState(folder, JournalState::kInstalled)
                          : WriteFileAtomically(JournalPath(folder),
                                                std::string(kJournalHead) + std::string(kStateKey) +
                                                    StateField(JournalState::kInstalled) + "\n",
                                                {.mode = 0644, .sync_folder = true});
  if (!marked) return Recovery::kFailed;
  if (!Step(hook, step)) return Recovery::kFailed;
  std::filesystem::remove_all(staging, error);
  return Recovery::kFinished;
}

bool ForgetPreviousVersion(const std::filesystem::path& folder, const UpdateLock& lock) {
  if (!lock.held() || !IsLauncherFolder(folder)) return false;
  if (ReadJournal(folder).state != JournalState::kInstalled) return true;
  std::error_code error;
  // The folder first: a journal without it is harmless, the reverse would
  // leave an unowned folder behind.
  std::filesystem::remove_all(folder / PathFromUtf8(kPreviousFolderName), error);
  if (error) return false;
  return std::filesystem::remove(JournalPath(folder), error) && !error;
}

}  // namespace tavrin
