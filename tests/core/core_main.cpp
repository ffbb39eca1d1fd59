// The core suite: every test runs on the test window system, with no display
// and no Qt, its clock advanced by the tests themselves.
#include <gtest/gtest.h>

#include "Forms.h"
#include "TestWindowSystem.h"

namespace {
// Every test starts on the same system, whatever the tests before it did.
class TSystemReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { static_cast<TTestWindowSystem&>(WindowSystem()).Reset(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  StartApplication(std::make_unique<TTestWindowSystem>());
  ::testing::UnitTest::GetInstance()->listeners().Append(new TSystemReset);
  const int result = RUN_ALL_TESTS();
  DoneApplication();
  return result;
}
