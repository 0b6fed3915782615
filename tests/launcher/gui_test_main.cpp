// The launcher windows' tests need one QApplication for the whole run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
// WebEngine frees some of its own objects with a mismatched size; that is
// not ours to mend, and it would abort every test that closes a page.
extern "C" const char* __asan_default_options() {  // NOLINT: the sanitizer's own name
  return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // WebEngine's sandbox does not start as root; the tests turn it off for
  // themselves when run by hand outside CTest.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
