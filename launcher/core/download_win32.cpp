// Downloads with WinHTTP, on Windows. The request runs asynchronously and
// the calling thread waits for each step in short slices, so it keeps its
// own clock: the connection's, the whole transfer's and the low-speed
// deadlines, and the progress callback's cancel, take effect within a slice
// whatever the server does. WinHTTP's own time-outs are set as well, as a
// second line; a request that closes ends every step at once.
//
// Redirects are followed here, not by WinHTTP, so that they keep the
// address's scheme as the libcurl side does.

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_write.h"
#include "common/utf8_path.h"
#include "launcher/core/download.h"

namespace tavrin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 10;
constexpr DWORD kSliceMs = 100;
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr std::string_view kPartInfix = ".part-";
constexpr std::size_t kPartTagDigits = 16;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

struct HandleCloser {
  void operator()(HINTERNET handle) const {
    if (handle != nullptr) WinHttpCloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// One address, taken apart.
struct Address {
  bool https = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // path and query, at least "/"
};

std::optional<Address> ParseAddress(const std::string& url) {
  // Only printable ASCII: a space or a control character is no address.
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u >= 0x7f;
      })) {
    return std::nullopt;
  }
  Address address;
  if (url.starts_with("https://")) {
    address.https = true;
  } else if (!url.starts_with("http://")) {
    return std::nullopt;
  }
  std::wstring wide = WideFromUtf8(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
    return std::nullopt;
  if (parts.dwHostNameLength == 0 || parts.lpszHostName == nullptr) return std::nullopt;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  if (parts.lpszUrlPath != nullptr) address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo != nullptr)
    address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.path.empty()) address.path = L"/";
  // The fragment is not sent.
  if (const std::size_t hash = address.path.find(L'#'); hash != std::wstring::npos) {
    address.path.resize(hash);
  }
  return address;
}

// The address a Location header names, from the address that sent it.
std::string Resolve(const std::string& base, const std::string& location) {
  const std::size_t scheme_end = location.find("://");
  const std::size_t first_slash = location.find('/');
  if (scheme_end != std::string::npos &&
      (first_slash == std::string::npos || scheme_end < first_slash)) {
    return location;  // absolute, whatever its scheme
  }
  if (location.find(':') != std::string::npos &&
      location.find(':') < std::min(first_slash, location.size())) {
    return location;  // another scheme without "//" ("file:x", "mailto:..."): refused later
  }
  const std::size_t authority = base.find("://") + 3;
  const std::size_t path_start = base.find('/', authority);
  const std::string origin = base.substr(0, path_start);
  if (location.starts_with("//")) return base.substr(0, authority - 2) + location;
  if (location.starts_with('/')) return origin + location;
  std::string folder = path_start == std::string::npos ? "/" : base.substr(path_start);
  folder.resize(folder.find_first_of("?#") == std::string::npos ? folder.size()
                                                                : folder.find_first_of("?#"));
  folder.resize(folder.rfind('/') + 1);
  return origin + folder + location;
}

bool IsLoopback(const std::wstring& host) {
  return host == L"127.0.0.1" || host == L"localhost" || host == L"[::1]" || host == L"::1";
}

// What the status callback reports about the one step under way. WinHTTP
// calls it on threads of its own.
struct Pending {
  HANDLE step_done = nullptr;  // auto-reset: one step ended
  HANDLE closed = nullptr;     // manual-reset: the request's handle is gone
  volatile LONG connected = 0;
  DWORD error = 0;  // the step's failure, 0 when it succeeded
  DWORD bytes = 0;  // bytes of a completed read
  std::vector<char> buffer = std::vector<char>(kReadBytes);

