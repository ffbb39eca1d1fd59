// The core suite: every test runs on the test window system, with no display
// and no Qt, its clock advanced by the tests themselves.
#include <gtest/gtest.h>

#include "Forms.h"
#include "Registry.h"
#include "TestWindowSystem.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  SetWindowSystem(std::make_unique<TTestWindowSystem>());
  Application->Initialize();
  RegisterStandardClasses();
  const int result = RUN_ALL_TESTS();
  DoneApplication();
  return result;
}
