/*
 * Tests where update files are placed and how leftovers are cleared. NewestVersionPath forms the
 * bundle's path from a base name plus a fixed suffix, in the state folder when one is set and
 * otherwise in the launcher folder. SignaturePathFor puts the signature beside it, and
 * RemoveStaleDownloads deletes only the partial downloads of one base name from the state folder.
 */
#include "launcher/core/update_files.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace tavrin {
namespace {

TEST(UpdateFiles, NewestVersionLandsInTheFolder) {
  // No state_folder is set here, so paths must fall back to the launcher folder.
  const LauncherPaths paths{.folder = "/x/y", .own_name = "Tavrin"};
  struct Row {
    const char* base;
    const char* file;
  };
  // In every row the result is one file name directly in the folder: '/' becomes '_', and ".." is
  // kept only as the start of a longer name.
  const Row rows[] = {
      {"Tavrin", "Tavrin最新版"},
      {"Text3", "Text3最新版"},
      {"", "最新版"},
      {"..", "..最新版"},
      {"../../etc/x", ".._.._etc_x最新版"},  // a base name read back from name.ini is a file name
                                             // only
  };
  for (const Row& row : rows) {
    const std::filesystem::path path = NewestVersionPath(paths, row.base);
    EXPECT_EQ(path.parent_path(), std::filesystem::path("/x/y")) << row.base;
    // ExecutableName is applied to the expected name just as the path function applies it to the
    // real one.
    EXPECT_EQ(Utf8FromPath(path.filename()), ExecutableName(row.file)) << row.base;
  }
  // A string_view with an explicit length keeps the embedded NUL, which a plain C string would cut
  // off; that NUL must also become '_'.
  EXPECT_EQ(Utf8FromPath(NewestVersionPath(paths, std::string_view("a\0b", 3)).filename()),
            ExecutableName("a_b最新版"));
}

TEST(UpdateFiles, TheNewestVersionAndItsSignatureLieInTheStateFolder) {
  const LauncherPaths paths{
      .folder = "/usr/lib/tavrin", .state_folder = "/h/.local/state/tavrin", .own_name = "Tavrin"};
  const std::filesystem::path newest = NewestVersionPath(paths, "Tavrin");
  EXPECT_EQ(newest.parent_path(), std::filesystem::path("/h/.local/state/tavrin"));
  EXPECT_EQ(SignaturePathFor(newest).parent_path(), newest.parent_path());
  EXPECT_EQ(Utf8FromPath(SignaturePathFor(newest).filename()),
            ExecutableName("Tavrin最新版") + ".minisig");
}

// What killed downloads of this base name left in the state folder goes;
// finished files, another base name's leftovers and the launcher folder stay.
TEST(UpdateFiles, StaleDownloadsOfTheBaseNameAreRemoved) {
  test::TempFolder folder;
  test::TempFolder state;
  const LauncherPaths paths{
      .folder = folder.path(), .state_folder = state.path(), .own_name = "Tavrin"};
  const std::string newest = Utf8FromPath(NewestVersionPath(paths, "Tavrin").filename());
  const std::string other = Utf8FromPath(NewestVersionPath(paths, "Text3").filename());
  // A partial download's suffix: ".part-" followed by 16 hex digits.
  const std::string tag = ".part-0123456789abcdef";
  for (const std::string& name : {std::string("Update.ini"), newest, newest + ".minisig"}) {
    state.Write(name, "finished");
    state.Write(name + tag, "stale");
    folder.Write(name + tag, "not in the state folder");
  }
  state.Write(other + tag, "another base name's");

  // Must touch only this base name's partial files, and only in the state folder.
  RemoveStaleDownloads(paths, "Tavrin");

  for (const std::string& name : {std::string("Update.ini"), newest, newest + ".minisig"}) {
    EXPECT_EQ(state.Read(name), "finished") << name;
    EXPECT_EQ(state.Read(name + tag), "<missing>") << name;
    EXPECT_EQ(folder.Read(name + tag), "not in the state folder") << name;
  }
  EXPECT_EQ(state.Read(other + tag), "another base name's");
}

}  // namespace
}  // namespace tavrin
