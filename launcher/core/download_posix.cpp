// Downloads with libcurl, on Linux and every POSIX system.

#include "launcher/core/download.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

#include "common/atomic_write.h"

namespace tavrin {
namespace {

// curl_global_init must run once before any other thread uses libcurl; a
// function-local static is initialised exactly once even under races.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

constexpr std::string_view kPartInfix = ".part-";
constexpr std::size_t kPartTagDigits = 16;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

struct Transfer {
  AtomicFile* file = nullptr;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  bool too_large = false;
  bool write_failed = false;
  const DownloadProgress* progress = nullptr;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;  // libcurl always passes size 1
  // Content-Length may be missing or lie, so the cap is held here too.
  if (bytes > transfer.max_bytes - transfer.received) {
    transfer.too_large = true;
    return 0;
  }
  if (!transfer.file->Write(std::string_view(data, bytes))) {
    transfer.write_failed = true;
    return 0;
  }
  transfer.received += bytes;
  return bytes;
}

int ReportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  const Transfer& transfer = *static_cast<Transfer*>(user);
  const auto done = static_cast<std::uint64_t>(now > 0 ? now : 0);
  const auto expected = static_cast<std::uint64_t>(total > 0 ? total : 0);
  return (*transfer.progress)(done, expected) ? 0 : 1;
}

// The loopback demo site must not be sent through a proxy from the
// environment; other hosts keep the user's proxy settings.
std::string NoProxyList() {
  std::string list = "127.0.0.1,localhost,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      return std::string(value) + "," + list;
    }
  }
  return list;
}

DownloadStatus StatusOf(CURLcode code, const Transfer& transfer) {
  switch (code) {
    case CURLE_OK:
      return DownloadStatus::kOk;
    case CURLE_HTTP_RETURNED_ERROR:
      return DownloadStatus::kHttpError;
    case CURLE_COULDNT_CONNECT:
      return DownloadStatus::kRefused;
    case CURLE_BAD_CONTENT_ENCODING:
      return DownloadStatus::kOther;
    case CURLE_OPERATION_TIMEDOUT:
      return DownloadStatus::kTimedOut;
    case CURLE_FILESIZE_EXCEEDED:
      return DownloadStatus::kTooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
      return DownloadStatus::kCancelled;
    case CURLE_WRITE_ERROR:
      return transfer.too_large ? DownloadStatus::kTooLarge : DownloadStatus::kWriteFailed;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return DownloadStatus::kBadUrl;
    default:
      return DownloadStatus::kOther;
  }
}

bool Configure(CURL* curl, const std::string& url, const DownloadOptions& options,
               Transfer& transfer, char* error_text, const std::string& no_proxy) {
  // The scheme of the address decides the only scheme spoken, also where a
  // redirect points: an https:// address never falls back to plain HTTP.
  const char* protocol = url.starts_with("https://") ? "https" : "http";
  const auto max_bytes = options.max_bytes > std::uint64_t{std::numeric_limits<curl_off_t>::max()}
                             ? std::numeric_limits<curl_off_t>::max()
                             : static_cast<curl_off_t>(options.max_bytes);
  const CURLcode codes[] = {
      curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text),
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str()),
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol),
      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocol),
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L),
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L),
      // "": every encoding this libcurl can decode is offered and decoded.
      curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""),
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L),
      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L),
      curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L),
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L),
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s),
      curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.total_timeout_s),
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes),
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s),
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, max_bytes),
      curl_easy_setopt(curl, CURLOPT_NOPROXY, no_proxy.c_str()),
      curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tavrin"),
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody),
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer),
  };
  for (const CURLcode code : codes) {
    if (code != CURLE_OK) return false;
  }
  if (transfer.progress != nullptr && *transfer.progress) {
    if (curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ReportProgress) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) != CURLE_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace

DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& target,
                              const DownloadOptions& options, DownloadProgress progress) {
  if (!CurlReady()) return {DownloadStatus::kOther, 0, "libcurl could not be initialised"};
  CurlHandle curl(curl_easy_init());
  if (!curl) return {DownloadStatus::kOther, 0, "libcurl could not be initialised"};

  // The body goes to a new file beside the target (so that the final rename
  // stays on one file system), which replaces the target only when complete.
  AtomicFile file;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  if (!file.Create(folder, {.mode = 0644})) {
    return {DownloadStatus::kWriteFailed, 0, "cannot create a temporary file beside the target"};
  }
  Transfer transfer;
  transfer.file = &file;
  transfer.max_bytes = options.max_bytes;
  transfer.progress = &progress;

  char error_text[CURL_ERROR_SIZE] = {};
  const std::string no_proxy = NoProxyList();
  CURLcode code = CURLE_FAILED_INIT;
  if (Configure(curl.get(), url, options, transfer, error_text, no_proxy)) {
    code = curl_easy_perform(curl.get());
  }
  long http_code = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http_code);
  DownloadResult result{StatusOf(code, transfer), http_code, {}};
  if (code == CURLE_FAILED_INIT) result.message = "libcurl refused the transfer settings";
  else if (code != CURLE_OK)
    result.message = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
  if (result.ok()) {
    AtomicWriteError error;
    if (!file.Commit(target, &error)) {
      result = {DownloadStatus::kWriteFailed, http_code,
                std::string(error.step == AtomicWriteStep::kReplace
                                ? "cannot replace the target: "
                                : "cannot finish writing the target: ") +
                    std::strerror(error.error_number)};
    }
  }
  // Anything else leaves nothing: the new file goes with `file`.
  return result;
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& target) {
  const std::string prefix = target.filename().native() + std::string(kPartInfix);
  std::error_code error;
  std::filesystem::directory_iterator it(target.parent_path(), error);
  if (error) return 0;
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : it) {
    const std::string name = entry.path().filename().native();
    if (name.size() != prefix.size() + kPartTagDigits || !name.starts_with(prefix) ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     IsHexDigit)) {
      continue;
    }
    // Only a regular file whose lock nobody holds: a download in progress,
    // in this process or another, keeps its lock until it has finished.
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(entry.path().c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace tavrin
