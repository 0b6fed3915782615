#pragma once
// Shared by the launcher windows' tests: a host that records what the
// windows ask of the desktop, and event-driven waits with deadlines.

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/gui/launcher_host.h"

namespace tavrin::test {

// Records each request as "welcome: <text>", "start: <path>",
// "error: <text>" or "quit: <status>", in order.
class RecordingHost final : public LauncherHost {
 public:
  void ShowWelcome(const QString& text) override { Note("welcome: " + text); }
  bool StartProgram(const QString& path) override {
    Note("start: " + path);
    return program_starts;
  }
  void ShowError(const QString& text) override { Note("error: " + text); }
  void Quit(int status) override {
    Note("quit: " + QString::number(status));
    quit_status = status;
  }

  void Note(const QString& event) { events.push_back(event.toStdString()); }
  void Reset() {
    events.clear();
    quit_status.reset();
  }

  bool program_starts = true;
  std::optional<int> quit_status;
  std::vector<std::string> events;
};

// Generous deadlines: the sanitizer build starts WebEngine slowly.
inline constexpr int kLoadDeadlineMs = 60000;

// Waits, serving events, until `done` holds or the deadline passes.
template <class Predicate>
bool WaitFor(Predicate done, int deadline_ms = kLoadDeadlineMs) {
  return QTest::qWaitFor(done, deadline_ms);
}

// Loads `url` into `view` and waits for the load to finish.
inline bool LoadAndWait(QWebEngineView& view, const QUrl& url) {
  bool finished = false;
  const auto connection = QObject::connect(&view, &QWebEngineView::loadFinished,
                                           [&finished](bool) { finished = true; });
  view.load(url);
  const bool ok = WaitFor([&] { return finished; });
  QObject::disconnect(connection);
  return ok;
}

// Runs a script in the view's page and gives back its result.
inline QVariant Evaluate(QWebEngineView& view, const QString& script) {
  // Shared, because the answer may come after a missed deadline.
  auto result = std::make_shared<std::optional<QVariant>>();
  view.page()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
  WaitFor([&] { return result->has_value(); });
  return result->value_or(QVariant());
}

}  // namespace tavrin::test
