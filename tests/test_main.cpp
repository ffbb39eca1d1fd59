// Test main: every suite runs on Qt's offscreen platform with the layer's
// application object, so events take the same path as for a user.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Forms.h"
#include "Registry.h"
#include "qt/QtWindowSystem.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  SetWindowSystem(CreateQtWindowSystem());
  Application->Initialize();
  RegisterStandardClasses();
  const int result = RUN_ALL_TESTS();
  DoneApplication();
  return result;
}
