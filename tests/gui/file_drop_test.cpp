// Files dropped on the canvas and on the picture box of the real window.

#include "tool/gui/file_drop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "tests/gui/qt_printers.h"
#include "tests/support/temp_folder.h"
#include "tool/assets/assets.h"
#include "tool/gui/main_window.h"
#include "tool/gui/scripted_dialog_host.h"

namespace tavrin {
namespace {

using test::TempFolder;
using test::WriteFile;

// Drags `data` over `target` and drops it there, as a file manager would.
// Gives whether the control took the drag and whether it took the drop.
std::pair<bool, bool> DragAndDrop(QWidget* target, const QMimeData& data) {
  // The point (50, 50) lies inside both 100 × 100 targets, the canvas and the picture box.
  const QPoint middle(50, 50);
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Qt events start out accepted, so ignoring each one first makes isAccepted report only what the
  // target's own handler decided.
  enter.ignore();
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  // The drop is sent even when the enter was refused, so a refusing control must also turn down a
  // drop that arrives without an accepted enter.
  QApplication::sendEvent(target, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

// Members start in declaration order: folder_ exists before the two paths are built from it, and
// host_ exists before window_, which is handed it.
class FileDropTest : public ::testing::Test {
 protected:
  FileDropTest() {
    // Both files hold the sample bytes; the subfolder serves the folder case of the refusal test.
    WriteFile(picture_, SampleBox());
    WriteFile(other_, SampleBox());
    std::filesystem::create_directory(folder_ / "folder");
  }
  const Bytes& CanvasPic() { return window_.canvas().canvas().pic(); }
  const Bytes& BoxPic() { return window_.box().picture(); }

  TempFolder folder_;
  const std::string picture_ = folder_ / "dropped.bmp";
  const std::string other_ = folder_ / "other.bmp";
  ScriptedDialogHost host_;
  MainWindow window_{host_};
};

TEST_F(FileDropTest, OneLocalFileBecomesThePicture) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture_))});

  EXPECT_EQ(DragAndDrop(&window_.canvas(), data), std::make_pair(true, true));
  // The canvas keeps the dropped file's bytes exactly as read.
  EXPECT_EQ(CanvasPic(), Bytes(SampleBox().begin(), SampleBox().end()));
  EXPECT_EQ(DragAndDrop(&window_.box(), data), std::make_pair(true, true));
  EXPECT_EQ(BoxPic(), Bytes(SampleBox().begin(), SampleBox().end()));
  // A drop is no dialog: nothing is asked and no dialog remembers the file.
  EXPECT_TRUE(host_.events().empty());
  for (int number : {1, 4}) EXPECT_TRUE(window_.Dialog(number).file_name.empty());
}

TEST_F(FileDropTest, AnythingButOneLocalFileIsRefused) {
  // QMimeData is a QObject and can be neither copied nor moved, so each case owns its data through
  // a unique_ptr.
  const auto urls = [](std::initializer_list<QUrl> list) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(QList<QUrl>(list));
    return data;
  };
  const auto local = [](const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
  };
  // The plain-text case needs setText rather than setUrls, so it is built before the table and
  // moved in.
  auto text = std::make_unique<QMimeData>();
  text->setText(QString::fromStdString(picture_));
  const struct {
    const char* what;
    std::unique_ptr<QMimeData> data;
  } cases[] = {
      {"two files", urls({local(picture_), local(other_)})},
      {"a web address", urls({QUrl(QStringLiteral("https://example.com/a.jpg"))})},
      {"a folder", urls({local(folder_ / "folder")})},
      {"no address at all", urls({})},
      {"a path as plain text", std::move(text)},
  };
  const Bytes canvas_before = CanvasPic();
  const Bytes box_before = BoxPic();
  for (const auto& c : cases) {
    // Every case must be refused at the enter and again at the drop, on both targets.
    EXPECT_EQ(DragAndDrop(&window_.canvas(), *c.data), std::make_pair(false, false)) << c.what;
    EXPECT_EQ(DragAndDrop(&window_.box(), *c.data), std::make_pair(false, false)) << c.what;
  }
  // Neither picture may change after all the refused drops.
  EXPECT_EQ(CanvasPic(), canvas_before);
  EXPECT_EQ(BoxPic(), box_before);
}

}  // namespace
}  // namespace tavrin
