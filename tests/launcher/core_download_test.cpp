/*
 * Drives DownloadToFile against a local test HTTP server, with each test making its own TempFolder
 * and server so no state is shared between them. A parameterised table pairs a server route with
 * the expected status, HTTP code and final contents of a target that already holds "earlier".
 * Separate tests cover refused connections, rejected addresses, unwritable targets, the progress
 * callback and cancelling through it, parallel downloads, decoded Content-Encoding, deadlines, TLS
 * enforcement and the removal of leftover temporary files. Nearly every case ends by listing the
 * folder to prove that no partial or temporary file remains after success or failure.
 */
#include "launcher/core/download.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

namespace tavrin {

// Lets failures name the status rather than print its number.
void PrintTo(DownloadStatus status, std::ostream* out) { *out << DownloadStatusName(status); }

namespace {

using test::Route;

// The body cap for ShortOptions: bodies of exactly 4096 bytes pass, and 4097 bytes fail as
// kTooLarge, whether the size is known up front (Serve) or only found while streaming (Stream).
constexpr std::uint64_t kCap = 4096;

// WinHTTP decodes no Content-Encoding under wine; a download there fails
// rather than keep the encoded bytes.
#ifdef _WIN32
constexpr bool kMayNotDecode = true;
#else
// Read only by ContentEncodingIsDecoded, where it lets kOther stand in for a decoded result
// provided nothing was written.
constexpr bool kMayNotDecode = false;
#endif

// Short timeouts keep the stalled and refused cases to a few seconds; with stall_timeout_s at 1
// the "stalled" row ends as kTimedOut with http_code 0, since no response ever arrives.
DownloadOptions ShortOptions() {
  DownloadOptions options;
  options.connect_timeout_s = 2;
  options.stall_timeout_s = 1;
  options.max_bytes = kCap;
  return options;
}

// One download of "/file" into a folder that already holds "earlier" as the
// target. Where a row expects no body, the earlier target must survive.
struct DownloadRow {
  // Also becomes the test's name suffix, so each name must be unique and use only letters, digits
  // and underscores.
  const char* name;
  Route route;
  DownloadStatus status;
  // The code of the last response received, so a refused redirect still reports 302.
  long http_code;
  // nullopt means the download must fail and leave the target reading "earlier".
  std::optional<std::string> body;
};

const DownloadRow kDownloadRows[] = {
    {"served", Route::Serve("[update]\r\nnew=3.0.0.0\r\n"), DownloadStatus::kOk, 200,
     "[update]\r\nnew=3.0.0.0\r\n"},
    {"empty_body", Route::Serve(""), DownloadStatus::kOk, 200, ""},
    {"body_at_the_cap", Route::Serve(std::string(kCap, 'x')), DownloadStatus::kOk, 200,
     std::string(kCap, 'x')},
    {"streamed_to_the_cap", Route::Stream(kCap), DownloadStatus::kOk, 200, std::string(kCap, 'x')},
    {"not_found", Route::Status(404), DownloadStatus::kHttpError, 404, std::nullopt},
    {"server_error", Route::Status(500), DownloadStatus::kHttpError, 500, std::nullopt},
    {"redirect_followed", Route::Redirect("/target"), DownloadStatus::kOk, 200, "moved here"},
    {"redirect_to_missing", Route::Redirect("/nowhere"), DownloadStatus::kHttpError, 404,
     std::nullopt},
    {"redirect_to_https", Route::Redirect("https://127.0.0.1:9/x"), DownloadStatus::kBadUrl, 302,
     std::nullopt},
    {"redirect_to_file", Route::Redirect("file:///etc/passwd"), DownloadStatus::kBadUrl, 302,
     std::nullopt},
    {"redirect_loop", Route::Redirect("/file"), DownloadStatus::kOther, 302, std::nullopt},
    {"stalled", Route::Stall(), DownloadStatus::kTimedOut, 0, std::nullopt},
    {"too_large_by_length", Route::Serve(std::string(kCap + 1, 'x')), DownloadStatus::kTooLarge,
     200, std::nullopt},
    {"too_large_while_receiving", Route::Stream(kCap + 1), DownloadStatus::kTooLarge, 200,
     std::nullopt},
    {"endless_body", Route::Stream(std::uint64_t{1} << 40), DownloadStatus::kTooLarge, 200,
     std::nullopt},
};

class DownloadTable : public ::testing::TestWithParam<DownloadRow> {};

// The target is replaced only when the download succeeds, and it is never half-written.
TEST_P(DownloadTable, ReplacesTheTargetOnlyOnSuccess) {
  const DownloadRow& row = GetParam();
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", row.route);
  server.Add("/target", Route::Serve("moved here"));
  folder.Write("Update.ini", "earlier");

  const DownloadResult result =
      DownloadToFile(server.Url("/file"), folder / "Update.ini", ShortOptions());
  EXPECT_EQ(result.status, row.status) << result.message;
  EXPECT_EQ(result.http_code, row.http_code);
  // A message is present exactly when the result is not ok, so no failure is silent and no success
  // carries an error text.
  EXPECT_EQ(result.message.empty(), result.ok());
  EXPECT_EQ(folder.Read("Update.ini"), row.body.value_or("earlier"));
  EXPECT_EQ(folder.Listing(), "Update.ini") << "no temporary file stays behind";
}

// Each row's name turns into the name of its generated test.
INSTANTIATE_TEST_SUITE_P(Rows, DownloadTable, ::testing::ValuesIn(kDownloadRows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// Nothing listens on the closed loopback port, so the connection is refused before any file is
// created.
TEST(Download, RefusedConnection) {
  test::TempFolder folder;
  const std::string url =
      "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/file";
  const DownloadResult result = DownloadToFile(url, folder / "Update.ini", ShortOptions());
  EXPECT_EQ(result.status, DownloadStatus::kRefused) << result.message;
  EXPECT_EQ(folder.Listing(), "");
}

// Covers other schemes, a scheme with no host, an empty string and a path with a space; none of
// them may create a file.
TEST(Download, RefusesAddressesOtherThanHttpAndHttps) {
  test::TempFolder folder;
  for (const char* url : {"ftp://127.0.0.1:9/x", "file:///etc/passwd", "gopher://127.0.0.1:9/",
                          "http://", "", "http://127.0.0.1:9/a b"}) {
    const DownloadResult result = DownloadToFile(url, folder / "out", ShortOptions());
    EXPECT_EQ(result.status, DownloadStatus::kBadUrl) << url << ": " << result.message;
  }
  EXPECT_EQ(folder.Listing(), "");
}

// The missing parent folder is caught before the request goes out, so the server never sees one.
TEST(Download, UnwritableTargetFails) {
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", Route::Serve("body"));
  const DownloadResult result =
      DownloadToFile(server.Url("/file"), folder / "missing/Update.ini", ShortOptions());
  EXPECT_EQ(result.status, DownloadStatus::kWriteFailed) << result.message;
  EXPECT_EQ(server.Requests("/file"), 0) << "nothing is fetched that cannot be kept";
}

// A non-empty folder in the target's place cannot be replaced; it stays, and no temporary file is
// left beside it.
TEST(Download, TargetThatIsAFolderFails) {
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", Route::Serve("body"));
  std::filesystem::create_directory(folder / "Update.ini");
  std::filesystem::create_directory(folder / "Update.ini/inside");
  const DownloadResult result =
      DownloadToFile(server.Url("/file"), folder / "Update.ini", ShortOptions());
  EXPECT_EQ(result.status, DownloadStatus::kWriteFailed) << result.message;
  EXPECT_EQ(folder.Listing(), "Update.ini");
}

TEST(Download, ProgressCountsUpToTheTotal) {
  test::TempFolder folder;
  test::TestHttpServer server;
  const std::string body(300 * 1024, 'p');
  server.Add("/file", Route::Serve(body));
  DownloadOptions options = ShortOptions();
  // The cap equals the body size, 307200 bytes, so the body sits exactly at the limit and is
  // accepted.
  options.max_bytes = body.size();

  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  const DownloadResult result = DownloadToFile(server.Url("/file"), folder / "out", options,
                                               [&calls](std::uint64_t done, std::uint64_t total) {
                                                 calls.emplace_back(done, total);
                                                 return true;
                                               });
  ASSERT_TRUE(result.ok()) << result.message;
  ASSERT_FALSE(calls.empty());
  // The bytes done never go backwards, and the last call reports both done and total equal to
  // 307200.
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LE(calls[i - 1].first, calls[i].first);
  EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t{body.size()}, std::uint64_t{body.size()}));
}

TEST(Download, ProgressCanCancel) {
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", Route::Stream(std::uint64_t{1} << 40));
  folder.Write("out", "earlier");
  DownloadOptions options = ShortOptions();
  options.max_bytes = std::uint64_t{64} << 20;  // a bound should the callback never run

  // The callback returns false once 262144 bytes have arrived, which must end the download as
  // kCancelled with the old contents untouched.
  const DownloadResult result =
      DownloadToFile(server.Url("/file"), folder / "out", options,
                     [](std::uint64_t done, std::uint64_t) { return done < 256 * 1024; });
  EXPECT_EQ(result.status, DownloadStatus::kCancelled) << result.message;
  EXPECT_EQ(folder.Read("out"), "earlier");
  EXPECT_EQ(folder.Listing(), "out");
}

TEST(Download, ThreadsDownloadAtOnce) {
  test::TempFolder folder;
  test::TestHttpServer server;
  constexpr int kThreads = 4;
  // Each thread writes only its own slot, so the results need no lock; join() comes before any
  // read.
  std::vector<DownloadResult> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    const std::string path = "/file" + std::to_string(i);
    server.Add(path, Route::Serve("body " + std::to_string(i)));
    threads.emplace_back([&, i, path] {
      results[static_cast<std::size_t>(i)] =
          DownloadToFile(server.Url(path), folder / ("out" + std::to_string(i)), ShortOptions());
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_TRUE(results[static_cast<std::size_t>(i)].ok())
        << results[static_cast<std::size_t>(i)].message;
    EXPECT_EQ(folder.Read("out" + std::to_string(i)), "body " + std::to_string(i));
  }
}

std::string Gzip(std::string_view text) {
  // Zero-initialising leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
  z_stream stream{};
  // 15 + 16: a gzip wrapper around the deflate stream.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  // deflateBound plus slack lets one Z_FINISH call finish the stream; the string is then trimmed
  // to total_out.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Bodies with a Content-Encoding are saved decoded, and the cap holds for
// the decoded bytes, so a small compressed body cannot grow past it.
TEST(Download, ContentEncodingIsDecoded) {
  const std::string text = "[update]\r\nnew=3.0.0.1\r\n";
  struct Row {
    const char* name;
    Route route;
    DownloadStatus status;
    std::optional<std::string> body;
  };
  // The bomb row compresses 262144 repeated bytes into a small body whose decoded size is 64 times
  // the cap, so only a cap on decoded bytes catches it. A body that is not gzip ends as kOther.
  const Row rows[] = {
      {"gzip", Route::ServeWithHeaders(Gzip(text), "Content-Encoding: gzip\r\n"),
       DownloadStatus::kOk, text},
      {"gzip_bomb_over_the_cap",
       Route::ServeWithHeaders(Gzip(std::string(kCap * 64, 'z')), "Content-Encoding: gzip\r\n"),
       DownloadStatus::kTooLarge, std::nullopt},
      {"gzip_damaged", Route::ServeWithHeaders("not gzip at all", "Content-Encoding: gzip\r\n"),
       DownloadStatus::kOther, std::nullopt},
  };
  for (const Row& row : rows) {
    test::TempFolder folder;
    test::TestHttpServer server;
    server.Add("/file", row.route);
    const DownloadResult result =
        DownloadToFile(server.Url("/file"), folder / "out", ShortOptions());
    // Where decoding may be missing, kOther is accepted as long as nothing was written.
    if (kMayNotDecode && result.status == DownloadStatus::kOther) {
      EXPECT_EQ(folder.Listing(), "") << row.name;
      continue;
    }
    EXPECT_EQ(result.status, row.status) << row.name << ": " << result.message;
    EXPECT_EQ(folder.Read("out"), row.body.value_or("<missing>")) << row.name;
    // Success leaves exactly "out"; failure leaves the folder empty.
    EXPECT_EQ(folder.Listing(), row.body ? "out" : "") << row.name;
  }
}

// A server that keeps sending a byte at a time never trips the low-speed
// limit of one byte a second; the overall deadline ends it.
TEST(Download, OverallDeadlineEndsATrickle) {
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", Route::Trickle(std::string(1000, 't'), 100));
  DownloadOptions options = ShortOptions();
  // The whole transfer may take at most one second, however steadily bytes keep arriving.
  options.total_timeout_s = 1;
  const DownloadResult result = DownloadToFile(server.Url("/file"), folder / "out", options);
  EXPECT_EQ(result.status, DownloadStatus::kTimedOut) << result.message;
  EXPECT_EQ(folder.Listing(), "");
}

// The low-speed limit counts bytes per second, not bytes at all.
TEST(Download, LowSpeedLimitEndsASlowTransfer) {
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", Route::Trickle(std::string(1000, 't'), 100));
  DownloadOptions options = ShortOptions();
  // A transfer slower than 1024 bytes a second for one second is ended as kTimedOut.
  options.low_speed_bytes = 1024;
  options.stall_timeout_s = 1;
  const DownloadResult result = DownloadToFile(server.Url("/file"), folder / "out", options);
  EXPECT_EQ(result.status, DownloadStatus::kTimedOut) << result.message;
}

// An https:// address demands TLS: a plain HTTP server there is a failure,
// never a fallback.
TEST(Download, HttpsAddressNeverFallsBackToPlainHttp) {
  test::TempFolder folder;
  test::TestHttpServer server;
  server.Add("/file", Route::Serve("plain"));
  const DownloadResult result =
      DownloadToFile("https://" + server.Host() + "/file", folder / "out", ShortOptions());
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(folder.Listing(), "");
}

// Temporary files of a killed download go at the next start; one still
// being written (its lock held) and other files stay.
TEST(Download, StaleTemporaryFilesAreRemoved) {
#ifdef _WIN32
  // The part names and symlink set up below are not reproduced on Windows.
  GTEST_SKIP() << "the atomic writer names its files otherwise on Windows, and links need rights";
#endif
  test::TempFolder folder;
  folder.Write("Update.ini", "kept");
  // Only this entry is removable: it is a regular file for this target with a sixteen-hex-digit
  // suffix. The entries after it differ in suffix, target, type or by being a link.
  folder.Write("Update.ini.part-0123456789abcdef", "stale");
  folder.Write("Update.ini.part-notsixteenhex!!", "not ours");
  folder.Write("Other.ini.part-0123456789abcdef", "another target's");
  std::filesystem::create_directory(folder / "Update.ini.part-00000000000000aa");
  test::TempFolder elsewhere;
  elsewhere.Write("precious", "keep me");
  std::filesystem::create_symlink(elsewhere / "precious",
                                  folder / "Update.ini.part-00000000000000bb");

  // A download in progress, in this process: its file is open and locked.
  test::TestHttpServer server;
  // The stalled route keeps this download open, with its temporary file locked, while the cleanup
  // runs.
  server.Add("/file", Route::Stall());
  std::atomic<bool> started{false};
  std::thread download([&] {
    (void)DownloadToFile(server.Url("/file"), folder / "Update.ini", ShortOptions(),
                         [&](std::uint64_t, std::uint64_t) {
                           started = true;
                           return true;
                         });
  });
  while (!started) std::this_thread::yield();
  // Exactly one file goes, the stale one; the live download's locked file and the other entries
  // stay.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder / "Update.ini"), 1);
  const std::string during = folder.Listing();
  // The download then ends through its stall timeout and removes its own temporary file.
  download.join();

  // The symlink was not followed, so the file it points to keeps its contents.
  EXPECT_EQ(elsewhere.Read("precious"), "keep me");
  EXPECT_NE(during.find("Update.ini.part-"), std::string::npos)
      << "the live download's file stayed: " << during;
  // After the live download is gone, only the stale part file is missing from the folder.
  EXPECT_EQ(folder.Listing(),
            "Other.ini.part-0123456789abcdef Update.ini Update.ini.part-00000000000000aa "
            "Update.ini.part-00000000000000bb Update.ini.part-notsixteenhex!!");
}

}  // namespace
}  // namespace tavrin
