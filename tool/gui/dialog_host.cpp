/*
 * Reports save failures through the host. Each call of WriteSnapshotFile either succeeds quietly
 * or ends in one ShowError that names the path.
 */
#include "tool/gui/dialog_host.h"

#include "tool/files/whole_file.h"
#include "tool/files/window_texts.h"

namespace tavrin {

QString WriteFailureReason(const WriteFailure& failure) {
  const std::string_view words = texts::WriteFailureWords(failure.Reason());
  return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

bool WriteSnapshotFile(DialogHost& host, const std::string& path, ByteView snapshot) {
  // This is checked before WriteWholeFile, so a failed capture never creates or empties the file.
  if (snapshot.empty()) {
    host.ShowError(QString::fromStdString(texts::FailedCaptureText(path)));
    return false;
  }
  WriteFailure failure;
  if (WriteWholeFile(PathFromUtf8(path), snapshot, &failure)) return true;
  host.ShowError(QString::fromStdString(texts::FailedSaveText(path, failure)));
  return false;
}

}  // namespace tavrin
