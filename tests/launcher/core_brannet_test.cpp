// The Brannet stand-in, run as the launcher runs it: from the launcher
// folder, after name.ini has been written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/launcher_paths.h"
#include "core/name_record.h"
#include "temp_folder.h"

namespace tavrin {
namespace {

TEST(Brannet, NotesWhereTheNewestVersionLies) {
  testing::TempFolder folder;
  const std::filesystem::path program = folder / ExecutableName(kSiblingProgramName);
  std::filesystem::copy_file(std::filesystem::path(TAVRIN_BIN_DIR) / ExecutableName(kSiblingProgramName),
                             program);
  ASSERT_TRUE(WriteNameRecord(folder.path(), "Ta=vrin"));

  std::string command = "'";
  command.append(program.string()).append("'");
  ASSERT_EQ(std::system(command.c_str()), 0);
  const LauncherPaths paths{.folder = folder.path(), .own_name = "Ta=vrin"};
  EXPECT_EQ(folder.Read("brannet.log"),
            "Brannet started; newest version at " + Utf8FromPath(NewestVersionPath(paths, "Ta")) + "\n");
}

}  // namespace
}  // namespace tavrin
