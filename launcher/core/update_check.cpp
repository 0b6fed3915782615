/*
 * Reads the three server hosts from config.ini, validates them, builds URLs from them and runs the
 * two update downloads. CheckForUpdate fetches Update.ini into the state folder and compares its
 * update/new value with config.ini's. DownloadNewestVersion fetches the release and then its
 * signature beside it. Both clamp the caller's DownloadOptions to the size caps before
 * downloading, and the check also clamps its deadline.
 */
#include "launcher/core/update_check.h"

#include <algorithm>

#include "launcher/core/profile.h"
#include "launcher/core/update_files.h"

namespace tavrin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII letters, digits, '-' and '.' only; an underscore or any non-ASCII byte fails.
bool IsHostNameChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}
// Hex digits, ':' and '.', the last for IPv4-in-IPv6 forms; the address's structure is not
// checked.
bool IsIpv6Char(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// At most five digits, so the value fits in unsigned before the range check; "0" and "65536" are
// refused.
bool IsValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit))
    return false;
  unsigned value = 0;
  for (const char c : port) value = value * 10 + static_cast<unsigned>(c - '0');
  return value >= 1 && value <= 65535;
}

constexpr std::string_view kHttps = "https://";

std::string ServerHost(const std::filesystem::path& config_ini, std::string_view key) {
  std::string host = ReadProfileString(config_ini, "server", key);
  // An invalid value falls back to the loopback default for that key alone instead of failing the
  // whole config.
  return IsValidServerValue(host) ? host : std::string(kDefaultServerHost);
}

}  // namespace

bool UpdateAnnounced(std::string_view local_value, std::string_view remote_value) {
  // Each value is cut to kMaxProfileValueBytes before comparing, so two values differing only past
  // that length count as equal.
  return local_value.substr(0, kMaxProfileValueBytes) !=
         remote_value.substr(0, kMaxProfileValueBytes);
}

DownloadOptions UpdateDescriptionOptions() {
  DownloadOptions options;
  options.connect_timeout_s = 5;
  options.total_timeout_s = kUpdateDescriptionDeadlineS;
  options.stall_timeout_s = 10;
  options.low_speed_bytes = 1;
  options.max_bytes = kMaxUpdateDescriptionBytes;
  return options;
}

DownloadOptions NewestVersionOptions() {
  DownloadOptions options;
  options.connect_timeout_s = 10;
  options.total_timeout_s = 0;
  options.stall_timeout_s = 20;
  options.low_speed_bytes = 1024;
  options.max_bytes = kMaxNewestVersionBytes;
  return options;
}

std::string ServerOrigin(std::string_view value) {
  if (value.starts_with(kHttps)) return std::string(value);
  return "http://" + std::string(value);
}

bool IsValidServerValue(std::string_view value) {
  if (value.starts_with(kHttps)) value.remove_prefix(kHttps.size());
  return IsValidServerHost(value);
}

bool IsValidServerHost(std::string_view host) {
  std::string_view name = host;
  std::string_view port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    // close < 3 requires at least two characters between the brackets: "[::]" passes, "[:]" fails.
    if (close == std::string_view::npos || close < 3) return false;
    const std::string_view address = host.substr(1, close - 1);
    if (!std::all_of(address.begin(), address.end(), IsIpv6Char)) return false;
    const std::string_view rest = host.substr(close + 1);
    // After ']' only nothing, or ':' with a valid port, may follow, e.g. "[::1]:8765".
    if (rest.empty()) return true;
    return rest.front() == ':' && IsValidPort(rest.substr(1));
  }
  // The first ':' splits name from port, so an unbracketed IPv6 address such as "::1" is refused
  // because ":1" is not a port.
  if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
    if (!IsValidPort(port)) return false;
  }
  // 253 is the longest DNS name in text form; a leading '-' or '.' is refused, while trailing ones
  // and empty labels pass.
  if (name.empty() || name.size() > 253) return false;
  if (name.front() == '-' || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), IsHostNameChar);
}

std::string ServerConfig::SiteUrl(std::string_view path) const {
  return ServerOrigin(site) + std::string(path);
}
std::string ServerConfig::BannerUrl() const { return SiteUrl(kBannerPagePath); }
std::string ServerConfig::HomeUrl() const { return SiteUrl(kHomePagePath); }
std::string ServerConfig::UpdateDescriptionUrl() const {
  return ServerOrigin(update) + std::string(kUpdateDescriptionPath);
}
std::string ServerConfig::NewestVersionUrl() const {
  return ServerOrigin(download) + std::string(kNewestVersionUrlPath);
}

ServerConfig ReadServerConfig(const std::filesystem::path& config_ini) {
  ServerConfig servers;
  servers.site = ServerHost(config_ini, "site");
  servers.update = ServerHost(config_ini, "update");
  servers.download = ServerHost(config_ini, "download");
  return servers;
}

bool CheckForUpdate(const LauncherPaths& paths, const ServerConfig& servers,
                    const DownloadOptions& options) {
  DownloadOptions capped = options;
  // The caller's options can only tighten these limits: a 10 MiB cap becomes 1 MiB, and a deadline
  // of 0 or 60 becomes 15 seconds.
  capped.max_bytes = std::min(capped.max_bytes, kMaxUpdateDescriptionBytes);
  if (capped.total_timeout_s <= 0 || capped.total_timeout_s > kUpdateDescriptionDeadlineS) {
    capped.total_timeout_s = kUpdateDescriptionDeadlineS;
  }
  // The Update.ini now in the folder decides: a fresh copy or one left by an
  // earlier run. With neither, nothing is known about a newer version, and
  // the empty value must not count as one.
  const DownloadResult fetched =
      DownloadToFile(servers.UpdateDescriptionUrl(), paths.StateFile(kUpdateFileName), capped);
  std::error_code error;
  if (!fetched.ok() && !std::filesystem::exists(paths.StateFile(kUpdateFileName), error))
    return false;

  const std::string remote = ReadProfileString(paths.StateFile(kUpdateFileName), "update", "new");
  const std::string local = ReadProfileString(paths.File(kConfigFileName), "update", "new");
  return UpdateAnnounced(local, remote);
}

DownloadResult DownloadNewestVersion(const LauncherPaths& paths, const ServerConfig& servers,
                                     std::string_view base_name, const DownloadOptions& options,
                                     DownloadProgress progress) {
  DownloadOptions capped = options;
  capped.max_bytes = std::min(capped.max_bytes, kMaxNewestVersionBytes);
  const std::filesystem::path newest = NewestVersionPath(paths, base_name);
  const std::filesystem::path signature = SignaturePathFor(newest);
  // Nothing of an earlier attempt may sit beside this one: a failed
  // download leaves no file, and a signature always belongs to the file
  // downloaded just before it.
  std::error_code error;
  std::filesystem::remove(newest, error);
  std::filesystem::remove(signature, error);
  // A failed release download returns at once, so no signature is fetched for it.
  DownloadResult result = DownloadToFile(servers.NewestVersionUrl(), newest, capped, progress);
  if (!result.ok()) return result;
  DownloadOptions small = capped;
  // Keeps the release download's other limits but caps the signature at 4096 bytes.
  small.max_bytes = kMaxSignatureBytes;
  // Each callback passes (1, 1), so the shown progress stays on the release's bytes while a
  // progress that cancels can still stop the signature download.
  return DownloadToFile(
      servers.NewestVersionUrl() + std::string(kSignatureSuffix), signature, small,
      [&progress](std::uint64_t, std::uint64_t) { return !progress || progress(1, 1); });
}

}  // namespace tavrin
