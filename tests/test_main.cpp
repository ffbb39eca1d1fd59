// Test main: every suite runs on Qt's offscreen platform with the layer's
// application object, so events take the same path as for a user.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Forms.h"
#include "InputSim.h"
#include "qt/QtWindowSystem.h"

namespace {
// Every test starts with the pointer where a fresh run has it, wherever the
// test before left it.
class TPointerReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { sim::PointerToStart(); }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  StartApplication(CreateQtWindowSystem());
  ::testing::UnitTest::GetInstance()->listeners().Append(new TPointerReset);
  const int result = RUN_ALL_TESTS();
  DoneApplication();
  return result;
}
