#pragma once
// Blocking HTTP download of one address to one file: libcurl on Linux
// (download_posix.cpp), WinHTTP on Windows (download_win32.cpp).
//
// An http:// address is fetched over plain HTTP and follows redirects only to
// http://; an https:// address is fetched over HTTPS with the system's CA
// store and follows redirects only to https://; at most 10 redirects. Bodies
// sent with a Content-Encoding that the HTTP library offers (gzip, deflate,
// ...) are decoded; the size cap counts decoded bytes. On Windows a body in an
// encoding that WinHTTP does not decode there (wine decodes none) fails the
// download rather than being saved encoded. The body goes to a new file beside the
// target through the atomic writer (unnamed until complete where the system
// allows), which replaces the target only when the whole transfer
// succeeded, so a failed or killed download leaves an earlier copy in place
// and no temporary file. Safe to call from several
// threads at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin {

struct DownloadOptions {
  long connect_timeout_s = 5;
  // The whole transfer, connection included, ends after this many seconds;
  // 0: no overall deadline.
  long total_timeout_s = 0;
  // The transfer gives up when it moves less than low_speed_bytes per second
  // for stall_timeout_s seconds, also while waiting for the answer.
  long stall_timeout_s = 10;
  long low_speed_bytes = 1;
  // Largest body accepted; checked against Content-Length and while receiving.
  std::uint64_t max_bytes = std::uint64_t{1} << 20;
};

enum class DownloadStatus {
  kOk,
  kHttpError,    // the server answered with a status of 400 or more
  kRefused,      // nobody accepted the connection
  kTimedOut,     // connecting took too long, or the transfer stalled
  kTooLarge,     // the body is larger than max_bytes
  kCancelled,    // the progress callback asked to stop
  kWriteFailed,  // the temporary file or the target could not be written
  kBadUrl,       // not an http:// or https:// address, or not an address at all
  kOther,        // anything else (host not found, broken answer, ...)
};

// A short English name of a status, for logs and test output.
std::string_view DownloadStatusName(DownloadStatus status);

struct DownloadResult {
  DownloadStatus status = DownloadStatus::kOther;
  long http_code = 0;   // the last HTTP status received, 0 when none
  std::string message;  // for developers; empty on success

  bool ok() const { return status == DownloadStatus::kOk; }
};

// Called during the transfer, about once a second even while nothing
// arrives, with the bytes received so far and the expected total (0 while
// unknown). Returning false cancels the download. It runs on the
// downloading thread.
using DownloadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& target,
                              const DownloadOptions& options, DownloadProgress progress = {});

// Removes the temporary files ("<target>.part-<16 hex digits>") that
// downloads to `target` left behind when their process was killed, in the
// releases that named them so. A temporary file still being written (its lock
// is held) stays. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& target);

}  // namespace tavrin
