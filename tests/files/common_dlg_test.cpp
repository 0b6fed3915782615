/*
 * Table tests for the common dialog helpers; each case calls one function and compares its result.
 * ParseFilter splits "|"-separated text into description and pattern pairs, and FirstFilterEntry
 * turns an out-of-range index into 0. WithDefaultExt and ConfirmedPath decide when a default
 * extension is added, and ProposedFileName cuts a name to 259 characters on UTF-8 boundaries.
 * StoredDialog builds numbered dialogs: 1 and 4 open, 2 and 3 save. Other tests build on these
 * settings.
 */
#include "tool/files/common_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

// The rules the rows show: trailing white space is trimmed, pieces pair up as description then
// pattern, a missing pattern becomes empty, and an empty description stops the list.
TEST(ParseFilterTest, Table) {
  using Entries = std::vector<FilterEntry>;
  const struct {
    std::string text;
    Entries entries;
  } cases[] = {
      {"", {}},
      {"   \t\r\n", {}},
      {"图片文件(*.jpg)|*.jpg", {{"图片文件(*.jpg)", "*.jpg"}}},
      // The open dialogs' text: the third piece becomes a description with
      // no pattern after it.
      {"图片文件(*.jpg)|*.jpg|*.gif", {{"图片文件(*.jpg)", "*.jpg"}, {"*.gif", ""}}},
      {"图片文件(*.jpg)|*.jpg  \n", {{"图片文件(*.jpg)", "*.jpg"}}},
      {"A|*.a||", {{"A", "*.a"}}},
      {"A|*.a|", {{"A", "*.a"}}},
      {"A|*.a|B|*.b", {{"A", "*.a"}, {"B", "*.b"}}},
      // An empty description ends the list, whatever follows.
      {"A|*.a||*.b|C|*.c", {{"A", "*.a"}}},
      {"|*.a|B|*.b", {}},
      {"||", {}},
      {"A", {{"A", ""}}},
      {"A||B|*.b", {{"A", ""}, {"B", "*.b"}}},
      // Only white space at the end is dropped.
      {" A |*.a", {{" A ", "*.a"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseFilter(c.text), c.entries) << '"' << c.text << '"';
  }
}

TEST(FirstFilterEntryTest, OutOfRangeSelectsTheFirst) {
  // Any index below 0 or at or above the count gives 0. This includes a count of 0, where 0 is not
  // a valid entry either.
  EXPECT_EQ(FirstFilterEntry(0, 2), 0);
  EXPECT_EQ(FirstFilterEntry(1, 2), 1);
  EXPECT_EQ(FirstFilterEntry(-3, 2), 0);
  EXPECT_EQ(FirstFilterEntry(2, 2), 0);
  EXPECT_EQ(FirstFilterEntry(0, 0), 0);
}

// The extension is added only when the last path component has none. A leading dot is optional. An
// empty or "." extension, an empty path and a path ending in "/" come back unchanged.
TEST(WithDefaultExtTest, Table) {
  const struct {
    const char* path;
    const char* ext;
    const char* result;
  } cases[] = {
      {"/home/me/avatar", ".jpg", "/home/me/avatar.jpg"},
      {"/home/me/avatar", "jpg", "/home/me/avatar.jpg"},
      {"avatar", ".jpg", "avatar.jpg"},
      {"/home/me/avatar.bmp", ".jpg", "/home/me/avatar.bmp"},
      {"/home/me/avatar.jpg", ".jpg", "/home/me/avatar.jpg"},
      // A dot in a folder name is not the file's extension.
      {"/home/me.d/avatar", ".jpg", "/home/me.d/avatar.jpg"},
      {"/home/me/头像", ".jpg", "/home/me/头像.jpg"},
      {"/home/me/avatar", "", "/home/me/avatar"},
      {"/home/me/avatar", ".", "/home/me/avatar"},
      {"", ".jpg", ""},
      {"/home/me/", ".jpg", "/home/me/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithDefaultExt(c.path, c.ext), c.result) << c.path << " + " << c.ext;
  }
}

TEST(ProposedFileNameTest, AtMost259CharactersCutBetweenCharacters) {
  const std::string ascii_259(259, 'a');
  // 259 characters of three bytes each make 777 bytes, which must be kept whole: the limit counts
  // characters, not bytes.
  const std::string han_259 = [] {
    std::string s;
    for (int i = 0; i < 259; ++i) s += "图";  // three bytes each
    return s;
  }();
  const struct {
    const char* what;
    std::string file_name;
    std::string proposed;
  } cases[] = {
      {"empty", "", ""},
      {"short", "C:\\pictures\\avatar.jpg", "C:\\pictures\\avatar.jpg"},
      {"exactly 259", ascii_259, ascii_259},
      {"260 ASCII", ascii_259 + "b", ascii_259},
      {"259 Chinese characters of 777 bytes", han_259, han_259},
      {"260 Chinese characters", han_259 + "片", han_259},
      // A four-byte character counts once and is kept whole.
      {"258 then a character outside the BMP", std::string(258, 'a') + "\U0001F600z",
       std::string(258, 'a') + "\U0001F600"},
      {"cut before a character, not inside it", std::string(258, 'a') + "图片",
       std::string(258, 'a') + "图"},
  };
  for (const auto& c : cases) {
    // Number 2 is a save dialog; only its file name is set for each case.
    CommonDlg dialog = StoredDialog(2);
    dialog.file_name = c.file_name;
    EXPECT_EQ(ProposedFileName(dialog), c.proposed) << c.what;
  }
}

// An open dialog hands back the file that was chosen; only a save dialog
// names a file that is still to be made.
TEST(ConfirmedPathTest, OnlyASaveOrAMissingNameGetsTheExtension) {
  test::TempFolder folder;
  // Only the names matter to these cases: which of photo, typed, both and both.jpg exist on disk.
  test::WriteFile(folder / "photo", "BM");
  test::WriteFile(folder / "typed.jpg", "BM");
  test::WriteFile(folder / "both", "BM");
  test::WriteFile(folder / "both.jpg", "BM");
  // Ends in "/" so the file names below can be joined by concatenation.
  const std::string dir = folder.path().string() + "/";
  const struct {
    const char* what;
    int dialog;
    std::string chosen;
    std::string result;
  } cases[] = {
      {"open: existing file without extension", 1, dir + "photo", dir + "photo"},
      {"open: right pane likewise", 4, dir + "photo", dir + "photo"},
      {"open: name that is there only with .jpg", 1, dir + "typed", dir + "typed.jpg"},
      {"open: both there, the chosen one wins", 1, dir + "both", dir + "both"},
      {"open: neither there", 1, dir + "missing", dir + "missing"},
      {"open: with its own extension", 1, dir + "typed.jpg", dir + "typed.jpg"},
      {"save: new name", 2, dir + "avatar", dir + "avatar.jpg"},
      {"save: existing name without extension", 3, dir + "photo", dir + "photo.jpg"},
      {"save: own extension kept", 2, dir + "avatar.bmp", dir + "avatar.bmp"},
  };
  for (const auto& c : cases) {
    // Dialogs 1 and 4 open and 2 and 3 save, as StoredDialogTest checks. An open adds .jpg only
    // when the chosen name is missing and the name with .jpg exists.
    EXPECT_EQ(ConfirmedPath(StoredDialog(c.dialog), c.chosen), c.result) << c.what;
  }
}

// Open and save dialogs differ in kind, filter and create_prompt; every other field checked is
// shared by all four numbers.
TEST(StoredDialogTest, OpenAndSaveDialogsOfBothPanes) {
  for (int number : {1, 4}) {
    const CommonDlg d = StoredDialog(number);
    EXPECT_EQ(d.kind, DialogKind::kOpen) << number;
    EXPECT_EQ(d.filter, "图片文件(*.jpg)|*.jpg|*.gif");
    EXPECT_TRUE(d.create_prompt && d.file_must_exist && d.overwrite_prompt && d.path_must_exist);
  }
  for (int number : {2, 3}) {
    const CommonDlg d = StoredDialog(number);
    EXPECT_EQ(d.kind, DialogKind::kSave) << number;
    EXPECT_EQ(d.filter, "图片文件(*.jpg)|*.jpg");
    EXPECT_FALSE(d.create_prompt);
    EXPECT_TRUE(d.file_must_exist && d.overwrite_prompt && d.path_must_exist);
  }
  for (int number : {1, 2, 3, 4}) {
    const CommonDlg d = StoredDialog(number);
    EXPECT_TRUE(d.title.empty() && d.file_name.empty() && d.initial_dir.empty());
    EXPECT_EQ(d.filter_index, 0);
    EXPECT_EQ(d.default_ext, ".jpg");
    EXPECT_FALSE(d.no_change_dir);
  }
}

}  // namespace
}  // namespace tavrin
