// The launcher window's decisions over fake panes and documents, as every
// shell's window makes them.

#include "launcher/core/window_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/core/launcher_texts.h"

namespace tavrin {
namespace {

// A document that notes what was done to it.
class FakeDocument final : public PaneDocument {
 public:
  explicit FakeDocument(bool html_body = true) : html_body_(html_body) {}
  bool HasHtmlBody() const override { return html_body_; }
  void SetBodyAttribute(std::string_view name, std::string_view value) override {
    body.push_back(std::string(name) + "=" + std::string(value));
  }
  void SetContextMenuSuppressed(bool suppressed) override { menu_suppressed = suppressed; }

  std::vector<std::string> body;
  bool menu_suppressed = false;

 private:
  bool html_body_;
};

class FakePane final : public Pane {
 public:
  PaneDocument* TopDocument() override { return document; }
  PaneDocument* document = nullptr;
};

class RecordingShell final : public WindowShell {
 public:
  void ShowWelcome(std::string_view text) override {
    events.push_back("welcome: " + std::string(text));
  }
  bool StartProgram(const std::filesystem::path& program) override {
    events.push_back("start: " + program.string());
    return program_starts;
  }
  void ShowError(std::string_view text) override {
    events.push_back("error: " + std::string(text));
  }
  void CloseWindow() override { events.push_back("close"); }
  void Quit(int status) override { events.push_back("quit: " + std::to_string(status)); }

  bool program_starts = true;
  std::vector<std::string> events;
};

LauncherPaths Paths(const char* own_name = "Tavrin") {
  return {.folder = "/l", .own_name = own_name};
}

// Two panes, each loading documents in turn: M_Dom follows the download
// that completed last, its document has no menu, and the document the other
// pane shows has its menu.
TEST(WindowHandlers, M_DomFollowsTheLastCompletedDownload) {
  RecordingShell shell;
  WindowHandlers handlers(shell, Paths());
  FakePane banner;
  FakePane page;
  FakeDocument banner_first;
  FakeDocument banner_second;
  FakeDocument page_first;
  EXPECT_EQ(handlers.M_Dom(), nullptr);

  struct Step {
    const char* name;
    FakePane* pane;
    FakeDocument* document;  // what the pane shows from now on
  };
  const Step steps[] = {
      {"banner loads", &banner, &banner_first},
      {"page loads", &page, &page_first},
      {"banner loads another page", &banner, &banner_second},
      {"banner completes again", &banner, &banner_second},
      {"page again", &page, &page_first},
      {"banner again", &banner, &banner_second},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.pane->document = step.document;
    handlers.DownloadComplete(*step.pane);
    EXPECT_EQ(handlers.M_Dom(), step.pane);
    EXPECT_TRUE(step.document->menu_suppressed);
    const FakePane& other = step.pane == &banner ? page : banner;
    if (other.document != nullptr) {
      EXPECT_FALSE(static_cast<const FakeDocument*>(other.document)->menu_suppressed);
    }
  }
  EXPECT_TRUE(shell.events.empty());
}

TEST(WindowHandlers, APaneWithoutADocumentIsHarmless) {
  RecordingShell shell;
  WindowHandlers handlers(shell, Paths());
  FakePane banner;
  FakePane empty;
  FakeDocument document;
  banner.document = &document;
  handlers.DownloadComplete(banner);
  // A download that gives no document (an engine that shows none) still
  // moves M_Dom, and the other pane's menu comes back.
  handlers.DownloadComplete(empty);
  handlers.DocumentComplete(empty);
  EXPECT_EQ(handlers.M_Dom(), &empty);
  EXPECT_FALSE(document.menu_suppressed);
  EXPECT_TRUE(document.body.empty());
}

// Every DocumentComplete, the top-level one's and each frame's, sets the
// scroll setting on the top-level document's body, and only where there is
// one.
TEST(WindowHandlers, EveryDocumentCompleteTurnsScrollingOffOnTheTopLevelBody) {
  struct Row {
    const char* name;
    bool html_body;
    int completions;  // the page's own and its frames'
    std::vector<std::string> body;
  };
  const Row rows[] = {
      {"page", true, 1, {"scroll=no"}},
      {"page with two frames", true, 3, {"scroll=no", "scroll=no", "scroll=no"}},
      {"image or frameset: no body", false, 2, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingShell shell;
    WindowHandlers handlers(shell, Paths());
    FakePane pane;
    FakeDocument top(row.html_body);
    pane.document = &top;
    for (int i = 0; i < row.completions; ++i) handlers.DocumentComplete(pane);
    EXPECT_EQ(top.body, row.body);
    EXPECT_FALSE(top.menu_suppressed) << "only DownloadComplete moves M_Dom";
  }
}

TEST(WindowHandlers, StartGreetsStartsTheToolAndEnds) {
  struct Row {
    const char* own_name;
    bool tool_starts;
    std::vector<std::string> events;
  };
  const std::string tool =
      (std::filesystem::path("/l") / ExecutableName(kToolProgramName)).string();
  const Row rows[] = {
      {"Tavrin", true, {"welcome: 欢迎使用Tavrin", "start: " + tool, "close"}},
      {"启动器", true, {"welcome: 欢迎使用启动器", "start: " + tool, "close"}},
      {"Tavrin",
       false,
       {"welcome: 欢迎使用Tavrin", "start: " + tool, "error: 无法启动程序：\n" + tool, "quit: 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.own_name) + (row.tool_starts ? "" : ", tool missing"));
    RecordingShell shell;
    shell.program_starts = row.tool_starts;
    WindowHandlers handlers(shell, Paths(row.own_name));
    handlers.StartClicked();
    EXPECT_EQ(shell.events, row.events);
  }
}

TEST(WindowHandlers, ClosingEndsTheLauncher) {
  RecordingShell shell;
  WindowHandlers handlers(shell, Paths());
  handlers.Closed();
  EXPECT_EQ(shell.events, std::vector<std::string>{"quit: 0"});
  EXPECT_EQ(launcher_texts::kMessageTitle, "提示");
}

}  // namespace
}  // namespace tavrin
