/*
 * Tests the update check run at each start. UpdateAnnounced compares the local and served version
 * marks by plain byte inequality over their first 999 bytes. CheckForUpdate reads the local mark
 * from config.ini, fetches Update.ini from the update host exactly once, and falls back to an
 * earlier saved copy when the fetch fails. Further tests cover downloading the newest version
 * together with its signature, validating server host values, and reading the [Server] section of
 * config.ini with its demo-site fallback.
 */
#include "launcher/core/update_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "launcher/core/profile.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

// These lengths sit just below and exactly at the 999-byte span the comparison reads, so bytes
// appended after k999 are ignored, while byte 999 of a k998-based value still counts.
const std::string k998(998, 'v');
const std::string k999(999, 'v');

TEST(UpdateAnnounced, OnlyInequalityOfTheCutValuesCounts) {
  struct Row {
    std::string local, remote;
    bool announced;
  };
  // Two equal values, including two empty ones, are not announced; any other difference is, with
  // no version ordering and no case folding.
  const Row rows[] = {
      {"", "", false},
      {"3.0.0.0", "3.0.0.0", false},
      {"3.0.0.0", "", true},
      {"", "3.0.0.0", true},
      {"3.0.0.0", "3.0.0.1", true},
      {"3.0.0.0", "2.0.0.0", true},  // older still announces: no ordering
      {"v3.0", "V3.0", true},        // letter case counts
      {"3.0", "3.0 ", true},         // read values are already trimmed; no second trim
      {k999 + "a", k999 + "b", false},
      {k999, k999 + "tail", false},
      {k998 + "a", k998 + "b", true},
      {k998, k999, true},
  };
  for (const Row& row : rows) {
    // The message shows only the first 20 characters and the length, so the 1000-byte values stay
    // readable.
    EXPECT_EQ(UpdateAnnounced(row.local, row.remote), row.announced)
        << "local '" << row.local.substr(0, 20) << "' (" << row.local.size() << " bytes), remote '"
        << row.remote.substr(0, 20) << "' (" << row.remote.size() << " bytes)";
  }
}

// One start's update check, end to end: config.ini and an Update.ini from an
// earlier run in the launcher folder, and what the update server serves
// (nothing: it answers 404).
struct CheckRow {
  const char* name;
  // A nullopt in config or earlier leaves that file unwritten, and a nullopt in served adds no
  // route.
  std::optional<std::string> config;
  std::optional<std::string> earlier;
  std::optional<std::string> served;
  bool announced;
};

// Writes CRLF line endings, while other rows use bare LF, so both endings must be read the same
// way.
std::string Ini(const std::string& value) { return "[update]\r\nnew=" + value + "\r\n"; }

