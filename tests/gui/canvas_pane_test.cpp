// 按钮1 and 按钮2 of the real window, with the dialogs answered by a script.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <cerrno>

#include <QPushButton>
#include <QTest>
#include <csignal>
#include <filesystem>

#include "tests/gui/qt_printers.h"
#include "tests/support/temp_folder.h"
#include "tool/assets/assets.h"
#include "tool/files/snapshot.h"
#include "tool/gui/main_window.h"
#include "tool/gui/scripted_dialog_host.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;
using Kind = ScriptedDialogHost::Event::Kind;

// window_ is built from host_, which is declared before it so that it exists first; dialogs and
// notices go through host_ and are recorded there as events.
class CanvasPaneTest : public ::testing::Test {
 protected:
  // Finds the button by its object name, given in UTF-8, and clicks it with the left mouse button.
  void Click(const char* name) {
    QTest::mouseClick(window_.findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
  }
  CartoonBox& Model() { return window_.canvas().canvas(); }
  // The canvas as composed pixels of three bytes each, rows top first.
  std::vector<std::uint8_t> Image() { return window_.canvas().CanvasImage(); }

  TempFolder folder_;
  ScriptedDialogHost host_;
  MainWindow window_{host_};
};

TEST_F(CanvasPaneTest, EveryChangeClickShowsTheNoticeFirst) {
  const std::string picture = folder_ / "a.bmp";
  WriteFile(picture, SampleBox());
  // Three queued answers: cancel, the picture, cancel. Each click takes the next one.
  host_.Answer(std::nullopt);
  host_.Answer(picture);
  host_.Answer(std::nullopt);
  for (int click = 0; click < 3; ++click) Click("按钮1");
  // Whatever the answer, each of the three clicks shows the notice before the open dialog.
  EXPECT_EQ(host_.Kinds(),
            (std::vector<Kind>{Kind::kNotice, Kind::kFileDialog, Kind::kNotice, Kind::kFileDialog,
                               Kind::kNotice, Kind::kFileDialog}));
  EXPECT_EQ(host_.events()[0].text,
            QString::fromUtf8("请用100×100的图片打开！\r\n没有的请在工具的右边进行更改！"));
}

TEST_F(CanvasPaneTest, CancellingTheOpenDialogChangesNothing) {
  const Bytes pic_before = Model().pic();
  const auto image_before = Image();
  host_.Answer(std::nullopt);
  Click("按钮1");
  EXPECT_TRUE(window_.Dialog(1).file_name.empty());
  EXPECT_EQ(Model().pic(), pic_before);
  EXPECT_EQ(Image(), image_before);
  // Still only the start object.
  EXPECT_EQ(Model().ObjectCount(), 1u);
}

TEST_F(CanvasPaneTest, AConfirmedDialogProposesItsPathNextTimeAndOnlyItself) {
  const std::string picture = folder_ / "a.bmp";
  WriteFile(picture, SampleBox());
  host_.Answer(picture);
  Click("按钮1");
  // events()[1] is the first open dialog, which proposes nothing yet.
  EXPECT_TRUE(host_.events()[1].dialog.file_name.empty());
  EXPECT_EQ(window_.Dialog(1).file_name, picture);

  host_.Clear();
  Click("按钮1");  // cancelled: no answer left
  Click("按钮2");
  // 按钮2 opens its save dialog without a notice first.
  ASSERT_EQ(host_.Kinds(),
            (std::vector<Kind>{Kind::kNotice, Kind::kFileDialog, Kind::kFileDialog}));
  EXPECT_EQ(host_.events()[1].dialog.file_name, picture);
  EXPECT_EQ(host_.events()[1].dialog.kind, DialogKind::kOpen);
  // The save dialog keeps its own path, which is still empty.
  EXPECT_TRUE(host_.events()[2].dialog.file_name.empty());
  EXPECT_EQ(host_.events()[2].dialog.kind, DialogKind::kSave);
  // A cancelled open leaves the remembered path as it was.
  EXPECT_EQ(window_.Dialog(1).file_name, picture);
  for (int other : {2, 3, 4}) EXPECT_TRUE(window_.Dialog(other).file_name.empty()) << other;
}

TEST_F(CanvasPaneTest, ALoadedPictureBecomesPicAndShowsWithTheNextBadge) {
  const std::string picture = folder_ / "box.bmp";
  WriteFile(picture, SampleBox());
  const auto image_before = Image();
  host_.Answer(picture);
  Click("按钮1");
  const Bytes expected(SampleBox().begin(), SampleBox().end());
  EXPECT_EQ(Model().pic(), expected);
  // The start object still covers the new background.
  EXPECT_EQ(Image(), image_before);

  Click("按钮3");
  // Rebuilds the expected canvas by hand: the same picture, the seeded objects, then the phone
  // badge; the click must give the same pixels.
  CartoonBox model(100, 100, {1, 2, 3});
  model.SetPic(SampleBox());
  SeedCanvas(model);
  ApplyBadge(model, PhoneOverlay());
  EXPECT_EQ(Image(), model.ComposeCanvas(model.Bounds()));
}

TEST_F(CanvasPaneTest, APngIsStoredAsPicButGivesTheBackgroundNoPicture) {
  const std::string png = folder_ / "mark.png";
  WriteFile(png, SvipOverlay());
  host_.Answer(png);
  Click("按钮1");
  EXPECT_EQ(Model().pic(), Bytes(SvipOverlay().begin(), SvipOverlay().end()));
  // A PNG stored as pic raises no error.
  EXPECT_EQ(host_.Kinds(), (std::vector<Kind>{Kind::kNotice, Kind::kFileDialog}));

  // Without the start object the background raster shows: plain button face.
  CartoonBox bare(100, 100, {10, 20, 30});
  bare.SetPic(Model().pic());
  bare.SetPicDrawMode(1);
  const auto pixels = bare.ComposeCanvas(bare.Bounds());
  // The colour given as {10, 20, 30} appears in the buffer in reverse order, 30, 20, 10, in every
  // pixel.
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    ASSERT_EQ(pixels[i], 30);
    ASSERT_EQ(pixels[i + 1], 20);
    ASSERT_EQ(pixels[i + 2], 10);
  }
}

