#pragma once
// What the window's handlers ask of the person in front of it: the notice
// box, the four file dialogs and the box that reports a failed save. The
// window runs them through this interface, so a test can answer them
// (scripted_dialog_host.h) where a person answers the real ones
// (qt_dialog_host.h).

#include <QString>
#include <string>

#include "tool/files/common_dlg.h"
#include "tool/files/whole_file.h"
#include "tool/files/window_texts.h"
#include "tool/picture/picture.h"

namespace tavrin {

// The notice that 按钮1 shows before its dialog.
inline const QString kNoticeText =
    QString::fromUtf8(texts::kNotice.data(), static_cast<qsizetype>(texts::kNotice.size()));
inline const QString kNoticeCaption = QString::fromUtf8(
    texts::kNoticeCaption.data(), static_cast<qsizetype>(texts::kNoticeCaption.size()));

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  // A modal box with `text`, no icon and one OK button.
  virtual void ShowNotice(const QString& text) = 0;
  // Runs the chooser that `dialog` describes. On OK its file_name becomes
  // the full path of the chosen file and the result is true; on cancel, or
  // when the chooser fails, the result is false and file_name stays.
  virtual bool RunFileDialog(CommonDlg& dialog) = 0;
  // A modal box that reports a failure the person must know about.
  virtual void ShowError(const QString& text) = 0;
};

// Why a write failed, in words for the person: Chinese, from the system's
// error number (the English detail is for dremlin-cli's stderr).
QString WriteFailureReason(const WriteFailure& failure);

// The last step of both save buttons: writes the snapshot to `path` and
// reports a failure through `host`, naming the file and the reason. An
// empty snapshot (the capture failed) writes nothing. True when the file
// now holds the snapshot.
bool WriteSnapshotFile(DialogHost& host, const std::string& path, ByteView snapshot);

}  // namespace tavrin
