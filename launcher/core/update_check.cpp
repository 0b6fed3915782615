#include "core/update_check.h"

#include <algorithm>
#include <utility>

#include "core/profile.h"

namespace tavrin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHostNameChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}
bool IsIpv6Char(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

bool IsValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) return false;
  unsigned value = 0;
  for (const char c : port) value = value * 10 + static_cast<unsigned>(c - '0');
  return value >= 1 && value <= 65535;
}

std::string ServerHost(const std::filesystem::path& config_ini, std::string_view key) {
  std::string host = ReadProfileString(config_ini, "server", key);
  return IsValidServerHost(host) ? host : std::string(kDefaultServerHost);
}

}  // namespace

bool UpdateAnnounced(std::string_view local_value, std::string_view remote_value) {
  return local_value.substr(0, kMaxProfileValueBytes) != remote_value.substr(0, kMaxProfileValueBytes);
}

bool IsValidServerHost(std::string_view host) {
  std::string_view name = host;
  std::string_view port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || close < 3) return false;
    const std::string_view address = host.substr(1, close - 1);
    if (!std::all_of(address.begin(), address.end(), IsIpv6Char)) return false;
    const std::string_view rest = host.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && IsValidPort(rest.substr(1));
  }
  if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
    if (!IsValidPort(port)) return false;
  }
  if (name.empty() || name.size() > 253) return false;
  if (name.front() == '-' || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), IsHostNameChar);
}

std::string ServerConfig::SiteUrl(std::string_view path) const {
  return "http://" + site + std::string(path);
}
std::string ServerConfig::BannerUrl() const { return SiteUrl(kBannerPagePath); }
std::string ServerConfig::HomeUrl() const { return SiteUrl(kHomePagePath); }
std::string ServerConfig::UpdateDescriptionUrl() const {
  return "http://" + update + std::string(kUpdateDescriptionPath);
}
std::string ServerConfig::NewestVersionUrl() const {
  return "http://" + download + std::string(kNewestVersionUrlPath);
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
  capped.max_bytes = std::min(capped.max_bytes, kMaxUpdateDescriptionBytes);
  // Whatever happens here, the Update.ini now in the folder decides: a fresh
  // copy, one left by an earlier run, or none.
  DownloadToFile(servers.UpdateDescriptionUrl(), paths.StateFile(kUpdateFileName), capped);

  const std::string remote = ReadProfileString(paths.StateFile(kUpdateFileName), "update", "new");
  const std::string local = ReadProfileString(paths.File(kConfigFileName), "update", "new");
  return UpdateAnnounced(local, remote);
}

DownloadResult DownloadNewestVersion(const LauncherPaths& paths, const ServerConfig& servers,
                                     std::string_view base_name, const DownloadOptions& options,
                                     DownloadProgress progress) {
  DownloadOptions capped = options;
  capped.max_bytes = std::min(capped.max_bytes, kMaxNewestVersionBytes);
  return DownloadToFile(servers.NewestVersionUrl(), NewestVersionPath(paths, base_name), capped,
                        std::move(progress));
}

}  // namespace tavrin