  Pending()
      : step_done(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        closed(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Pending() {
    if (step_done != nullptr) CloseHandle(step_done);
    if (closed != nullptr) CloseHandle(closed);
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  bool ok() const { return step_done != nullptr && closed != nullptr; }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* pending = reinterpret_cast<Pending*>(context);
  if (pending == nullptr) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
      InterlockedExchange(&pending->connected, 1);
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      pending->error = 0;
      SetEvent(pending->step_done);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      pending->error = 0;
      pending->bytes = *static_cast<DWORD*>(info);
      SetEvent(pending->step_done);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      pending->error = 0;
      pending->bytes = length;
      SetEvent(pending->step_done);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      pending->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
      if (pending->error == 0) pending->error = ERROR_WINHTTP_INTERNAL_ERROR;
      SetEvent(pending->step_done);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      SetEvent(pending->closed);
      break;
    default:
      break;
  }
}

// The deadlines of one download and its progress, on the calling thread.
class Watch {
 public:
  Watch(const DownloadOptions& options, const DownloadProgress& progress)
      : options_(options), progress_(progress), start_(Clock::now()) {
    samples_.push_back({start_, 0});
  }

  // Why the download must stop now, if it must.
  std::optional<DownloadStatus> Check(bool connected, std::uint64_t received,
                                      std::uint64_t expected) {
    const Clock::time_point now = Clock::now();
    if (options_.total_timeout_s > 0 &&
        now - start_ >= std::chrono::seconds(options_.total_timeout_s)) {
      reason_ = "the whole transfer took too long";
      return DownloadStatus::kTimedOut;
    }
    if (!connected && options_.connect_timeout_s > 0 &&
        now - start_ >= std::chrono::seconds(options_.connect_timeout_s)) {
      reason_ = "connecting took too long";
      return DownloadStatus::kTimedOut;
    }
    if (options_.stall_timeout_s > 0) {
      // Fewer than low_speed_bytes a second over the last stall_timeout_s.
      const auto window = std::chrono::seconds(options_.stall_timeout_s);
      while (samples_.size() > 1 && now - samples_[1].first >= window) samples_.pop_front();
      if (now - samples_.front().first >= window &&
          received - samples_.front().second <
              static_cast<std::uint64_t>(std::max(options_.low_speed_bytes, 1L)) *
                  static_cast<std::uint64_t>(options_.stall_timeout_s)) {
        reason_ = "the transfer was slower than the low-speed limit";
        return DownloadStatus::kTimedOut;
      }
      if (samples_.back().second != received ||
          now - samples_.back().first >= std::chrono::milliseconds(500)) {
        samples_.push_back({now, received});
      }
    }
    if (progress_ && (received != reported_ || now - last_report_ >= std::chrono::seconds(1))) {
      reported_ = received;
      last_report_ = now;
      if (!progress_(received, expected)) {
        reason_ = "cancelled";
        return DownloadStatus::kCancelled;
      }
    }
    return std::nullopt;
  }

  // WinHTTP's own time-outs for the next step, in milliseconds: what is
  // left of the whole transfer, at least one slice.
  int StepTimeoutMs(long seconds) const {
    long long ms = seconds > 0 ? seconds * 1000LL : 60'000LL;
    if (options_.total_timeout_s > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          start_ + std::chrono::seconds(options_.total_timeout_s) - Clock::now());
      ms = std::min<long long>(ms, left.count());
    }
    return static_cast<int>(std::clamp<long long>(ms, kSliceMs, std::numeric_limits<int>::max()));
  }

  // An answer came (a redirect's, say): that counts as movement, so the
  // low-speed window starts again.
  void Answered(std::uint64_t received) {
    samples_.clear();
    samples_.push_back({Clock::now(), received});
  }

  const std::string& reason() const { return reason_; }

 private:
  const DownloadOptions& options_;
  const DownloadProgress& progress_;
  Clock::time_point start_;
  Clock::time_point last_report_ = start_;
  std::uint64_t reported_ = 0;
  std::deque<std::pair<Clock::time_point, std::uint64_t>> samples_;
  std::string reason_;
};

DownloadStatus StatusOfError(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
      return DownloadStatus::kRefused;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // what some systems report when the answer's time-out ends a wait
      return DownloadStatus::kTimedOut;
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL:
      return DownloadStatus::kBadUrl;
    default:
      return DownloadStatus::kOther;
  }
}

std::string ErrorText(DWORD error) { return "WinHTTP error " + std::to_string(error); }

