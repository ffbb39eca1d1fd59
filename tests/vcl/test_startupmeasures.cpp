// The one switch of the start-up measures: which measures a value of
// VCL_STARTUP_MEASURES leaves on, its words taken in order; and the font
// thread, which ends whether or not the toolkit came up.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qt/StartupMeasures.h"

namespace {

using vclqt::TStartupMeasure;

TEST(StartupSwitch, WordsTakenInOrder) {
  using M = TStartupMeasure;
  const std::vector<M> all = {M::Prefault, M::FontThread, M::Affinity, M::FirstFrame};
  struct Case {
    const char* Value;  // null: the variable is unset
    std::vector<M> On;
  };
  const Case cases[] = {
      {nullptr, all},
      {"", all},
      {"all", all},
      {"none", {}},
      {"-prefault", {M::FontThread, M::Affinity, M::FirstFrame}},
      {"-prefault,-first-frame", {M::FontThread, M::Affinity}},
      {"none,font-thread", {M::FontThread}},
      {"-prefault,prefault", all},
      {"prefault,none", {}},
      {",,-first-frame,-affinity,", {M::Prefault, M::FontThread}},
      // A word that names no measure changes nothing; the others still count.
      {"-no-such-measure,-font-thread", {M::Prefault, M::Affinity, M::FirstFrame}},
      {"-", all},
  };
  for (const Case& c : cases)
    for (M m : all) {
      const bool expected = std::find(c.On.begin(), c.On.end(), m) != c.On.end();
      EXPECT_EQ(vclqt::StartupMeasureOn(m, c.Value), expected)
          << "VCL_STARTUP_MEASURES=" << (c.Value ? c.Value : "(unset)") << ", measure " << static_cast<int>(m);
    }
}

// The font thread waits, after the configuration, for word that the toolkit
// is up; a start that fails before that word must still end.
TEST(FontThread, EndsWhenTheToolkitNeverSaidItWasUp) {
  if (!vclqt::StartupMeasureOn(TStartupMeasure::FontThread)) GTEST_SKIP() << "the font thread is switched off";
  vclqt::AwaitFontWarmUp();  // the thread of this program's own start
  vclqt::BeginStartupMeasures();
  auto ended = std::make_shared<std::promise<void>>();
  std::thread([ended] {
    vclqt::EndStartupMeasures();
    ended->set_value();
  }).detach();
  ASSERT_EQ(ended->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

}  // namespace
