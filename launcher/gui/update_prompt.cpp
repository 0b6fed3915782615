#include "launcher/gui/update_prompt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/qt/window_icon.h"
#include "launcher/core/name_record.h"
#include "launcher/core/update_files.h"
#include "launcher/core/update_prompt_decisions.h"
#include "launcher/gui/download_progress_bar.h"
#include "launcher/gui/texts.h"
#include "launcher/gui/window_placement.h"

namespace tavrin {

namespace {

QFont MessageFont() {
  // 宋体 10.5 pt bold; where 宋体 is missing, a CJK face of the same role.
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPointSizeF(10.5);
  font.setBold(true);
  return font;
}

}  // namespace

UpdatePrompt::UpdatePrompt(LauncherHost& host, LauncherPaths paths, ServerConfig servers,
                           DownloadOptions options, QWidget* parent)
    // A tool window: a fixed frame with a title and a close box only, and no
    // taskbar button.
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      host_(host),
      paths_(std::move(paths)),
      servers_(std::move(servers)),
      options_(options),
      job_(*this, [this] { progress_->Cancel(); }) {
  setObjectName(QStringLiteral("Form2"));
  setFixedSize(kClientSize);
  setWindowIcon(WindowIconSet());

  message_ = new QLabel(texts::NewVersionMessage(), this);
  message_->setObjectName(QStringLiteral("Label1"));
  message_->setGeometry(16, 24, 225, 17);
  message_->setFont(MessageFont());
  // Its own sheet, so that no skin recolours the warning.
  message_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

  progress_ = new DownloadProgressBar(this);
  progress_->setObjectName(QStringLiteral("DownloadProgress"));
  progress_->setGeometry(16, 48, 203, 16);
  progress_->hide();

  ok_ = new QPushButton(texts::OkCaption(), this);
  ok_->setObjectName(QStringLiteral("Command1"));
  ok_->setGeometry(64, 72, 97, 41);
  ok_->setAutoDefault(true);
  connect(ok_, &QPushButton::clicked, this, &UpdatePrompt::OnOkClicked);

  // Holds the base name; it lies below the client area and is never shown.
  base_name_ = new QLineEdit(texts::BaseNamePlaceholder(), this);
  base_name_->setObjectName(QStringLiteral("Text3"));
  base_name_->setGeometry(176, 160, 57, 41);
  base_name_->hide();

  setTabOrder(ok_, base_name_);
  ok_->setFocus();
}

UpdatePrompt::~UpdatePrompt() { job_.Stop(); }

bool UpdatePrompt::Load() {
  setWindowTitle(QString::fromStdString(paths_.own_name));
  const PromptStart start = StartPrompt(paths_);
  if (!start.base_name) {
    host_.ShowError(QString::fromStdString(start.error));
    return false;
  }
  base_name_->setText(QString::fromStdString(*start.base_name));
  system_managed_ = start.system_managed;
  if (system_managed_) ShowNotice(texts::SystemManagedUpdate());
  return true;
}

void UpdatePrompt::ShowNotice(const QString& text) {
  // Longer than the one-line warning: it wraps above the button.
  message_->setWordWrap(true);
  message_->setGeometry(16, 8, 203, 60);
  message_->setText(text);
}

void UpdatePrompt::ShowCentred() {
  CentreOnScreen(*this);
  show();
  ok_->setFocus();
}

std::filesystem::path UpdatePrompt::NewestVersionTarget() const {
  return PromptDownloadTarget(paths_, base_name_->text().toStdString());
}

void UpdatePrompt::OnOkClicked() {
  PromptState state{.busy = downloading() || job_.closed(),
                    .system_managed = system_managed_,
                    .under_way = under_way_};
  if (!lock_) lock_ = std::make_unique<UpdateLock>(paths_.WritableFolder());
  const OkAction action = ChooseOkAction(state, *lock_);
  under_way_ = state.under_way;
  switch (action) {
    case OkAction::kNothing:
      return;
    case OkAction::kKeepCurrentVersion:
      emit keepCurrentVersion();
      job_.Close();
      hide();
      return;
    case OkAction::kClose:
      close();
      return;
    case OkAction::kUpdateUnderWay:
      ShowNotice(texts::UpdateUnderWay());
      return;
    case OkAction::kDownload:
      break;
  }
  ok_->setEnabled(false);
  progress_->Restart();  // busy until the size is known
  progress_->show();

  job_.Start([this, base = base_name_->text().toStdString(), report = progress_->Reporter()] {
    const DownloadResult result = DownloadNewestVersion(paths_, servers_, base, options_, report);
    job_.Deliver([this, ok = result.ok()] { OnDownloadEnded(ok); });
  });
}

void UpdatePrompt::OnDownloadEnded(bool ok) {
  job_.Join();
  if (job_.closed()) return;
  emit downloadEnded(ok);
  // Brannet takes the lock for its check and install.
  if (lock_) lock_->Unlock();
  const QString sibling = QStringFromPath(UpdaterProgram(paths_));
  if (!host_.StartProgram(sibling)) {
    host_.ShowError(texts::CannotStart(sibling));
    host_.Quit(1);
    return;
  }
  close();
}

void UpdatePrompt::closeEvent(QCloseEvent* event) {
  event->accept();
  if (job_.closed()) return;
  // A running download stops at its next progress report; the thread is
  // collected when the prompt goes.
  job_.Close();
  host_.Quit(0);
}

}  // namespace tavrin