// A missing key or a missing config.ini reads as an empty value and so differs from a set one, but
// when the fetch fails with no earlier copy nothing is announced. Blanks around "=" and the value
// and one pair of quotes are dropped, section and key names match in any case, and only [update]'s
// new key counts.
const CheckRow kCheckRows[] = {
    {"both_files_missing", std::nullopt, std::nullopt, std::nullopt, false},
    {"download_fails_earlier_copy_without_key", Ini("3.0.0.0"), "[update]\n", std::nullopt, true},
    // Offline with no earlier copy nothing is known: no update is announced.
    {"download_fails_no_earlier_copy", Ini("3.0.0.0"), std::nullopt, std::nullopt, false},
    {"download_fails_earlier_copy_equal", Ini("3.0.0.0"), Ini("3.0.0.0"), std::nullopt, false},
    {"download_fails_earlier_copy_differs", Ini("3.0.0.0"), Ini("3.1.0.0"), std::nullopt, true},
    {"fresh_copy_replaces_earlier", Ini("3.0.0.0"), Ini("3.1.0.0"), Ini("3.0.0.0"), false},
    {"equal_values", Ini("3.0.0.0"), std::nullopt, Ini("3.0.0.0"), false},
    {"newer_announced", Ini("3.0.0.0"), std::nullopt, Ini("3.1.0.0"), true},
    {"older_announced", Ini("3.0.0.0"), std::nullopt, Ini("2.9.0.0"), true},
    {"letter_case_differs", Ini("3.0.0.0-beta"), std::nullopt, Ini("3.0.0.0-BETA"), true},
    {"blanks_around_equals", Ini("3.0.0.0"), std::nullopt, "[update]\nnew  =  3.0.0.0  \n", false},
    {"double_quoted", Ini("3.0.0.0"), std::nullopt, Ini("\"3.0.0.0\""), false},
    {"single_quoted", Ini("'3.0.0.0'"), std::nullopt, Ini("3.0.0.0"), false},
    {"agree_in_first_999_bytes", Ini(k999 + "a"), std::nullopt, Ini(k999 + "b"), false},
    {"differ_at_byte_999", Ini(k998 + "a"), std::nullopt, Ini(k998 + "b"), true},
    {"names_in_other_case", Ini("3.0.0.0"), std::nullopt, "[UPDATE]\nNeW=3.0.0.0\n", false},
    {"config_missing", std::nullopt, std::nullopt, Ini("3.0.0.0"), true},
    {"served_without_the_key", Ini("3.0.0.0"), std::nullopt, "[update]\nold=3.0.0.0\n", true},
    {"other_sections_ignored", "[a]\nnew=1\n" + Ini("3") + "[b]\nnew=2\n", std::nullopt,
     "[server]\nnew=9\n" + Ini("3"), false},
};

class CheckTable : public ::testing::TestWithParam<CheckRow> {};

// Every row, even a failing fetch, must make exactly one request for the description.
TEST_P(CheckTable, AnnouncesExactlyWhenTheValuesDiffer) {
  const CheckRow& row = GetParam();
  test::TempFolder folder;
  test::TestHttpServer server;
  if (row.config) folder.Write("config.ini", *row.config);
  if (row.earlier) folder.Write("Update.ini", *row.earlier);
  if (row.served) server.Add("/morsk/Update.ini", test::Route::Serve(*row.served));

  // No state_folder is given, so the saved Update.ini is expected in the launcher folder itself.
  const LauncherPaths paths{.folder = folder.path(), .own_name = "Tavrin"};
  ServerConfig servers;
  servers.update = server.Host();
  EXPECT_EQ(CheckForUpdate(paths, servers, DownloadOptions{}), row.announced);
  EXPECT_EQ(server.Requests("/morsk/Update.ini"), 1);

  // The update description stays in the folder: the served copy, else the
  // earlier one, else none.
  EXPECT_EQ(folder.Read("Update.ini"), row.served.value_or(row.earlier.value_or("<missing>")));
}

