/*
 * Tests the ini-style profile reader and writer. One table of texts drives two parameterized
 * tests: one checks what ReadProfileText returns, the other checks that whatever SetProfileText
 * writes reads back. The remaining tests pin the writer's exact output and the values it refuses
 * with nullopt. They also cover ReadProfileString on files, where missing, non-regular or oversize
 * files read as an empty string.
 */
#include "launcher/core/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

// One reader case. `name` becomes the test's name suffix, and `expected` is empty both for an
// empty value and for a missing section or key.
struct ProfileRow {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  std::string expected;
};

// 999 bytes is the longest value the reader keeps. Longer values are cut to this length, and the
// writer refuses one byte more.
const std::string k999(999, 'v');

// Each name must be unique and made only of letters, digits and underscores, because the
// instantiation below turns it into a test name. The nul_ends_value text passes its length, 22, so
// that the NUL and the bytes after it stay in the string.
const ProfileRow kProfileRows[] = {
    {"plain", "[update]\nnew=3.0.0.0\n", "update", "new", "3.0.0.0"},
    {"crlf_lines", "[update]\r\nnew=3.0.0.0\r\n", "update", "new", "3.0.0.0"},
    {"no_final_line_end", "[update]\nnew=3.0.0.0", "update", "new", "3.0.0.0"},
    {"blanks_around_equals", "[update]\nnew  =\t 3.0.0.0  \n", "update", "new", "3.0.0.0"},
    {"indented_lines", "  [update]\n\tnew=3\n", "update", "new", "3"},
    {"double_quotes", "[update]\nnew=\"3.0.0.0\"\n", "update", "new", "3.0.0.0"},
    {"single_quotes", "[update]\nnew='3.0.0.0'\n", "update", "new", "3.0.0.0"},
    {"quotes_then_blanks", "[update]\nnew = \" 3.0 \" \n", "update", "new", " 3.0 "},
    {"mismatched_quotes_stay", "[update]\nnew=\"3.0'\n", "update", "new", "\"3.0'"},
    {"one_quote_stays", "[update]\nnew=\"\n", "update", "new", "\""},
    {"empty_quotes", "[update]\nnew=\"\"\n", "update", "new", ""},
    {"only_outer_pair_goes", "[update]\nnew=\"\"3\"\"\n", "update", "new", "\"3\""},
    {"value_after_first_equals", "[update]\nnew=a=b\n", "update", "new", "a=b"},
    {"empty_value", "[update]\nnew=\n", "update", "new", ""},
    {"section_in_capitals", "[UPDATE]\nnew=3\n", "update", "new", "3"},
    {"key_in_mixed_case", "[update]\nNeW=3\n", "update", "new", "3"},
    {"value_case_kept", "[update]\nnew=AbC\n", "update", "new", "AbC"},
    {"blanks_inside_brackets", "[ update ]\nnew=3\n", "update", "new", "3"},
    {"text_after_bracket", "[update] ; note\nnew=3\n", "update", "new", "3"},
    {"missing_section", "[other]\nnew=3\n", "update", "new", ""},
    {"missing_key", "[update]\nold=3\n", "update", "new", ""},
    {"empty_text", "", "update", "new", ""},
    {"key_of_other_section", "[update]\nold=1\n[other]\nnew=3\n", "update", "new", ""},
    {"later_section", "[other]\nnew=1\n[update]\nnew=3\n", "update", "new", "3"},
    {"key_before_any_section", "new=1\n[update]\nold=2\n", "update", "new", ""},
    {"comment_line", "[update]\n;new=1\nnew=3\n", "update", "new", "3"},
    {"indented_comment", "[update]\n  ; new=1\n", "update", "new", ""},
    {"line_without_equals", "[update]\nnew\nnew=3\n", "update", "new", "3"},
    {"first_key_wins", "[update]\nnew=1\nnew=2\n", "update", "new", "1"},
    {"first_section_wins", "[update]\nold=1\n[update]\nnew=2\n", "update", "new", ""},
    {"open_bracket_is_no_header", "[update]\n[new=3\nnew=4\n", "update", "[new", "3"},
    {"prefix_is_no_match", "[update]\nnewer=1\nnew=3\n", "update", "new", "3"},
    {"section_prefix_is_no_match", "[updates]\nnew=1\n", "update", "new", ""},
    {"non_ascii_bytes_kept", "[update]\nnew=三.零\n", "update", "new", "三.零"},
    {"byte_order_mark", "\xEF\xBB\xBF[update]\nnew=3\n", "update", "new", "3"},
    {"nul_ends_value", std::string("[update]\nnew=3.0\0junk\n", 22), "update", "new", "3.0"},
    {"cut_at_999_bytes", "[update]\nnew=" + k999 + "tail\n", "update", "new", k999},
    {"999_bytes_whole", "[update]\nnew=" + k999 + "\n", "update", "new", k999},
    {"cut_after_quotes_go", "[update]\nnew=\"" + k999 + "x\"\n", "update", "new", k999},
};

// The TestWithParam fixture makes both TEST_P bodies below run once for every row of kProfileRows.
class ProfileTable : public ::testing::TestWithParam<ProfileRow> {};

TEST_P(ProfileTable, ReadsTheValue) {
  const ProfileRow& row = GetParam();
  EXPECT_EQ(ReadProfileText(row.text, row.section, row.key), row.expected);
}

