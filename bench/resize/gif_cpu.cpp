// gif-play-cpu PICTURE [SECONDS]: how long the picture box takes to show
// PICTURE (reading the file included, as 按钮8 does), and for an animated
// GIF the processor time per second of playing it for SECONDS (default 10)
// on the real timer. The goals: no pause a person notices (well under 100 ms)
// and below 5% of one core.

#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tool/files/whole_file.h"
#include "tool/gui/pic_box.h"

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the box's paints, one per image shown.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: gif-play-cpu PICTURE [SECONDS]\n", stderr);
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  QApplication app(argc, argv);
  tavrin::PicBox box;
  PaintCounter counter;
  box.installEventFilter(&counter);
  box.show();

  const double set_start = Seconds(CLOCK_MONOTONIC);
  tavrin::Bytes bytes = tavrin::ReadWholeFile(tavrin::PathFromUtf8(argv[1]));
  if (bytes.empty()) {
    std::fprintf(stderr, "gif-play-cpu: cannot read %s\n", argv[1]);
    return 2;
  }
  box.SetPicture(std::move(bytes));
  box.FinishLoading();  // a large picture is decoded on a worker; count it whole
  const double shown_at = Seconds(CLOCK_MONOTONIC);  // the animation's clock starts here
  std::printf("%s: read and drawn for the box in %.1f ms\n", argv[1],
              (Seconds(CLOCK_MONOTONIC) - set_start) * 1e3);
  if (!box.Animated()) return 0;
  QApplication::processEvents();

  const double cpu_start = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double wall_start = Seconds(CLOCK_MONOTONIC);
  const int paints_start = counter.paints;
  // The window's thread answers input only between its events: a timer
  // ticking every 10 ms shows the longest it was kept from them.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  double last_tick = Seconds(CLOCK_MONOTONIC), longest_gap = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double now = Seconds(CLOCK_MONOTONIC);
    longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
  });
  tick.start(10);
  QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QApplication::quit);
  QApplication::exec();
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
  const double wall = Seconds(CLOCK_MONOTONIC) - wall_start;
  const int paints = counter.paints - paints_start;
  const std::size_t reached = box.AnimationImage();
  const double playing = Seconds(CLOCK_MONOTONIC) - shown_at;

  std::printf(
      "played %.1f s: %d images shown (%.1f a second), %.1f ms of processor time a second "
      "= %.2f%% of one core (goal below 5%%)\n",
      wall, paints, paints / wall, cpu / wall * 1e3, cpu / wall * 100);
  std::printf(
      "the window's thread was kept from its events at most %.1f ms (a 10 ms tick; goal "
      "below 100 ms)\n",
      longest_gap * 1e3);
  std::printf("the animation reached image %zu after %.3f s of playing\n", reached, playing);
  return 0;
}
