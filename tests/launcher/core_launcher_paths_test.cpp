#include "launcher/core/launcher_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "launcher/core/name_record.h"
#include "tests/support/temp_folder.h"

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
  };
  for (const Row& row : rows) {
    const std::optional<LauncherPaths> paths = LauncherPathsFor(PathFromUtf8(row.executable));
    ASSERT_TRUE(paths) << row.executable;
    EXPECT_EQ(paths->folder, PathFromUtf8(row.folder)) << row.executable;
    EXPECT_EQ(paths->own_name, row.own_name) << row.executable;
  }
}

// Nothing the programs read, lock or delete may lie relative to the current
// directory: a file the system names without a folder gives no paths at all.
TEST(LauncherPaths, NoFolderFromAnEmptyOrRelativeFile) {
  for (const char* executable :
       {"", "Tavrin", "./Tavrin", "bin/Tavrin", "../Tavrin", " (deleted)"}) {
    EXPECT_FALSE(LauncherPathsFor(PathFromUtf8(executable))) << '"' << executable << '"';
  }
  EXPECT_FALSE(IsLauncherFolder(""));
  EXPECT_FALSE(IsLauncherFolder("."));
  EXPECT_FALSE(FolderIsWritable(""));
  EXPECT_TRUE(IsLauncherFolder("/x"));
}

// A launcher started just before an update's swap: the system may name its
// file "<path> (deleted)" once the new one took the name, or (releases that
// moved old files aside) a file in previous-version/. Its folder stays the
// launcher folder, so nothing of it is ever written into previous-version/.
TEST(LauncherPaths, ALauncherCaughtByASwapKeepsItsFolder) {
  test::TempFolder folder;
  folder.Write("Tavrin", "new");
  std::filesystem::create_directory(folder / "previous-version");
  folder.Write("previous-version/Tavrin", "old");
  test::TempFolder plain;
  std::filesystem::create_directory(plain / "previous-version");
  plain.Write("previous-version/Tavrin", "a folder of that name, no update");
  plain.Write("Kestrel (deleted)", "a file really named so");
  struct Row {
    const char* name;
    std::filesystem::path running;
    bool journal;
    std::filesystem::path launcher;
  };
  const Row rows[] = {
      {"replaced", folder / "Tavrin (deleted)", false, folder / "Tavrin"},
      {"moved_aside_while_a_journal_is_there", folder / "previous-version" / "Tavrin", true,
       folder / "Tavrin"},
      {"moved_aside_lock_file_only", folder / "previous-version" / "Tavrin", false,
       folder / "Tavrin"},
      {"previous_version_without_an_update", plain / "previous-version" / "Tavrin", false,
       plain / "previous-version" / "Tavrin"},
      {"a_name_that_really_ends_so", plain / "Kestrel (deleted)", false,
       plain / "Kestrel (deleted)"},
      {"plain", folder / "Tavrin", false, folder / "Tavrin"},
  };
  for (const Row& row : rows) {
    std::filesystem::remove(folder / "update-journal");
    std::filesystem::remove(folder / "update.lock");
    folder.Write(row.journal ? "update-journal" : "update.lock", "");
    EXPECT_EQ(LauncherExecutable(row.running), row.launcher) << row.name;
    const std::optional<LauncherPaths> paths = LauncherPathsFor(row.running);
    ASSERT_TRUE(paths) << row.name;
    EXPECT_EQ(paths->folder, row.launcher.parent_path()) << row.name;
    EXPECT_EQ(paths->own_name, Utf8FromPath(row.launcher.stem())) << row.name;
  }
}

TEST(LauncherPaths, FilesLieInTheFolder) {
  const LauncherPaths paths{.folder = "/x/y", .own_name = "Tavrin"};
  EXPECT_EQ(paths.File(kSkinFileName), std::filesystem::path("/x/y/VevAzIrorIvi.she"));
  EXPECT_EQ(paths.File(kUpdateFileName), std::filesystem::path("/x/y/Update.ini"));
  EXPECT_EQ(paths.File(kConfigFileName), std::filesystem::path("/x/y/config.ini"));
  EXPECT_EQ(paths.File(kNameFileName), std::filesystem::path("/x/y/name.ini"));
  // Without a state folder the launcher writes where it reads.
  EXPECT_EQ(paths.StateFile(kNameFileName), std::filesystem::path("/x/y/name.ini"));
}

TEST(LauncherPaths, WrittenFilesLieInTheStateFolder) {
  const LauncherPaths paths{
      .folder = "/usr/lib/tavrin", .state_folder = "/h/.local/state/tavrin", .own_name = "Tavrin"};
  EXPECT_EQ(paths.File(kConfigFileName), std::filesystem::path("/usr/lib/tavrin/config.ini"));
  EXPECT_EQ(paths.File(kSkinFileName), std::filesystem::path("/usr/lib/tavrin/VevAzIrorIvi.she"));
  EXPECT_EQ(paths.StateFile(kNameFileName),
            std::filesystem::path("/h/.local/state/tavrin/name.ini"));
  EXPECT_EQ(paths.StateFile(kUpdateFileName),
            std::filesystem::path("/h/.local/state/tavrin/Update.ini"));
}

