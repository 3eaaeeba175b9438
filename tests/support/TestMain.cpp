#include "TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef IVR_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv) {
  // Test discovery runs the binary at build time without the test's
  // environment; without a platform default Qt would look for a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  testenv::setUp();
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