// Whatever the reader makes of a text, the writer agrees: after a write the
// reader gives back the written value, for every odd input above.
TEST_P(ProfileTable, WrittenValueReadsBack) {
  const ProfileRow& row = GetParam();
  // "9.9" needs no quoting or trimming. Every row must yield a text, including rows whose section
  // or key is missing, where the writer has to add them.
  const std::optional<std::string> written = SetProfileText(row.text, row.section, row.key, "9.9");
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadProfileText(*written, row.section, row.key), "9.9");
}

// The lambda names each instance after the row's name, so a failure reports the row rather than an
// index.
INSTANTIATE_TEST_SUITE_P(Rows, ProfileTable, ::testing::ValuesIn(kProfileRows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// Only the first matching line in the first matching section is rewritten, as plain key=value. A
// byte order mark, other lines and that line's own line end stay as they were. A missing key goes
// after the section's last line, before the next header. A missing section is appended after
// everything, so after a lone byte order mark it becomes "[update]\nnew=2\n".
TEST(ProfileWrite, ChangesOnlyTheLineTheReaderTakes) {
  struct Row {
    const char* name;
    std::string text;
    std::string written;
  };
  const Row rows[] = {
      {"byte_order_mark_kept", "\xEF\xBB\xBF[update]\r\nnew=1\r\n",
       "\xEF\xBB\xBF[update]\r\nnew=2\r\n"},
      {"only_byte_order_mark", "\xEF\xBB\xBF", "\xEF\xBB\xBF[update]\nnew=2\n"},
      {"vertical_tab_and_form_feed_are_blanks", "\v[update]\f\nnew\v=1\n", "\v[update]\f\nnew=2\n"},
      {"own_line_end_kept", "[update]\nnew=1\r\nx=1\n", "[update]\nnew=2\r\nx=1\n"},
      {"quoted_old_value", "[update]\nnew = \"1\" \n", "[update]\nnew=2\n"},
      {"added_before_next_section", "[update]\n; note\n\n[server]\n",
       "[update]\n; note\n\nnew=2\n[server]\n"},
  };
  for (const Row& row : rows) {
    // A mismatch prints the row name, since the expected text alone does not identify the case.
    EXPECT_EQ(SetProfileText(row.text, "update", "new", "2"), row.written) << row.name;
  }
}

// The writer refuses what the reader would take differently: line ends, NUL, surrounding blanks,
// quotes, or a value over 999 bytes. For keys and sections it refuses an '=', a leading ';' or
// '[', a ']', or a line end. k1000 is exactly one byte over the limit.
TEST(ProfileWrite, RefusesWhatWouldNotReadBack) {
  const std::string k1000 = k999 + "v";
  struct Row {
    const char* name;
    std::string_view section, key, value;
  };
  const Row rows[] = {
      {"line_end_in_value", "update", "new", "1\n[server]"},
      {"cr_in_value", "update", "new", "1\r"},
      {"nul_in_value", "update", "new", std::string_view("1\0x", 3)},
      {"blank_around_value", "update", "new", " 1"},
      {"quoted_value", "update", "new", "'1'"},
      {"value_over_999_bytes", "update", "new", k1000},
      {"equals_in_key", "update", "a=b", "1"},
      {"comment_key", "update", ";new", "1"},
      {"header_key", "update", "[new]", "1"},
      {"header_by_value", "update", "[new", "]"},
      {"blank_around_key", "update", "new ", "1"},
      {"bracket_in_section", "up]date", "new", "1"},
      {"line_end_in_section", "update\n", "new", "1"},
  };
  for (const Row& row : rows) {
    // The base text is valid and fixed, so a nullopt can come only from the section, key or value
    // of the row.
    EXPECT_EQ(SetProfileText("[update]\nnew=0\n", row.section, row.key, row.value), std::nullopt)
        << row.name;
  }
}

TEST(ProfileFile, ReadsFromDisk) {
  test::TempFolder folder;
  // The file combines a capitalized section and key, CRLF line ends, blanks around '=' and double
  // quotes, all of which the reader normalizes.
  folder.Write("config.ini", "[Update]\r\nNew = \"3.0.0.0\"\r\n");
  EXPECT_EQ(ReadProfileString(folder / "config.ini", "update", "new"), "3.0.0.0");
}

TEST(ProfileFile, UnreadableFilesReadEmpty) {
  test::TempFolder folder;
  EXPECT_EQ(ReadProfileString(folder / "missing.ini", "update", "new"), "");
  std::filesystem::create_directory(folder / "folder.ini");
  EXPECT_EQ(ReadProfileString(folder / "folder.ini", "update", "new"), "");
  // Opening a FIFO that has no writer for reading would normally wait. The expectation that the
  // call returns "" at once means the reader must not wait here.
  ASSERT_EQ(::mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
  EXPECT_EQ(ReadProfileString(folder / "fifo.ini", "update", "new"), "") << "and returns at once";
}

TEST(ProfileFile, OversizeFileReadsEmpty) {
  test::TempFolder folder;
  folder.Write("huge.ini", "[update]\nnew=3\n");
  // Sparse on most file systems: the tail is NUL bytes that cost no disk.
  std::filesystem::resize_file(folder / "huge.ini", kMaxProfileFileBytes + 1);
  EXPECT_EQ(ReadProfileString(folder / "huge.ini", "update", "new"), "");
  // At exactly kMaxProfileFileBytes the file is read normally, so the limit itself is allowed and
  // only larger files read empty.
  std::filesystem::resize_file(folder / "huge.ini", kMaxProfileFileBytes);
  EXPECT_EQ(ReadProfileString(folder / "huge.ini", "update", "new"), "3");
}

}  // namespace
}  // namespace tavrin
