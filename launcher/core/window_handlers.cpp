#include "launcher/core/window_handlers.h"

#include "launcher/core/launcher_texts.h"

namespace tavrin {

void WindowHandlers::DownloadComplete(Pane& pane) {
  PaneDocument* document = pane.TopDocument();
  // The other pane's document gets its menu back. A document of this pane
  // that M_Dom held has been replaced by the one now complete.
  if (m_dom_ != nullptr && m_dom_pane_ != &pane) m_dom_->SetContextMenuSuppressed(false);
  m_dom_pane_ = &pane;
  m_dom_ = document;
  if (m_dom_ != nullptr) m_dom_->SetContextMenuSuppressed(true);
}

void WindowHandlers::DocumentComplete(Pane& pane) {
  PaneDocument* top = pane.TopDocument();
  if (top != nullptr && top->HasHtmlBody()) top->SetBodyAttribute("scroll", "no");
}

void WindowHandlers::StartClicked() {
  shell_.ShowWelcome(launcher_texts::Welcome(paths_.own_name));
  const std::filesystem::path tool = paths_.File(ExecutableName(kToolProgramName));
  if (!shell_.StartProgram(tool)) {
    shell_.ShowError(launcher_texts::CannotStart(tool));
    shell_.Quit(1);
    return;
  }
  shell_.CloseWindow();
}

void WindowHandlers::Closed() { shell_.Quit(0); }

}  // namespace tavrin
