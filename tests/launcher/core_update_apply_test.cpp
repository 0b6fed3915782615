// What Brannet does with a download: only a newer release signed with the
// trusted key is installed; every refusal leaves the launcher folder byte
// for byte as it was and deletes the download.

#include "launcher/core/update_apply.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "launcher/core/profile.h"
#include "launcher/core/update_check.h"
#include "tests/launcher/release_fixtures.h"
#include "tests/support/temp_folder.h"

namespace tavrin {

void PrintTo(UpdateOutcome outcome, std::ostream* out) { *out << UpdateOutcomeName(outcome); }

namespace {

using test::MinisignKey;
using test::TempFolder;

constexpr std::uint64_t kBuiltIn = 3000000;

class ApplyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signer_ = new MinisignKey;
    stranger_ = new MinisignKey;
  }
  static void TearDownTestSuite() {
    delete stranger_;
    delete signer_;
  }

  void SetUp() override {
    for (const test::BundleEntry& e : test::CompleteBundle("3.0.0.0")) folder_.Write(e.name, e.content);
    folder_.Write("config.ini", "[update]\nnew=3.0.0.0\n[server]\nsite=mine.example\n");
    folder_.Write("release-serial", "3000000\n");
    folder_.Write("name.ini", "Tavrin\r\n");
  }

  std::filesystem::path Newest() const { return NewestVersionPath(paths_, "Tavrin"); }
  std::filesystem::path Signature() const { return SignaturePathFor(Newest()); }

  // Places a signed bundle where the prompt downloads it.
  void Download(const std::vector<test::BundleEntry>& entries, std::uint64_t serial,
                const std::string& version, const MinisignKey& key) const {
    folder_.Write(Utf8FromPath(Newest().filename()), test::MakeTarXz(entries));
    key.Sign(Newest(), test::ReleaseComment(serial, version));
  }

  PublicKey Trusted() const { return ParsePublicKey(signer_->public_key_text()).value; }

  static inline MinisignKey* signer_ = nullptr;
  static inline MinisignKey* stranger_ = nullptr;
  TempFolder folder_;
  LauncherPaths paths_{.folder = folder_.path(), .own_name = "Tavrin"};
};

TEST_F(ApplyTest, InstallsANewerSignedRelease) {
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  const UpdateReport report = ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn);
  ASSERT_EQ(report.outcome, UpdateOutcome::kInstalled);
  EXPECT_EQ(report.release.version, "3.0.0.1");
  EXPECT_EQ(folder_.Read("Tavrin"), "Tavrin 3.0.0.1");
  EXPECT_EQ(folder_.Read("config.ini"), "[update]\nnew=3.0.0.1\n[server]\nsite=mine.example\n");
  EXPECT_EQ(InstalledSerial(folder_.path(), kBuiltIn), 3000001u);
  EXPECT_FALSE(std::filesystem::exists(Newest()));
  EXPECT_FALSE(std::filesystem::exists(Signature()));
}

class ApplyRefusals;

struct RefusalRow {
  const char* name;
  // Prepares the download in the folder (or not).
  std::function<void(const ApplyRefusals&)> prepare;
  UpdateOutcome outcome;
};

class ApplyRefusals : public ApplyTest, public ::testing::WithParamInterface<RefusalRow> {
 public:
  void Place(const std::vector<test::BundleEntry>& entries, std::uint64_t serial, const std::string& version,
             const MinisignKey& key) const {
    Download(entries, serial, version, key);
  }
  void Damage(const std::function<void(std::string&)>& change) const {
    std::string bytes = folder_.Read(Utf8FromPath(Newest().filename()));
    change(bytes);
    folder_.Write(Utf8FromPath(Newest().filename()), bytes);
  }
  void RemoveSignature() const { std::filesystem::remove(Signature()); }
  static const MinisignKey& signer() { return *signer_; }
  static const MinisignKey& stranger() { return *stranger_; }
};

const RefusalRow kRefusalRows[] = {
    {"no_download", [](const ApplyRefusals&) {}, UpdateOutcome::kNoDownload},
    {"empty_download",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.Damage([](std::string& b) { b.clear(); });
     },
     UpdateOutcome::kNoDownload},
    {"one_byte_flipped",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.Damage([](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 1); });
     },
     UpdateOutcome::kSignatureRefused},
    {"truncated_download",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.Damage([](std::string& b) { b.resize(b.size() - 100); });
     },
     UpdateOutcome::kSignatureRefused},
    {"signature_missing",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", r.signer());
       r.RemoveSignature();
     },
     UpdateOutcome::kSignatureRefused},
    {"another_key",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1",
                                                  r.stranger());
     },
     UpdateOutcome::kSignatureRefused},
    {"same_serial",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("3.0.0.1"), 3000000, "3.0.0.1",
                                                  r.signer());
     },
     UpdateOutcome::kRollback},
    {"older_serial",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("2.9"), 2900000, "2.9",
                                                  r.signer());
     },
     UpdateOutcome::kRollback},
    {"dot_dot_entry",
     [](const ApplyRefusals& r) {
       auto entries = test::CompleteBundle("3.0.0.1");
       entries.push_back({"../Tavrin", "evil"});
       r.Place(entries, 3000001, "3.0.0.1", r.signer());
     },
     UpdateOutcome::kBundleRefused},
    {"config_names_another_version",
     [](const ApplyRefusals& r) {
       r.Place(test::CompleteBundle("9.9"), 3000001, "3.0.0.1",
                                                  r.signer());
     },
     UpdateOutcome::kVersionMismatch},
};

TEST_P(ApplyRefusals, LeaveTheFolderAsItWasAndDeleteTheDownload) {
  const RefusalRow& row = GetParam();
  const std::string before = test::FolderSnapshot(folder_.path());
  row.prepare(*this);
  const UpdateReport report = ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn);
  EXPECT_EQ(report.outcome, row.outcome);
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplyRefusals, ::testing::ValuesIn(kRefusalRows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// A folder the user cannot write, as the package manager installs it: run
// as an ordinary user (the tests run as root in CI), nothing changes.
TEST_F(ApplyTest, UnwritableFolderIsLeftToThePackageManager) {
  Download(test::CompleteBundle("3.0.0.1"), 3000001, "3.0.0.1", *signer_);
  const std::string before = test::FolderSnapshot(folder_.path());
  if (::geteuid() != 0) {
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    const UpdateReport report = ApplyDownloadedUpdate(paths_, "Tavrin", Trusted(), kBuiltIn);
    ::_exit(static_cast<int>(report.outcome));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(UpdateOutcome::kSystemManaged));
  EXPECT_EQ(test::FolderSnapshot(folder_.path()), before);
}

}  // namespace
}  // namespace tavrin
