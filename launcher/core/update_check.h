#pragma once
// The update check: the `new` value of section `update` of the downloaded
// Update.ini against the same value of the shipped config.ini. An update is
// announced exactly when the two differ; there is no ordering of versions.
//
// The three servers come from config.ini's section `server`:
//   [server]
//   site=127.0.0.1:8765       web pages "/kelto/" and "/"
//   update=127.0.0.1:8765     "/morsk/Update.ini"
//   download=127.0.0.1:8765   "/dodi/morsk.exe"
// each host[:port], spoken to over plain HTTP, or https://host[:port],
// spoken to over HTTPS with certificate checks. A missing, empty or
// malformed value falls back to the demo site on loopback, kDefaultServerHost.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "launcher/core/download.h"
#include "launcher/core/launcher_paths.h"

namespace tavrin {

inline constexpr std::string_view kDefaultServerHost = "127.0.0.1:8765";

// Fixed paths on the servers.
inline constexpr std::string_view kBannerPagePath = "/kelto/";
inline constexpr std::string_view kHomePagePath = "/";
inline constexpr std::string_view kUpdateDescriptionPath = "/morsk/Update.ini";
inline constexpr std::string_view kNewestVersionUrlPath = "/dodi/morsk.exe";

// Size caps of the downloads.
inline constexpr std::uint64_t kMaxUpdateDescriptionBytes = std::uint64_t{1} << 20;  // 1 MiB
inline constexpr std::uint64_t kMaxNewestVersionBytes = std::uint64_t{512} << 20;    // 512 MiB
inline constexpr std::uint64_t kMaxSignatureBytes = 4096;
// No server holds back the first window longer than this.
inline constexpr long kUpdateDescriptionDeadlineS = 15;

// The update description: 15 seconds in all, connection included, 1 MiB.
DownloadOptions UpdateDescriptionOptions();
// The newest version: no overall deadline (the prompt can cancel), but
// under 1 KiB/s for 20 seconds fails; 512 MiB.
DownloadOptions NewestVersionOptions();

// True when `local_value` and `remote_value`, each cut at 999 bytes, differ.
// Letter case counts.
bool UpdateAnnounced(std::string_view local_value, std::string_view remote_value);

struct ServerConfig {
  std::string site = std::string(kDefaultServerHost);
  std::string update = std::string(kDefaultServerHost);
  std::string download = std::string(kDefaultServerHost);

  std::string SiteUrl(std::string_view path) const;  // the site's origin + path
  std::string BannerUrl() const;                     // the site's "/kelto/"
  std::string HomeUrl() const;                       // the site's "/"
  std::string UpdateDescriptionUrl() const;          // the update server's "/morsk/Update.ini"
  std::string NewestVersionUrl() const;              // the download server's "/dodi/morsk.exe"
};

// "http://" + value, or the value itself when it starts with "https://".
std::string ServerOrigin(std::string_view value);

// True for a server value: IsValidServerHost, optionally after "https://".
bool IsValidServerValue(std::string_view value);

// True for a host[:port] text the launcher accepts: a DNS name or IPv4
// address (letters, digits, '-', '.') or a bracketed IPv6 address, then
// optionally ':' and a port 1..65535. Nothing else: no blanks, no '/', no
// scheme, no user part.
bool IsValidServerHost(std::string_view host);

ServerConfig ReadServerConfig(const std::filesystem::path& config_ini);

// Downloads Update.ini into the state folder (a failed download leaves an
// earlier copy in place), then reads `new` from it and from config.ini and
// compares. When the download fails and no Update.ini is there, nothing is
// known and no update is announced. max_bytes is capped at 1 MiB and the
// whole download at kUpdateDescriptionDeadlineS seconds.
bool CheckForUpdate(const LauncherPaths& paths, const ServerConfig& servers,
                    const DownloadOptions& options);

// Downloads the newest launcher to NewestVersionPath(paths, base_name) and
// then its signature to SignaturePathFor() of it (see update_files.h), from
// the download server's path + kSignatureSuffix. The progress reports the
// newest version's bytes. max_bytes is capped at 512 MiB.
DownloadResult DownloadNewestVersion(const LauncherPaths& paths, const ServerConfig& servers,
                                     std::string_view base_name, const DownloadOptions& options,
                                     DownloadProgress progress = {});

}  // namespace tavrin
