#include "core/launcher_paths.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(LauncherPaths, FolderAndOwnNameFromTheExecutable) {
  struct Row {
    const char* executable;
    const char* folder;
    const char* own_name;
  };
  const Row rows[] = {
      {"/x/y/Tavrin", "/x/y", "Tavrin"},
      {"/x/y/Tavrin.exe", "/x/y", "Tavrin"},
      {"/x/y/Ta.vrin.bin", "/x/y", "Ta.vrin"},  // only the last extension goes
      {"/x/y/My=Launcher", "/x/y", "My=Launcher"},
      {"/x/y/启动器.exe", "/x/y", "启动器"},
      {"/x/y/.Tavrin", "/x/y", ".Tavrin"},  // a leading dot is no extension
      {"/Tavrin", "/", "Tavrin"},
      {"Tavrin", "", "Tavrin"},
  };
  for (const Row& row : rows) {
    const LauncherPaths paths = LauncherPathsFor(PathFromUtf8(row.executable));
    EXPECT_EQ(paths.folder, PathFromUtf8(row.folder)) << row.executable;
    EXPECT_EQ(paths.own_name, row.own_name) << row.executable;
  }
}

TEST(LauncherPaths, FilesLieInTheFolder) {
  const LauncherPaths paths{"/x/y", "Tavrin"};
  EXPECT_EQ(paths.File(kSkinFileName), std::filesystem::path("/x/y/VevAzIrorIvi.she"));
  EXPECT_EQ(paths.File(kUpdateFileName), std::filesystem::path("/x/y/Update.ini"));
  EXPECT_EQ(paths.File(kConfigFileName), std::filesystem::path("/x/y/config.ini"));
  EXPECT_EQ(paths.File(kNameFileName), std::filesystem::path("/x/y/name.ini"));
}

TEST(LauncherPaths, ExecutablesCarryThePlatformSuffix) {
#if defined(_WIN32)
  EXPECT_EQ(ExecutableName(kToolProgramName), "Dremlin.exe");
  EXPECT_EQ(ExecutableName(kSiblingProgramName), "Brannet.exe");
#else
  EXPECT_EQ(ExecutableName(kToolProgramName), "Dremlin");
  EXPECT_EQ(ExecutableName(kSiblingProgramName), "Brannet");
#endif
}

TEST(LauncherPaths, NewestVersionLandsInTheFolder) {
  const LauncherPaths paths{"/x/y", "Tavrin"};
  struct Row {
    const char* base;
    const char* file;
  };
  const Row rows[] = {
      {"Tavrin", "Tavrin最新版"},
      {"Text3", "Text3最新版"},
      {"", "最新版"},
      {"..", "..最新版"},
      {"../../etc/x", ".._.._etc_x最新版"},  // a base name read back from name.ini is a file name only
  };
  for (const Row& row : rows) {
    const std::filesystem::path path = NewestVersionPath(paths, row.base);
    EXPECT_EQ(path.parent_path(), std::filesystem::path("/x/y")) << row.base;
    EXPECT_EQ(Utf8FromPath(path.filename()), ExecutableName(row.file)) << row.base;
  }
  EXPECT_EQ(Utf8FromPath(NewestVersionPath(paths, std::string_view("a\0b", 3)).filename()),
            ExecutableName("a_b最新版"));
}

TEST(LauncherPaths, RunningExecutableIsThisTest) {
  const LauncherPaths paths = LauncherPathsFor(RunningExecutablePath());
  EXPECT_EQ(paths.own_name, "launcher_core_tests");
  EXPECT_TRUE(std::filesystem::is_directory(paths.folder));
}

}  // namespace
}  // namespace tavrin