TEST_F(CanvasPaneTest, UnreadableFilesGiveAnEmptyPicQuietly) {
  const std::string empty = folder_ / "empty.jpg";
  WriteFile(empty, Bytes{});
  const std::string tiny = folder_ / "tiny.jpg";
  WriteFile(tiny, Bytes{'B', 'M', 0, 0, 0});
  // Empty, missing and too short: each is loaded in turn, and the last one's five bytes remain as
  // pic.
  for (const std::string& path : {empty, (folder_ / "gone.jpg").string(), tiny}) {
    host_.Answer(path);
    Click("按钮1");
  }
  EXPECT_EQ(Model().pic(), (Bytes{'B', 'M', 0, 0, 0}));
  // None of them raises an error box.
  for (const auto& event : host_.events()) EXPECT_NE(event.kind, Kind::kError);
}

TEST_F(CanvasPaneTest, SaveWritesTheCanvasAsShown) {
  Click("按钮4");
  const std::string target = folder_ / "avatar";
  host_.Answer(target);
  Click("按钮2");
  // The name without an extension is remembered and written with .jpg added.
  EXPECT_EQ(window_.Dialog(2).file_name, target + ".jpg");
  const Bytes file = ReadFile(target + ".jpg");
  // A 100 x 100 bitmap of 30054 bytes, despite the .jpg name.
  ASSERT_EQ(file.size(), 30054u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  const auto shown = Image();
  for (int y = 0; y < 100; ++y) {
    const auto row = static_cast<std::size_t>(y) * 300;
    // Canvas row y is stored at file row 99 - y: row 0 at byte 54 + 99 * 300 = 29754.
    const auto stored = 54 + static_cast<std::size_t>(99 - y) * 300;
    ASSERT_TRUE(std::equal(shown.begin() + static_cast<std::ptrdiff_t>(row),
                           shown.begin() + static_cast<std::ptrdiff_t>(row + 300),
                           file.begin() + static_cast<std::ptrdiff_t>(stored)))
        << "row " << y;
  }
  EXPECT_EQ(file, SnapshotControl({shown, 100, 100}, 100, 100, Resampling::kAverage));
  // A save shows no notice, and on success no error.
  EXPECT_EQ(host_.Kinds(), std::vector<Kind>{Kind::kFileDialog});
}

TEST_F(CanvasPaneTest, SaveReplacesALongerFileCompletely) {
  const std::string target = folder_ / "old.jpg";
  WriteFile(target, Bytes(100000, 7));
  host_.Answer(target);
  Click("按钮2");
  // 100000 old bytes give way to exactly the 30054 of a snapshot.
  EXPECT_EQ(ReadFile(target).size(), 30054u);
}

TEST_F(CanvasPaneTest, CancellingTheSaveDialogWritesNothing) {
  host_.Answer(std::nullopt);
  Click("按钮2");
  // Nothing is written, and the dialog keeps no name.
  EXPECT_TRUE(fs::is_empty(folder_.path()));
  EXPECT_TRUE(window_.Dialog(2).file_name.empty());
}

TEST_F(CanvasPaneTest, AFolderThatCannotTakeTheFileIsReported) {
  const std::string target = folder_ / "missing/avatar.jpg";
  host_.Answer(target);
  Click("按钮2");
  ASSERT_EQ(host_.Kinds(), (std::vector<Kind>{Kind::kFileDialog, Kind::kError}));
  EXPECT_EQ(host_.events()[1].text,
            QString::fromUtf8("没有保存“%1”：文件夹不存在。").arg(QString::fromStdString(target)));
  // The missing subfolder was not created.
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// The person reads the reason in Chinese; the system's English message is
// for dremlin-cli's stderr only.
TEST(WriteFailureReasonTest, EveryReasonIsChinese) {
  const struct {
    int error_number;
    const char* reason;
  } cases[] = {
      {EACCES, "没有写入权限。"},
      {EPERM, "没有写入权限。"},
      {EROFS, "磁盘是只读的。"},
      {ENOSPC, "磁盘空间不足。"},
      {EFBIG, "文件太大。"},
      {ENOENT, "文件夹不存在。"},
      {EISDIR, "这是一个文件夹，不是文件。"},
      {ENXIO, "没有程序在读取这个管道。"},
      {0, "没有文件名。"},
      {EXDEV, "无法写入文件。"},
  };
  // EXDEV has no words of its own and falls back to the general ones; zero means no file name.
  for (const auto& c : cases) {
    EXPECT_EQ(WriteFailureReason({"cannot write the file", c.error_number}),
              QString::fromUtf8(c.reason))
        << c.error_number;
  }
}

// A write that fails part-way (the process may not grow a file past 16
// bytes; this holds for root too) keeps the old file and says so.
TEST_F(CanvasPaneTest, AFailedWriteKeepsTheExistingFileAndIsReported) {
  const std::string target = folder_ / "kept.jpg";
  WriteFile(target, Bytes{'o', 'l', 'd'});
  host_.Answer(target);

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ turns passing the 16-byte limit into a failed write instead of the end of the
  // process.
  auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Click("按钮2");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
  ASSERT_EQ(host_.Kinds(), (std::vector<Kind>{Kind::kFileDialog, Kind::kError}));
  EXPECT_EQ(host_.events()[1].text,
            QString::fromUtf8("没有保存“%1”：文件太大。").arg(QString::fromStdString(target)));
  // One entry: the old file, and no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

TEST(WriteSnapshotFileTest, AFailedCaptureWritesNothingAndIsReported) {
  TempFolder folder;
  ScriptedDialogHost host;
  // An empty capture gives no bytes to write, so the only result is an error box naming the path.
  EXPECT_FALSE(WriteSnapshotFile(host, folder / "a.jpg", {}));
  ASSERT_EQ(host.Kinds(), std::vector<Kind>{Kind::kError});
  EXPECT_TRUE(host.events()[0].text.contains(QString::fromStdString(folder / "a.jpg")));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace tavrin
