#pragma once
// The launcher window's decisions, the same in every shell: which pane's
// document M_Dom holds and whose context menu is suppressed, the scroll
// setting of every loaded page, the start button and the close box. A shell
// hands its panes over as Pane and PaneDocument and does what WindowShell
// asks; it decides nothing itself.

#include <filesystem>
#include <string_view>

#include "launcher/core/launcher_paths.h"

namespace tavrin {

// A document shown in a pane. One stays valid at least until its pane's next
// DownloadComplete.
class PaneDocument {
 public:
  virtual ~PaneDocument() = default;
  // Whether it is an HTML document with a body; a document without one
  // (an image, a frameset, a plain file) is left as it is.
  virtual bool HasHtmlBody() const = 0;
  // Sets an attribute of the body.
  virtual void SetBodyAttribute(std::string_view name, std::string_view value) = 0;
  virtual void SetContextMenuSuppressed(bool suppressed) = 0;
};

class Pane {
 public:
  virtual ~Pane() = default;
  // The pane's top-level document; nullptr while it has none.
  virtual PaneDocument* TopDocument() = 0;
};

// What the window's handlers ask of the shell.
class WindowShell {
 public:
  virtual ~WindowShell() = default;
  // The modal welcome box: information icon, OK only, titled
  // launcher_texts::kMessageTitle; returns once it is closed.
  virtual void ShowWelcome(std::string_view text) = 0;
  // Starts `program` with no arguments, without waiting. False when it
  // could not be started.
  virtual bool StartProgram(const std::filesystem::path& program) = 0;
  // A modal box that reports a failure that ends the launcher.
  virtual void ShowError(std::string_view text) = 0;
  // Closes the window as its close box does (which then calls Closed).
  virtual void CloseWindow() = 0;
  // Ends the launcher with `status`.
  virtual void Quit(int status) = 0;
};

class WindowHandlers {
 public:
  WindowHandlers(WindowShell& shell, LauncherPaths paths)
      : shell_(shell), paths_(std::move(paths)) {}

  // A pane's download completed (also one that failed: the pane then shows
  // an error page). M_Dom follows it: its document, and no other, has its
  // context menu suppressed.
  void DownloadComplete(Pane& pane);
  // A document in the pane completed, the top-level one or a frame's: the
  // top-level document's body gets "scroll" = "no", so frames inside keep
  // their scroll bars.
  void DocumentComplete(Pane& pane);
  // The start button: the welcome box, then the tool starts (not awaited)
  // and the launcher ends; a tool that cannot start is reported and the
  // launcher ends with a failure.
  void StartClicked();
  // The window was closed: the launcher ends.
  void Closed();

  // The pane whose document M_Dom holds; nullptr before any download completed.
  Pane* M_Dom() const { return m_dom_pane_; }

 private:
  WindowShell& shell_;
  LauncherPaths paths_;
  Pane* m_dom_pane_ = nullptr;
  PaneDocument* m_dom_ = nullptr;
};

}  // namespace tavrin
