// One QApplication for every test of the binary, on the offscreen platform
// unless the environment names another (test discovery runs without the
// test's environment).

#include <gtest/gtest.h>

#include <QApplication>

// Qt and fontconfig keep caches for the life of the process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