// One request: its handles, the step under way and the reads.
class Request {
 public:
  Request(HINTERNET session, const Address& address, const DownloadOptions& options, Watch& watch)
      : watch_(watch), options_(options) {
    if (!pending_->ok()) return;
    connection_.reset(WinHttpConnect(session, address.host.c_str(), address.port, 0));
    if (!connection_) return;
    request_.reset(WinHttpOpenRequest(connection_.get(), L"GET", address.path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      address.https ? WINHTTP_FLAG_SECURE : 0));
    if (!request_) return;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(pending_);
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    // Every encoding WinHTTP decodes is offered, where it offers any.
    DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_ALL;
    decoding_ = WinHttpSetOption(request_.get(), WINHTTP_OPTION_DECOMPRESSION, &decompression,
                                 sizeof(decompression)) != FALSE;
    // A receive time-out on the request itself: the session's alone does not
    // end a wait for an answer that never comes on every system.
    DWORD answer_ms = static_cast<DWORD>(watch_.StepTimeoutMs(options_.stall_timeout_s));
    watched_ = WinHttpSetStatusCallback(request_.get(), &OnStatus,
                                        WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                            WINHTTP_CALLBACK_FLAG_HANDLES |
                                            WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER,
                                        0) != WINHTTP_INVALID_STATUS_CALLBACK;
    ready_ =
        watched_ &&
        WinHttpSetOption(request_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context)) &&
        WinHttpSetOption(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                         sizeof(no_redirects)) &&
        WinHttpSetOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answer_ms,
                         sizeof(answer_ms)) &&
        WinHttpSetTimeouts(request_.get(), watch_.StepTimeoutMs(options_.connect_timeout_s),
                           watch_.StepTimeoutMs(options_.connect_timeout_s),
                           watch_.StepTimeoutMs(options_.stall_timeout_s),
                           watch_.StepTimeoutMs(options_.stall_timeout_s));
  }

  ~Request() { Close(); }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  bool ready() const { return ready_; }
  bool decoding() const { return decoding_; }
  HINTERNET handle() const { return request_.get(); }

  // Sends the request and waits for the answer's headers.
  bool Send() {
    if (!WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, reinterpret_cast<DWORD_PTR>(pending_))) {
      return Failed(GetLastError());
    }
    if (!Await()) return false;
    if (!WinHttpReceiveResponse(request_.get(), nullptr)) return Failed(GetLastError());
    return Await();
  }

  // Reads the next piece of the body into `piece`; empty at its end. It
  // first waits until some of the body has come and then reads only that:
  // a read larger than what has come may wait for all of it.
  bool Read(std::string_view& piece) {
    piece = {};
    if (!WinHttpQueryDataAvailable(request_.get(), nullptr)) return Failed(GetLastError());
    if (!Await()) return false;
    const DWORD available =
        std::min<DWORD>(pending_->bytes, static_cast<DWORD>(pending_->buffer.size()));
    if (available == 0) return true;
    if (!WinHttpReadData(request_.get(), pending_->buffer.data(), available, nullptr)) {
      return Failed(GetLastError());
    }
    if (!Await()) return false;
    piece = std::string_view(pending_->buffer.data(), pending_->bytes);
    return true;
  }

  void Note(std::uint64_t received, std::uint64_t expected) {
    received_ = received;
    expected_ = expected;
  }

  DownloadStatus status() const { return status_; }
  const std::string& message() const { return message_; }

 private:
  // Waits for the step under way, watching the deadlines and the progress.
  bool Await() {
    for (;;) {
      if (WaitForSingleObject(pending_->step_done, kSliceMs) == WAIT_OBJECT_0) {
        if (pending_->error != 0) return Failed(pending_->error);
        return true;
      }
      if (const std::optional<DownloadStatus> stop =
              watch_.Check(pending_->connected != 0, received_, expected_)) {
        status_ = *stop;
        message_ = watch_.reason();
        return false;
      }
    }
  }

  bool Failed(DWORD error) {
    status_ = StatusOfError(error);
    message_ = ErrorText(error);
    return false;
  }

  // Closes the request and waits a moment until WinHTTP lets go of
  // `pending_`. A step still under way (the download stopped in the middle
  // of it) can hold it longer: then `pending_` is left to it rather than
  // freed under it, and the download returns at once.
  void Close() {
    if (!request_ || !watched_) {
      request_.reset();
      delete pending_;
      return;
    }
    request_.reset();
    if (WaitForSingleObject(pending_->closed, 1000) == WAIT_OBJECT_0) delete pending_;
    connection_.reset();
  }

  Watch& watch_;
  const DownloadOptions& options_;
  Pending* pending_ = new Pending;
  Handle connection_;
  Handle request_;
  bool watched_ = false;  // the status callback is set: it reports the close
  bool ready_ = false;
  bool decoding_ = false;
  std::uint64_t received_ = 0;
  std::uint64_t expected_ = 0;
  DownloadStatus status_ = DownloadStatus::kOther;
  std::string message_;
};

