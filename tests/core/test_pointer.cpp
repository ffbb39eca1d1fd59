// The pointer tracker: which control hears the pointer enter and leave, with
// the pointer moved as a person moves it, on a system that can say where the
// pointer is and on one that cannot (Wayland).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "Input.h"
#include "TestWindowSystem.h"
#include "Windows.h"

namespace {

TTestWindowSystem& Tws() { return static_cast<TTestWindowSystem&>(WindowSystem()); }

// A window-less control that records the notifications it receives.
class TProbe : public TGraphicControl {
 public:
  TProbe(TWinControl* Parent, const char* Name, int X, int Y) : TGraphicControl(Parent) {
    SetName(Name);
    SetParent(Parent);
    SetBounds(X, Y, 20, 20);
  }
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log.push_back("enter " + Name());
    if (M.Msg == CM_MOUSELEAVE) {
      Log.push_back("leave " + Name());
      if (OnLeave) OnLeave();
    }
    TGraphicControl::WndProc(M);
  }
  std::vector<std::string> Log;
  std::function<void()> OnLeave;
};

using Log = std::vector<std::string>;

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    Tws().Manager() = {};
    Tws().JumpPointer({1279, 1023});
  }
  void TearDown() override {
    for (TForm* f : Forms) delete f;
    Tws().Settle();
  }
  TForm* NewForm(const TRect& Bounds) {
    auto* f = new TForm(Application);
    f->SetBorderStyle(bsNone);
    f->SetPosition(poDesigned);
    f->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    Forms.push_back(f);
    return f;
  }
  std::vector<TForm*> Forms;
};

TEST_F(Pointer, EnterAndLeaveFollowTheWindowlessControlUnderThePointer) {
  TForm* form = NewForm({0, 0, 200, 150});
  auto* a = new TProbe(form, "A", 10, 10);
  auto* b = new TProbe(form, "B", 50, 10);
  form->Show();
  Tws().MovePointer({100, 100});
  Tws().MovePointer({15, 15});
  Tws().MovePointer({16, 16});  // moving within A says nothing new
  Tws().MovePointer({55, 15});  // on a straight line through the bare form between them
  EXPECT_EQ(a->Log, (Log{"enter A", "leave A"}));
  EXPECT_EQ(b->Log, (Log{"enter B"}));
}

// Where the system can say where the pointer is, the enter that comes with a
// leave between two of the program's windows tells where the pointer went;
// with no enter (it left every window) the leave is worked out at the next
// turn of the loop.
TEST_F(Pointer, BetweenWindowsTheEnterTellsAndOffEveryWindowTheLeaveComes) {
  TForm* first = NewForm({20, 20, 170, 120});
  TForm* second = NewForm({220, 20, 370, 120});
  auto* a = new TProbe(first, "A", 10, 10);
  auto* b = new TProbe(second, "B", 10, 10);
  first->Show();
  second->Show();
  Tws().JumpPointer({35, 35});
  Tws().JumpPointer({235, 35});
  EXPECT_EQ(a->Log, (Log{"enter A", "leave A"}));
  EXPECT_EQ(b->Log, (Log{"enter B"}));
  Tws().JumpPointer({620, 420});  // below and right of both windows
  EXPECT_EQ(b->Log, (Log{"enter B", "leave B"}));
  EXPECT_EQ(a->Log, (Log{"enter A", "leave A"}));
}

// Where the system cannot say where the pointer is, the layer places it from
// the window that last had it, and a leave between windows waits for the
// next enter. The second form's bounds cover the point the first one maps
// to, as a compositor that put the windows elsewhere leaves them.
TEST_F(Pointer, WithoutAPlacedPointerTheWindowHoldingItDecides) {
  Tws().Manager().PointerPlaceable = false;
  TForm* main = NewForm({40, 30, 340, 230});
  TForm* popup = NewForm({30, 20, 230, 170});
  auto* a = new TProbe(main, "A", 10, 10);
  auto* b = new TProbe(popup, "B", 10, 10);
  TPoint p{};

  DeliverPointerEnter(main, TPoint{15, 15});
  ASSERT_TRUE(GetCursorPos(p));
  EXPECT_EQ(p, main->ClientToScreen({15, 15}));
  ASSERT_TRUE(PtInRect(popup->BoundsRect(), p));
  EXPECT_TRUE(PointerOverForm(main));
  EXPECT_FALSE(PointerOverForm(popup)) << "a point mapped through one form's bounds says nothing of another's";

  // Between the windows: nothing is known and nothing is left yet.
  DeliverPointerLeave(main);
  Tws().Settle();
  EXPECT_FALSE(GetCursorPos(p));
  EXPECT_FALSE(PointerOverForm(main));
  EXPECT_EQ(a->Log, (Log{"enter A"}));

  // The next enter gives the leave, with the pointer already placed in the new window.
  bool overPopupAtLeave = false;
  TPoint atLeave{};
  a->OnLeave = [&] {
    overPopupAtLeave = PointerOverForm(popup);
    GetCursorPos(atLeave);
  };
  Tws().Advance(100);
  DeliverPointerEnter(popup, TPoint{12, 14});
  EXPECT_EQ(a->Log, (Log{"enter A", "leave A"}));
  EXPECT_TRUE(overPopupAtLeave);
  EXPECT_EQ(atLeave, popup->ClientToScreen({12, 14}));
  EXPECT_EQ(b->Log, (Log{"enter B"}));

  // No enter follows: the pointer left every window, and B hears it 250 ms later.
  DeliverPointerLeave(popup);
  Tws().Advance(249);
  EXPECT_EQ(b->Log, (Log{"enter B"}));
  Tws().Advance(1);
  EXPECT_EQ(b->Log, (Log{"enter B", "leave B"}));
  EXPECT_FALSE(GetCursorPos(p));

  // A window destroyed under the pointer leaves it unplaced.
  auto* panel = new TPanel(main);
  panel->SetParent(main);
  DeliverPointerEnter(panel, TPoint{1, 1});
  delete panel;
  EXPECT_FALSE(GetCursorPos(p));
}

// A press holds the pointer: the release goes to the control pressed, in its
// own coordinates, wherever the pointer is then.
TEST_F(Pointer, TheControlPressedHearsTheReleaseWhereverItComes) {
  TForm* form = NewForm({0, 0, 200, 150});
  auto* a = new TProbe(form, "A", 10, 10);
  std::vector<std::string> heard;
  a->SetOnMouseDown(TMouseEvent(a, [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    heard.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
  }));
  a->SetOnMouseUp(TMouseEvent(a, [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    heard.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
  }));
  form->Show();
  Tws().JumpPointer({15, 16});
  Tws().Press();
  Tws().MovePointer({120, 100});
  Tws().Release();
  EXPECT_EQ(heard, (Log{"down 5,6", "up 110,90"}));
}

}  // namespace