TEST(LauncherPaths, UserStateFolderFromTheEnvironment) {
  struct Row {
    const char* name;
    const char* xdg_state_home;  // null: unset
    const char* home;
    const char* folder;  // "" : none
  };
  const Row rows[] = {
      {"state home set", "/s", "/h", "/s/tavrin"},
      {"state home unset", nullptr, "/h", "/h/.local/state/tavrin"},
      {"state home empty", "", "/h", "/h/.local/state/tavrin"},
      {"state home relative", "state", "/h",
       "/h/.local/state/tavrin"},  // never the current directory
      {"home relative", nullptr, "h", ""},
      {"nothing set", nullptr, nullptr, ""},
      {"only state home", "/s", nullptr, "/s/tavrin"},
      {"utf-8", "/状态", "/h", "/状态/tavrin"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(UserStateFolder(row.xdg_state_home, row.home), PathFromUtf8(row.folder)) << row.name;
  }
}

// The launcher's two layouts: a stand-in launcher copied into a folder that
// its user can or cannot write, with a private home. Root may write
// anywhere, so as root the stand-in runs without the capabilities that
// override file permissions: a folder of mode 0555 is then as closed to it
// as /usr/lib is to an ordinary account. (Running it as another account
// would need the whole system readable to that account, which a freshly
// unpacked build root need not be.)
class StateFolderLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(TAVRIN_BIN_DIR) / "state_folder_probe",
                               launcher_folder_ / "Tavrin");
  }

  void CloseLauncherFolder() const {
    std::filesystem::permissions(launcher_folder_.path(), std::filesystem::perms(0555));
  }

  // Runs the stand-in with HOME and, when given, XDG_STATE_HOME; its output
  // is the state folder it chose.
  std::string RunLauncher(const char* xdg_state_home) const {
    std::string command;
    if (geteuid() == 0) command = "setpriv --bounding-set=-dac_override,-dac_read_search ";
    command += "env -i HOME='" + home_.path().string() + "'";
    if (xdg_state_home) command += std::string(" XDG_STATE_HOME='") + xdg_state_home + "'";
    command += " '" + (launcher_folder_ / "Tavrin").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<not run>";
    std::string output;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) output += " <failed>";
    return output;
  }

  test::TempFolder launcher_folder_;
  test::TempFolder home_;
};

TEST_F(StateFolderLayout, PortableFolderKeepsEverythingInItself) {
  EXPECT_EQ(RunLauncher((home_ / "state").c_str()), launcher_folder_.path().string());
  EXPECT_EQ(launcher_folder_.Read("name.ini"), "Tavrin\r\n");
  EXPECT_FALSE(std::filesystem::exists(home_ / "state"));
  EXPECT_EQ(home_.Listing(), "");
}

TEST_F(StateFolderLayout, InstalledFolderWritesIntoAPrivateUserFolder) {
  CloseLauncherFolder();
  struct Row {
    const char* name;
    std::optional<std::string> xdg_state_home;
    std::filesystem::path state_folder;
  };
  const Row rows[] = {
      {"state home set", (home_ / "st").string(), home_ / "st" / "tavrin"},
      {"state home unset", std::nullopt, home_ / ".local" / "state" / "tavrin"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RunLauncher(row.xdg_state_home ? row.xdg_state_home->c_str() : nullptr),
              row.state_folder.string())
        << row.name;
    const std::filesystem::file_status status = std::filesystem::status(row.state_folder);
    EXPECT_EQ(status.permissions() & std::filesystem::perms::all, std::filesystem::perms(0700))
        << row.name;
    EXPECT_EQ(ReadBaseName(row.state_folder), "Tavrin") << row.name;
  }
  EXPECT_EQ(launcher_folder_.Listing(), "Tavrin");
  // Open again, so the folder can be removed.
  std::filesystem::permissions(launcher_folder_.path(), std::filesystem::perms(0755));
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

TEST(LauncherPaths, RunningExecutableIsThisTest) {
  const std::optional<LauncherPaths> paths = RunningLauncherPaths();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->own_name, "launcher_core_tests");
  EXPECT_TRUE(std::filesystem::is_directory(paths->folder));
}

// Another install renames its copy over the program's file while the program
// starts (it is held stopped right after loading until the rename is done):
// the system then names the running file "<path> (deleted)". The program
// still works in its own folder, and the folder it was started from, which
// holds a folder named like an update's leftovers, is left alone.
TEST(LauncherPaths, AFileReplacedDuringStartUpKeepsItsFolder) {
  test::TempFolder launcher_folder;
  test::TempFolder current;
  const std::filesystem::path probe = std::filesystem::path(TAVRIN_BIN_DIR) / "state_folder_probe";
  std::filesystem::copy_file(probe, launcher_folder / "Brannet");
  std::filesystem::copy_file(probe, launcher_folder / "Brannet.new");
  std::filesystem::create_directory(current / "previous-version");
  current.Write("previous-version/photo.txt", "a person's photo");
  std::filesystem::create_directory(launcher_folder / "previous-version");
  launcher_folder.Write("previous-version/Tavrin", "left by an update");

  const std::string command = "cd '" + current.path().string() + "' && '" +
                              (std::filesystem::path(TAVRIN_BIN_DIR) / "start_replaced").string() +
                              "' '" + (launcher_folder / "Brannet").string() + "' '" +
                              (launcher_folder / "Brannet.new").string() + "' recover";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);

  EXPECT_EQ(output, launcher_folder.path().string());
  EXPECT_EQ(current.Listing(), "previous-version");
  EXPECT_EQ(current.Read("previous-version/photo.txt"), "a person's photo");
  // The probe worked in its own folder: the lock and name record are there,
  // and the interrupted update's leftovers are gone.
  EXPECT_EQ(launcher_folder.Listing(), "Brannet name.ini update.lock");
  EXPECT_EQ(launcher_folder.Read("name.ini"), "Brannet\r\n");
}

}  // namespace
}  // namespace tavrin
