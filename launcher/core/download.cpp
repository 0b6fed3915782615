// What both sides of the download share.

#include "launcher/core/download.h"

namespace tavrin {

// Each of the nine enumerators has its own case, so the switch returns a fixed label for every
// named status; only kOther and an out-of-range value share the label "failed".
std::string_view DownloadStatusName(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::kOk:
      return "ok";
    case DownloadStatus::kHttpError:
      return "HTTP error";
    case DownloadStatus::kRefused:
      return "connection refused";
    case DownloadStatus::kTimedOut:
      return "timed out";
    case DownloadStatus::kTooLarge:
      return "too large";
    case DownloadStatus::kCancelled:
      return "cancelled";
    case DownloadStatus::kWriteFailed:
      return "write failed";
    case DownloadStatus::kBadUrl:
      return "bad address";
    case DownloadStatus::kOther:
      return "failed";
  }
  // Reached only when `status` holds a value outside the enumerators, such as one cast from an
  // integer; it then gets the same label as kOther.
  return "failed";
}

}  // namespace tavrin