INSTANTIATE_TEST_SUITE_P(Rows, CheckTable, ::testing::ValuesIn(kCheckRows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// ClosedLoopbackPort gives a port that refuses connections, so the fetch fails; the equal marks
// mean no announcement, and the folder must hold only its two original files, with no partial
// download left behind.
TEST(CheckForUpdate, UnreachableServerKeepsTheEarlierCopy) {
  test::TempFolder folder;
  folder.Write("config.ini", Ini("3.0.0.0"));
  folder.Write("Update.ini", Ini("3.0.0.0"));
  ServerConfig servers;
  servers.update = "127.0.0.1:" + std::to_string(test::ClosedLoopbackPort());
  EXPECT_FALSE(
      CheckForUpdate({.folder = folder.path(), .own_name = "Tavrin"}, servers, DownloadOptions{}));
  EXPECT_EQ(folder.Listing(), "Update.ini config.ini");
}

TEST(CheckForUpdate, OversizeDescriptionKeepsTheEarlierCopy) {
  test::TempFolder folder;
  test::TestHttpServer server;
  folder.Write("config.ini", Ini("3.0.0.0"));
  folder.Write("Update.ini", Ini("3.0.0.0"));
  // Serves one byte more than the description cap. The check must give up, keep the earlier copy
  // unchanged and leave no partial file, even though the caller passes the newest-version limit as
  // max_bytes.
  server.Add("/morsk/Update.ini", test::Route::Stream(kMaxUpdateDescriptionBytes + 1));
  ServerConfig servers;
  servers.update = server.Host();
  DownloadOptions options;
  options.max_bytes = kMaxNewestVersionBytes;  // capped to 1 MiB by the check
  EXPECT_FALSE(CheckForUpdate({.folder = folder.path(), .own_name = "Tavrin"}, servers, options));
  EXPECT_EQ(folder.Read("Update.ini"), Ini("3.0.0.0"));
  EXPECT_EQ(folder.Listing(), "Update.ini config.ini");
}

// The newest version and its signature, at sizes a real release has: the
// update's own options, not the description's 1 MiB cap.
TEST(DownloadNewestVersion, SavesTheBundleAndItsSignatureUnderTheBaseName) {
  test::TempFolder folder;
  test::TestHttpServer server;
  // 3 << 20 is 3,145,728 bytes, above the description's 1 MiB cap, so the download must go by
  // NewestVersionOptions.
  const std::string bundle(3 << 20, 'b');
  server.Add("/dodi/morsk.exe", test::Route::Serve(bundle));
  server.Add("/dodi/morsk.exe.minisig", test::Route::Serve("signature"));
  // A signature left from before must be overwritten by the served one.
  folder.Write("Tavrin最新版.minisig", "an earlier signature");
  ServerConfig servers;
  servers.download = server.Host();
  // Both files are saved under the base name plus the suffix, not under the remote names.
  const DownloadResult result = DownloadNewestVersion(
      {.folder = folder.path(), .own_name = "Tavrin"}, servers, "Tavrin", NewestVersionOptions());
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(folder.Read("Tavrin最新版"), bundle);
  EXPECT_EQ(folder.Read("Tavrin最新版.minisig"), "signature");
}

// A failed attempt leaves nothing of an earlier one that could be mistaken
// for this one's result.
TEST(DownloadNewestVersion, FailureLeavesNoEarlierFiles) {
  struct Row {
    const char* name;
    bool bundle_served;
    bool signature_served;
    const char* listing;
  };
  // When the bundle fetch fails, both earlier files are gone. When only the signature fails, a
  // bundle file stays but the earlier signature does not, so no new bundle ends up beside an old
  // signature.
  const Row rows[] = {
      {"bundle_missing", false, true, "config.ini"},
      {"signature_missing", true, false, "Tavrin最新版 config.ini"},
  };
  for (const Row& row : rows) {
    test::TempFolder folder;
    test::TestHttpServer server;
    folder.Write("config.ini", Ini("3.0.0.0"));
    folder.Write("Tavrin最新版", "earlier bundle");
    folder.Write("Tavrin最新版.minisig", "earlier signature");
    if (row.bundle_served) server.Add("/dodi/morsk.exe", test::Route::Serve("bundle"));
    if (row.signature_served)
      server.Add("/dodi/morsk.exe.minisig", test::Route::Serve("signature"));
    ServerConfig servers;
    servers.download = server.Host();
    EXPECT_FALSE(DownloadNewestVersion({.folder = folder.path(), .own_name = "Tavrin"}, servers,
                                       "Tavrin", NewestVersionOptions())
                     .ok())
        << row.name;
    EXPECT_EQ(folder.Listing(), row.listing) << row.name;
  }
}

// A valid value is a host name or a bracketed IPv6 literal with an optional port from 1 to 65535.
// Anything with a scheme, path, query, fragment, user part, blank or line break is refused, as is
// a leading '-' or '.', an empty, zero, too large or non-numeric port, a second colon, unbalanced
// brackets, or a non-hex digit inside brackets.
TEST(ServerHost, AcceptsHostAndPortOnly) {
  struct Row {
    const char* host;
    bool valid;
  };
  const Row rows[] = {
      {"127.0.0.1:8765", true},
      {"127.0.0.1", true},
      {"updates.example.com", true},
      {"Updates-2.Example.COM:80", true},
      {"[::1]:8765", true},
      {"[::1]", true},
      {"host:65535", true},
      {"", false},
      {"host:", false},
      {"host:0", false},
      {"host:65536", false},
      {"host:99999999999", false},
      {"host:80:81", false},
      {"host:8a", false},
      {"http://host", false},
      {"host/path", false},
      {"host:80/x", false},
      {"user@host", false},
      {"ho st", false},
      {" host", false},
      {"host\r\nX: y", false},
      {"-host", false},
      {".host", false},
      {"[::1", false},
      {"[]", false},
      {"[::1]x", false},
      {"[::1]:", false},
      {"[::g]", false},
      {"host?x", false},
      {"host#x", false},
  };
  for (const Row& row : rows) EXPECT_EQ(IsValidServerHost(row.host), row.valid) << row.host;
}

TEST(ServerValue, HttpsOnlyAsAPrefixOfAValidHost) {
  struct Row {
    const char* value;
    bool valid;
    const char* origin;
  };
  const Row rows[] = {
      {"updates.example.com:8443", true, "http://updates.example.com:8443"},
      {"https://updates.example.com", true, "https://updates.example.com"},
      {"https://[::1]:8443", true, "https://[::1]:8443"},
      {"https://", false, ""},
      {"https://host/path", false, ""},
      {"HTTPS://host", false, ""},
      {"http://host", false, ""},
      {"https://https://host", false, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsValidServerValue(row.value), row.valid) << row.value;
    if (row.valid) {
      EXPECT_EQ(ServerOrigin(row.value), row.origin) << row.value;
    }
  }
}

TEST(ServerConfig, ReadsHostsAndFallsBackToTheDemoSite) {
  test::TempFolder folder;
  // With no config.ini at all, each host falls back to the demo default.
  EXPECT_EQ(ReadServerConfig(folder / "config.ini").site, "127.0.0.1:8765");

  // This covers a quoted value losing its quotes, blanks around "=" being trimmed, a differently
  // cased section name still matching, and an invalid download value being replaced by the default
  // rather than used.
  folder.Write("config.ini",
               "[update]\nnew=3.0.0.0\n[Server]\nsite = web.example.com\n"
               "update=\"10.0.0.2:8080\"\ndownload=http://evil.example.com/x\n");
  const ServerConfig servers = ReadServerConfig(folder / "config.ini");
  EXPECT_EQ(servers.site, "web.example.com");
  EXPECT_EQ(servers.update, "10.0.0.2:8080");
  EXPECT_EQ(servers.download, "127.0.0.1:8765");

  // Each role has a fixed path on its host: kelto/ for the banner, the root for home,
  // morsk/Update.ini for the description and dodi/morsk.exe for the bundle.
  EXPECT_EQ(servers.BannerUrl(), "http://web.example.com/kelto/");
  EXPECT_EQ(servers.HomeUrl(), "http://web.example.com/");
  EXPECT_EQ(servers.UpdateDescriptionUrl(), "http://10.0.0.2:8080/morsk/Update.ini");
  EXPECT_EQ(servers.NewestVersionUrl(), "http://127.0.0.1:8765/dodi/morsk.exe");
}

TEST(ServerConfig, ShippedConfigMatchesTheDemoSite) {
  // The shipped version mark equals the demo site's, so a demo start shows
  // the launcher window rather than the update prompt.
  const std::filesystem::path source = TAVRIN_LAUNCHER_SOURCE;
  // Reads the shipped files from the source tree named by TAVRIN_LAUNCHER_SOURCE.
  const std::string local = ReadProfileString(source / "config.ini", "update", "new");
  EXPECT_EQ(local, "3.0.0.0");
  EXPECT_FALSE(
      UpdateAnnounced(local, ReadProfileString(source / "site/morsk/Update.ini", "update", "new")));
  // The shipped config must leave all three hosts at the default.
  const ServerConfig servers = ReadServerConfig(source / "config.ini");
  EXPECT_EQ(servers.site, kDefaultServerHost);
  EXPECT_EQ(servers.update, kDefaultServerHost);
  EXPECT_EQ(servers.download, kDefaultServerHost);
}

}  // namespace
}  // namespace tavrin
