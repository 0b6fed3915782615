// Update bundles: only the expected regular files, each once, under the
// caps; anything else refuses the whole bundle and writes nothing.

#include "launcher/core/update_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/launcher/release_fixtures.h"
#include "tests/support/temp_folder.h"

namespace tavrin {

// Lets gtest print a BundleError by its name in failure messages; it is found by
// argument-dependent lookup because it lives in namespace tavrin.
void PrintTo(BundleError error, std::ostream* out) { *out << BundleErrorName(error); }

namespace {

using test::BundleEntry;
using test::CompleteBundle;
using Kind = test::BundleEntry::Kind;

// Appends without any check, so appending a name already present yields the duplicate the
// name_twice row relies on.
std::vector<BundleEntry> With(std::vector<BundleEntry> entries, BundleEntry extra) {
  entries.push_back(std::move(extra));
  return entries;
}

// Drops every entry with that name; an absent name leaves the list unchanged.
std::vector<BundleEntry> Without(std::vector<BundleEntry> entries, std::string_view name) {
  std::erase_if(entries, [&](const BundleEntry& e) { return e.name == name; });
  return entries;
}

// Overwrites each entry of the same name in place, keeping its position; when no name matches,
// nothing is added and the list comes back as it was.
std::vector<BundleEntry> Replaced(std::vector<BundleEntry> entries, BundleEntry entry) {
  for (BundleEntry& e : entries) {
    if (e.name == entry.name) e = entry;
  }
  return entries;
}

// One case: the test's name, the archive's entries, and the error that both the byte check and the
// unpack must report.
struct BundleRow {
  const char* name;
  std::vector<BundleEntry> entries;
  BundleError error;
};

// Built once, on first call, as a function-local static, so ValuesIn reads a stable vector. Each
// row starts from the complete bundle and adds, drops or swaps one entry; only "complete" is
// accepted. A wanted name with any folder part, a "./" or ".." prefix, or an absolute root is
// refused as unexpected, as are links, folders and FIFOs standing in for files.
const std::vector<BundleRow>& BundleRows() {
  static const std::vector<BundleRow> rows = {
      {"complete", CompleteBundle("3.0.0.1"), BundleError::kNone},
      {"file_missing", Without(CompleteBundle("3"), "Brannet"), BundleError::kIncomplete},
      {"unknown_name", With(CompleteBundle("3"), {"readme.txt", "hi"}), BundleError::kUnexpected},
      {"dot_dot_path", With(CompleteBundle("3"), {"../Tavrin", "evil"}), BundleError::kUnexpected},
      {"dot_dot_inside", With(CompleteBundle("3"), {"x/../../config.ini", "evil"}),
       BundleError::kUnexpected},
      {"absolute_path", With(CompleteBundle("3"), {"/tmp/Tavrin", "evil"}),
       BundleError::kUnexpected},
      {"dot_slash_prefix", With(Without(CompleteBundle("3"), "Tavrin"), {"./Tavrin", "x"}),
       BundleError::kUnexpected},
      {"in_a_folder", With(Without(CompleteBundle("3"), "Tavrin"), {"bin/Tavrin", "x"}),
       BundleError::kUnexpected},
      {"symlink_in_place_of_a_file",
       Replaced(CompleteBundle("3"), {"config.ini", "/etc/passwd", Kind::kSymlink}),
       BundleError::kUnexpected},
      {"hardlink_in_place_of_a_file",
       Replaced(CompleteBundle("3"), {"config.ini", "/etc/passwd", Kind::kHardlink}),
       BundleError::kUnexpected},
      {"folder_entry", With(CompleteBundle("3"), {"previous-version", "", Kind::kFolder}),
       BundleError::kUnexpected},
      {"fifo_in_place_of_a_file", Replaced(CompleteBundle("3"), {"Dremlin", "", Kind::kFifo}),
       BundleError::kUnexpected},
      {"name_twice", With(CompleteBundle("3"), {"Dremlin", "second"}), BundleError::kDuplicate},
      {"size_over_the_cap",
       With(Without(CompleteBundle("3"), "Dremlin"),
            {"Dremlin", "x", Kind::kFile, static_cast<std::int64_t>(kMaxBundleFileBytes + 1)}),
       BundleError::kTooLarge},
      {"journal_name", With(CompleteBundle("3"), {"update-journal", "state=installed\n"}),
       BundleError::kUnexpected},
  };
  return rows;
}

class BundleTable : public ::testing::TestWithParam<BundleRow> {};

TEST_P(BundleTable, AcceptsOnlyTheExpectedFiles) {
  const BundleRow& row = GetParam();
  // The same archive bytes feed both the in-memory check and the on-disk unpack, so the two must
  // agree on the row's error.
  const std::string archive = test::MakeTarXz(row.entries);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(archive.data());
  EXPECT_EQ(CheckBundleBytes({bytes, archive.size()}).error, row.error);

  test::TempFolder folder;
  folder.Write("bundle", archive);
  // The staging folder must not exist yet (see StagingFolderMustBeNew); the unpack itself creates
  // it.
  const BundleResult unpacked = UnpackBundle(folder / "bundle", folder / "staging");
  EXPECT_EQ(unpacked.error, row.error) << unpacked.detail;
  if (row.error == BundleError::kNone) {
    // Every entry's content must come back byte for byte under staging.
    for (const BundleEntry& e : row.entries) EXPECT_EQ(folder.Read("staging/" + e.name), e.content);
    using std::filesystem::perms;
    // Tavrin must land with the owner execute bit set, while config.ini must not have it.
    EXPECT_NE(std::filesystem::status(folder / "staging/Tavrin").permissions() & perms::owner_exec,
              perms::none);
    EXPECT_EQ(
        std::filesystem::status(folder / "staging/config.ini").permissions() & perms::owner_exec,
        perms::none);
  } else {
    // After a refusal, nothing extracted may remain; the only thing left in the folder is the
    // archive itself.
    EXPECT_EQ(folder.Listing(), "bundle") << "a refused bundle leaves no staging folder";
  }
  // Nothing lands outside the staging folder, whatever the entries say.
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "Tavrin"));
}

// The name generator turns each row's name into the test's suffix, so row names must be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BundleTable, ::testing::ValuesIn(BundleRows()),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// These inputs are not well-formed archives at all; only ok() is checked, not which error is
// reported.
TEST(Bundle, DamagedArchivesAreRefused) {
  const std::string good = test::MakeTarXz(CompleteBundle("3"));
  struct Row {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  // XORing the middle byte with 0x40 changes one bit of the content while keeping the length the
  // same.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  const Row rows[] = {
      {"empty", ""},
      {"not_an_archive", "MZ this is no archive at all"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"byte_flipped", flipped},
  };
  for (const Row& row : rows) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.bytes.data());
    EXPECT_FALSE(CheckBundleBytes({bytes, row.bytes.size()}).ok()) << row.name;
  }
}

// An existing staging folder is refused with kWriteFailed, and a file planted in it under an
// expected name must keep its content.
TEST(Bundle, StagingFolderMustBeNew) {
  test::TempFolder folder;
  folder.Write("bundle", test::MakeTarXz(CompleteBundle("3")));
  std::filesystem::create_directory(folder / "staging");
  folder.Write("staging/Tavrin", "planted");
  EXPECT_EQ(UnpackBundle(folder / "bundle", folder / "staging").error, BundleError::kWriteFailed);
  EXPECT_EQ(folder.Read("staging/Tavrin"), "planted");
}

}  // namespace
}  // namespace tavrin
