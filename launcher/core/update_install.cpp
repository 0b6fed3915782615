#include "launcher/core/update_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include "common/atomic_write.h"
#include "launcher/core/launcher_paths.h"
#include "launcher/core/profile.h"

namespace tavrin {
namespace {

constexpr std::string_view kJournalHead = "tavrin-update 1\n";
constexpr std::string_view kSwapping = "swapping";
constexpr std::string_view kInstalled = "installed";
constexpr std::size_t kMaxSmallFileBytes = 4096;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The section name of a header line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.starts_with(';')) return false;
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && EqualsIgnoringCase(Trim(line.substr(0, equals)), key);
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(limit + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > limit) return std::nullopt;
  text.resize(got);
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
  const std::optional<std::string> text = ReadSmallFile(journal, kMaxSmallFileBytes);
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
      ReadSmallFile(folder / PathFromUtf8(kSerialFileName), kMaxSmallFileBytes);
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

std::string MergeConfig(std::string_view user_config, std::string_view version) {
  const std::size_t first_end = user_config.find('\n');
  const std::string eol =
      first_end != std::string_view::npos && first_end > 0 && user_config[first_end - 1] == '\r' ? "\r\n" : "\n";
  const std::string new_line = "new=" + std::string(version);

  std::string out;
  bool in_update = false;      // inside the first [update] section
  bool update_seen = false;    // the first [update] section has started
  bool written = false;        // the new value is in `out`
  std::string_view rest = user_config;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::string_view line_with_end = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    if (const std::optional<std::string_view> section = SectionName(line)) {
      if (in_update && !written) {
        out += new_line + eol;
        written = true;
      }
      in_update = !update_seen && EqualsIgnoringCase(*section, "update");
      update_seen = update_seen || in_update;
      out += line_with_end;
      continue;
    }
    if (in_update && !written && IsKeyLine(line, "new")) {
      out += new_line;
      out += end == std::string_view::npos ? std::string() : eol;
      written = true;
      continue;
    }
    out += line_with_end;
  }
  if (!written) {
    if (!out.empty() && !out.ends_with('\n')) out += eol;
    if (!update_seen) out += "[update]" + eol;
    out += new_line + eol;
  }
  return out;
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
  std::optional<std::string> user_config =
      ReadSmallFile(folder / PathFromUtf8(kConfigFileName), static_cast<std::size_t>(kMaxProfileFileBytes));
  if (!user_config) user_config = ReadSmallFile(staged_config, static_cast<std::size_t>(kMaxProfileFileBytes));
  if (!user_config) return discard(InstallError::kWriteFailed);
  Step(hook, step);
  if (!WriteFileAtomically(staged_config, MergeConfig(*user_config, release.version), {.mode = 0644}) ||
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
