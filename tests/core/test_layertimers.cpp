// The layer's own timers on the manual clock: the utility windows' SetTimer
// and KillTimer, and the wait of a pointer's leave between windows where the
// system cannot say where the pointer is.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "TestWindowSystem.h"
#include "Windows.h"

namespace {

TTestWindowSystem& Clock() { return static_cast<TTestWindowSystem&>(WindowSystem()); }

// Lets the clock run to Ms after T0.
void RunTo(uint64_t T0, uint64_t Ms) {
  ASSERT_GE(T0 + Ms, Clock().Now());
  Clock().Advance(static_cast<uint32_t>(T0 + Ms - Clock().Now()));
}

class LayerTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock().Manager() = {};
    T0 = Clock().Now();
  }
  void TearDown() override {
    Clock().Manager() = {};
    Clock().Settle();
  }
  uint64_t Elapsed() const { return Clock().Now() - T0; }
  uint64_t T0 = 0;
};

// ---------------------------------------------------------------- SetTimer

TEST_F(LayerTimers, EachTimerOfAWindowTicksAtItsPeriodUntilItIsKilled) {
  std::vector<std::string> log;
  HWND window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_TIMER) log.push_back(std::to_string(M.WParam) + "@" + std::to_string(Elapsed()));
  });
  EXPECT_EQ(SetTimer(window, 7, 10), 7u);
  EXPECT_EQ(SetTimer(window, 8, 25), 8u);
  RunTo(T0, 30);
  EXPECT_EQ(log, (std::vector<std::string>{"7@10", "7@20", "8@25", "7@30"}));
  // Set again, a timer starts its period afresh from now.
  log.clear();
  EXPECT_EQ(SetTimer(window, 7, 10), 7u);
  RunTo(T0, 35);
  EXPECT_EQ(log, (std::vector<std::string>{}));
  RunTo(T0, 40);
  EXPECT_EQ(log, (std::vector<std::string>{"7@40"}));
  // Killed, it is silent; the other goes on.
  log.clear();
  EXPECT_TRUE(KillTimer(window, 7));
  EXPECT_FALSE(KillTimer(window, 7));
  RunTo(T0, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"8@50", "8@75", "8@100"}));
  // A window that goes takes its timers with it.
  log.clear();
  DeallocateHWnd(window);
  RunTo(T0, 300);
  EXPECT_TRUE(log.empty());
}

TEST_F(LayerTimers, ATickMayKillItsTimerAndDestroyItsWindow) {
  int ticks = 0;
  HWND window = nullptr;
  window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_TIMER) return;
    ++ticks;
    KillTimer(window, M.WParam);
    // Last: the window's callback, and with it this closure, goes with it.
    HWND self = window;
    window = nullptr;
    DeallocateHWnd(self);
  });
  SetTimer(window, 4, 5);
  SetTimer(window, 5, 5);  // due at the same time as the one that destroys the window
  RunTo(T0, 100);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(window, nullptr);
}

TEST_F(LayerTimers, ARefusedTimerIsZeroAndLeavesNoTimerBehind) {
  int ticks = 0;
  HWND window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_TIMER) ++ticks;
  });
  EXPECT_EQ(SetTimer(nullptr, 1, 10), 0u);
  Clock().Manager().RefuseTimers = true;
  EXPECT_EQ(SetTimer(window, 1, 10), 0u);
  EXPECT_FALSE(KillTimer(window, 1));
  Clock().Manager().RefuseTimers = false;
  RunTo(T0, 100);
  EXPECT_EQ(ticks, 0);
  // One that ran and was set again while timers are refused: it is stopped, not kept at its old period.
  EXPECT_EQ(SetTimer(window, 2, 10), 2u);
  RunTo(T0, 110);
  EXPECT_EQ(ticks, 1);
  Clock().Manager().RefuseTimers = true;
  EXPECT_EQ(SetTimer(window, 2, 10), 0u);
  Clock().Manager().RefuseTimers = false;
  RunTo(T0, 200);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(KillTimer(window, 2));
  DeallocateHWnd(window);
}

// ---------------------------------------------------------------- the leave wait

// A window-less control that logs the pointer's enter and leave.
class TProbe : public TGraphicControl {
 public:
  explicit TProbe(TComponent* Owner) : TGraphicControl(Owner) { SetBounds(10, 10, 20, 20); }
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log->push_back("enter " + Name());
    if (M.Msg == CM_MOUSELEAVE) Log->push_back("leave " + Name());
    TGraphicControl::WndProc(M);
  }
  std::vector<std::string>* Log = nullptr;
};

// Two forms side by side with a probe, A and B, in each. The pointer leaves A
// at T0 for: nowhere (off every window), A again, or B; the log is read just
// before and at the end of the wait.
TEST_F(LayerTimers, ALeaveBetweenWindowsWaitsForTheNextEnterWhereThePointerCannotBePlaced) {
  enum class Then { Nothing, BackOntoA, OntoB };
  struct Case {
    const char* Name;
    bool Placeable;
    Then Next;
    uint64_t NextAt;                         // ms after the leave
    std::vector<std::string> Before, After;  // the log at 249 ms and from 250 ms on
  } cases[] = {
      // Where the system can say, the leave is worked out at once.
      {"placeable, off every window", true, Then::Nothing, 0, {"enter A", "leave A"}, {"enter A", "leave A"}},
      {"unplaced, off every window", false, Then::Nothing, 0, {"enter A"}, {"enter A", "leave A"}},
      {"unplaced, back onto A just in time", false, Then::BackOntoA, 249, {"enter A"}, {"enter A"}},
      {"unplaced, onto B",
       false,
       Then::OntoB,
       100,
       {"enter A", "leave A", "enter B"},
       {"enter A", "leave A", "enter B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Clock().Manager().PointerPlaceable = c.Placeable;
    std::vector<std::string> log;      // outlives the forms, whose probes write to it
    Clock().JumpPointer({1000, 900});  // off both windows before they map
    std::unique_ptr<TForm> first(new TForm(Application)), second(new TForm(Application));
    first->SetPosition(poDesigned);
    second->SetPosition(poDesigned);
    first->SetBounds(20, 20, 150, 100);
    second->SetBounds(320, 20, 150, 100);
    TProbe* a = new TProbe(first.get());
    a->SetName("A");
    a->SetParent(first.get());
    TProbe* b = new TProbe(second.get());
    b->SetName("B");
    b->SetParent(second.get());
    a->Log = b->Log = &log;
    first->Show();
    second->Show();
    Clock().Settle();  // framed by the manager
    Clock().JumpPointer(TTestWindowSystem::Centre(a));
    ASSERT_EQ(log, std::vector<std::string>{"enter A"});
    const uint64_t left = Clock().Now();
    Clock().JumpPointer({1000, 900});
    if (c.Next != Then::Nothing) {
      RunTo(left, c.NextAt);
      Clock().JumpPointer(TTestWindowSystem::Centre(c.Next == Then::OntoB ? b : a));
    }
    RunTo(left, 249);
    EXPECT_EQ(log, c.Before);
    RunTo(left, 250);
    EXPECT_EQ(log, c.After);
    RunTo(left, 2000);
    EXPECT_EQ(log, c.After);
    TPoint p{};
    if (!c.Placeable && c.Next == Then::Nothing) {
      EXPECT_FALSE(GetCursorPos(p)) << "the pointer is placed after it left every window";
    }
    first.reset();
    second.reset();
    Clock().Settle();
  }
}

}  // namespace
