#include "launcher/core/name_record.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

TEST(NameRecord, RoundTrip) {
  struct Row {
    const char* own_name;
    const char* base_name;
  };
  const Row rows[] = {
      {"Tavrin", "Tavrin"}, {"Ta.vrin", "Ta.vrin"},
      {"启动器", "启动器"}, {"My=Launcher=2", "My"},  // the part before the first '='
      {"=Tavrin", ""},  // a line that starts with '=' gives an empty base name
      {"", "Text3"},    // an empty first line keeps the default
  };
  test::TempFolder folder;
  folder.Write("name.ini", "an earlier record\r\nwith two lines\r\n");
  for (const Row& row : rows) {
    ASSERT_TRUE(WriteNameRecord(folder.path(), row.own_name));
    EXPECT_EQ(folder.Read("name.ini"), std::string(row.own_name) + "\r\n");
    EXPECT_EQ(ReadBaseName(folder.path()), row.base_name) << row.own_name;
  }
}

TEST(NameRecord, FirstLineEndsAtCarriageReturnOrLineFeed) {
  struct Row {
    std::string content;
    const char* base_name;
  };
  const Row rows[] = {
      {"Tavrin", "Tavrin"},           // no line end at all
      {"Tavrin\nOther\n", "Tavrin"},  // LF alone
      {"Tavrin\rOther", "Tavrin"},    // CR alone
      {"\r\nTavrin\r\n", "Text3"},   {"", "Text3"}, {"a=b\r\n", "a"},
  };
  test::TempFolder folder;
  for (const Row& row : rows) {
    folder.Write("name.ini", row.content);
    EXPECT_EQ(ReadBaseName(folder.path()), row.base_name) << row.content;
  }
}

TEST(NameRecord, FailuresAreReported) {
  test::TempFolder folder;
  EXPECT_EQ(ReadBaseName(folder.path()), std::nullopt);
  EXPECT_FALSE(WriteNameRecord(folder / "missing", "Tavrin"));

  std::filesystem::create_directory(folder / "name.ini");
  EXPECT_FALSE(WriteNameRecord(folder.path(), "Tavrin"));
  EXPECT_EQ(ReadBaseName(folder.path()), std::nullopt);
}

// A link planted at name.ini must not carry the write to its target.
TEST(NameRecord, PlantedLinkIsReplacedNotFollowed) {
  test::TempFolder folder;
  test::TempFolder elsewhere;
  elsewhere.Write("precious", "keep me");
  std::filesystem::create_symlink(elsewhere / "precious", folder / "name.ini");
  std::filesystem::create_symlink(elsewhere / "absent", folder / "dangling");

  ASSERT_TRUE(WriteNameRecord(folder.path(), "Tavrin"));
  EXPECT_EQ(elsewhere.Read("precious"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "name.ini"));
  EXPECT_EQ(folder.Read("name.ini"), "Tavrin\r\n");
  EXPECT_EQ(folder.Listing(), "dangling name.ini") << "no temporary file is left";
}

}  // namespace
}  // namespace tavrin