std::optional<std::wstring> QueryHeader(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

std::optional<std::uint64_t> QueryNumber(HINTERNET request, DWORD which) {
  const std::optional<std::wstring> text = QueryHeader(request, which);
  if (!text || text->empty() || text->size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t c : *text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return value;
}

}  // namespace

DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& target,
                              const DownloadOptions& options, DownloadProgress progress) {
  std::optional<Address> address = ParseAddress(url);
  if (!address) return {DownloadStatus::kBadUrl, 0, "not an http:// or https:// address: " + url};

  // The body goes to a new file beside the target (so that the final rename
  // stays on one volume), which replaces the target only when complete.
  AtomicFile file;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  if (!file.Create(folder, {})) {
    return {DownloadStatus::kWriteFailed, 0, "cannot create a temporary file beside the target"};
  }

  // The loopback demo site never goes through a proxy; other hosts take the
  // system's proxy settings.
  Handle session(WinHttpOpen(
      L"Tavrin",
      IsLoopback(address->host) ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!session) return {DownloadStatus::kOther, 0, ErrorText(GetLastError())};
  // TLS 1.2 and later only, checked against the system's certificate store
  // (WinHTTP's default); nothing here turns a check off.
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols));

  Watch watch(options, progress);
  std::string current = url;
  long http_code = 0;
  for (int redirects = 0;; ++redirects) {
    Request request(session.get(), *address, options, watch);
    if (!request.ready()) return {DownloadStatus::kOther, 0, ErrorText(GetLastError())};
    if (!request.Send()) return {request.status(), http_code, request.message()};
    watch.Answered(0);
    http_code =
        static_cast<long>(QueryNumber(request.handle(), WINHTTP_QUERY_STATUS_CODE).value_or(0));

    if (http_code >= 300 && http_code < 400 && http_code != 304) {
      const std::optional<std::wstring> location =
          QueryHeader(request.handle(), WINHTTP_QUERY_LOCATION);
      if (location) {
        // The address's scheme is the only one spoken, also after a
        // redirect: an https:// address never falls back to plain HTTP.
        const std::string next = Resolve(current, Utf8FromWide(*location));
        std::optional<Address> next_address = ParseAddress(next);
        if (!next_address || next_address->https != address->https) {
          return {DownloadStatus::kBadUrl, http_code, "redirected to another scheme: " + next};
        }
        if (redirects == kMaxRedirects) {
          return {DownloadStatus::kOther, http_code, "more than 10 redirects"};
        }
        current = next;
        address = std::move(next_address);
        continue;
      }
    }
    if (http_code >= 400)
      return {DownloadStatus::kHttpError, http_code, "HTTP status " + std::to_string(http_code)};

    // A body in an encoding that was not asked to be decoded would be saved
    // as it came: refused.
    const std::optional<std::wstring> encoding =
        QueryHeader(request.handle(), WINHTTP_QUERY_CONTENT_ENCODING);
    if (!request.decoding() && encoding && !encoding->empty() && *encoding != L"identity") {
      return {DownloadStatus::kOther, http_code, "an encoded body that cannot be decoded"};
    }
    // Content-Length may be missing or lie, so the cap is held while
    // receiving too. Where the body is decoded it counts the decoded bytes.
    const std::optional<std::uint64_t> length =
        QueryNumber(request.handle(), WINHTTP_QUERY_CONTENT_LENGTH);
    if (length && !encoding && *length > options.max_bytes) {
      return {DownloadStatus::kTooLarge, http_code, "the body is larger than allowed"};
    }
    const std::uint64_t expected = length && !encoding ? *length : 0;

    std::uint64_t received = 0;
    for (;;) {
      request.Note(received, expected);
      std::string_view piece;
      if (!request.Read(piece)) return {request.status(), http_code, request.message()};
      if (piece.empty()) break;
      if (piece.size() > options.max_bytes - received) {
        return {DownloadStatus::kTooLarge, http_code, "the body is larger than allowed"};
      }
      if (!file.Write(piece))
        return {DownloadStatus::kWriteFailed, http_code, "cannot write the temporary file"};
      received += piece.size();
      // A steady trickle completes every read within a slice: the deadlines
      // and the progress are checked after each read as well.
      if (const std::optional<DownloadStatus> stop = watch.Check(true, received, expected)) {
        return {*stop, http_code, watch.reason()};
      }
    }
    if (length && !encoding && received != *length) {
      return {DownloadStatus::kOther, http_code, "the body ended early"};
    }
    if (progress && !progress(received, expected == 0 ? received : expected)) {
      return {DownloadStatus::kCancelled, http_code, "cancelled"};
    }
    break;
  }

  AtomicWriteError error;
  if (!file.Commit(target, &error)) {
    return {DownloadStatus::kWriteFailed, http_code,
            std::string(error.step == AtomicWriteStep::kReplace
                            ? "cannot replace the target: "
                            : "cannot finish writing the target: ") +
                std::strerror(error.error_number)};
  }
  return {DownloadStatus::kOk, http_code, {}};
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& target) {
  // Windows removes no file that is open without shared deletion, as a
  // download's file is while it is written: what can be removed is stale.
  const std::wstring prefix = target.filename().native() + WideFromUtf8(kPartInfix);
  std::error_code error;
  std::filesystem::directory_iterator it(target.parent_path(), error);
  if (error) return 0;
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : it) {
    const std::wstring name = entry.path().filename().native();
    if (name.size() != prefix.size() + kPartTagDigits || !name.starts_with(prefix) ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](wchar_t c) { return c < 0x80 && IsHexDigit(static_cast<char>(c)); })) {
      continue;
    }
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    if (DeleteFileW(entry.path().c_str())) ++removed;
  }
  return removed;
}

}  // namespace tavrin
