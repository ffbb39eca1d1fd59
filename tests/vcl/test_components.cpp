// The layer's rules that the product relies on: ownership, parents, the
// message path, pointer tracking, focus, closing and the exception report.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "Input.h"
#include "InputSim.h"
#include "StdCtrls.h"
#include "SystemSeams.h"
#include "Windows.h"

namespace {

std::vector<std::string> gLog;

class TLogged : public TComponent {
  VCL_CLASS(TLogged)
 public:
  TLogged(TComponent* Owner, const std::string& N) : TComponent(Owner) { SetName(N); }
  ~TLogged() override { gLog.push_back(Name()); }
};

class TLoggedPanel : public TCustomPanel {
  VCL_CLASS(TLoggedPanel)
 public:
  TLoggedPanel(TComponent* Owner, const std::string& N) : TCustomPanel(Owner) { SetName(N); }
  ~TLoggedPanel() override { gLog.push_back(Name()); }
};

// A window-less control that records the notifications it receives.
class TProbe : public TGraphicControl {
  VCL_CLASS(TProbe)
 public:
  explicit TProbe(TComponent* Owner) : TGraphicControl(Owner) { SetBounds(0, 0, 20, 20); }
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log.push_back("enter " + Name());
    if (M.Msg == CM_MOUSELEAVE) {
      Log.push_back("leave " + Name());
      if (OnLeave) OnLeave();
    }
    if (M.Msg == WM_USER + 1) {
      M.Result = 42;
      return;
    }
    TGraphicControl::WndProc(M);
  }
  std::vector<std::string> Log;
  std::function<void()> OnLeave;
};

// A named probe on Parent at (X, Y), 20 x 20.
TProbe* PlaceProbe(TWinControl* Parent, const char* Name, int X, int Y) {
  auto* probe = new TProbe(Parent);
  probe->SetName(Name);
  probe->SetParent(Parent);
  probe->SetBounds(X, Y, 20, 20);
  return probe;
}

// Two forms at the given bounds with a probe, A and B, in each.
struct TTwoForms {
  TForm* First;
  TForm* Second;
  TProbe* A;
  TProbe* B;
};
TTwoForms TwoFormsWithProbes(const TRect& First, const TRect& Second) {
  TTwoForms t{new TForm(Application), new TForm(Application), nullptr, nullptr};
  t.First->SetBounds(First.Left, First.Top, First.Width(), First.Height());
  t.Second->SetBounds(Second.Left, Second.Top, Second.Width(), Second.Height());
  t.A = PlaceProbe(t.First, "A", 10, 10);
  t.B = PlaceProbe(t.Second, "B", 10, 10);
  return t;
}

class TProbeForm : public TForm {
  VCL_CLASS(TProbeForm)
 public:
  explicit TProbeForm(TComponent* Owner) : TForm(Owner) {}
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_ACTIVATE) Activations.push_back(M.WParam);
    if (M.Msg == CM_MOUSELEAVE) Leaves.push_back(reinterpret_cast<TControl*>(M.LParam));
    TForm::WndProc(M);
  }
  std::vector<uintptr_t> Activations;
  std::vector<TControl*> Leaves;
};

struct Responder {
  std::vector<std::string> Texts;
  Responder() {
    Application->SetMessageBoxResponder([this](const std::string& T, const std::string&, uint32_t) {
      Texts.push_back(T);
      return 1;
    });
  }
  ~Responder() { Application->SetMessageBoxResponder(nullptr); }
};

}  // namespace

TEST(Ownership, OwnerDestroysWhatItOwnsLastFirstAndListsForgetTheDestroyed) {
  gLog.clear();
  auto* root = new TLogged(nullptr, "Root");
  auto* a = new TLogged(root, "A");
  new TLogged(root, "B");
  new TLogged(a, "A1");
  ASSERT_EQ(root->ComponentCount(), 2);
  delete a;  // leaves its owner's list, taking what it owns along
  // Each logs as its destructor starts, before what it owns goes.
  EXPECT_EQ(gLog, (std::vector<std::string>{"A", "A1"}));
  EXPECT_EQ(root->ComponentCount(), 1);
  EXPECT_EQ(root->FindComponent("a"), nullptr);
  gLog.clear();
  delete root;
  EXPECT_EQ(gLog, (std::vector<std::string>{"Root", "B"}));
}

TEST(Ownership, WindowDestroysChildrenOwnedElsewhereExactlyOnce) {
  // A panel owned by one component but living inside a window owned by another,
  // as an option panel does inside its popup.
  gLog.clear();
  auto* mainOwner = new TLogged(nullptr, "Main");
  auto* other = new TLogged(mainOwner, "Other");
  auto* window = new TLoggedPanel(other, "Window");
  auto* panel = new TLoggedPanel(mainOwner, "Panel");
  auto* label = new TLabel(mainOwner);
  label->SetParent(panel);
  panel->SetParent(window);
  delete other;  // Window goes with Other and takes Panel and the label along
  EXPECT_EQ(gLog, (std::vector<std::string>{"Other", "Window", "Panel"}));
  EXPECT_EQ(mainOwner->ComponentCount(), 0);
  delete mainOwner;
}

TEST(Ownership, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Exit2");
  auto* b = new TComponent(&owner);
  EXPECT_THROW(b->SetName("EXIT2"), EComponentError);
  EXPECT_THROW(b->SetName("2Exit"), EComponentError);
  EXPECT_THROW(b->SetName("Ex it"), EComponentError);
  b->SetName("_Exit3");
  EXPECT_EQ(owner.FindComponent("_exit3"), b);
}

TEST(Events, ClearedAndCopiedAsAWhole) {
  TComponent target(nullptr);
  int calls = 0;
  TNotifyEvent e(&target, [&](TObject* Sender) { calls += Sender == &target ? 1 : 100; });
  TNotifyEvent copy = e;
  EXPECT_TRUE(copy.Assigned());
  EXPECT_EQ(copy.Object(), &target);
  copy(&target);
  e.Clear();
  EXPECT_FALSE(e.Assigned());
  EXPECT_EQ(e.Object(), nullptr);
  EXPECT_TRUE(copy.Assigned());
  EXPECT_EQ(calls, 1);
}

TEST(Children, OrderBringToFrontAndHitTesting) {
  TCustomPanel parent(nullptr);
  parent.SetBounds(0, 0, 100, 100);
  auto* a = new TProbe(&parent);
  auto* b = new TProbe(&parent);
  a->SetName("A");
  b->SetName("B");
  a->SetParent(&parent);
  b->SetParent(&parent);
  b->SetBounds(10, 10, 20, 20);
  a->SetBounds(15, 15, 20, 20);
  EXPECT_EQ(parent.ControlAtPos({16, 16}), b);  // the later child lies on top
  a->BringToFront();
  EXPECT_EQ(parent.Controls(1), a);
  EXPECT_EQ(parent.ControlAtPos({16, 16}), a);
  EXPECT_EQ(parent.ControlAtPos({34, 34}), a);
  EXPECT_EQ(parent.ControlAtPos({35, 35}), nullptr);  // right and bottom edges are outside
  a->Hide();
  EXPECT_EQ(parent.ControlAtPos({16, 16}), b);
  delete b;
  EXPECT_EQ(parent.ControlCount(), 1);
}

TEST(Messages, PerformReturnsTheResultAndPointerNotesReachTheParent) {
  TProbeForm form(nullptr);
  auto* probe = new TProbe(&form);
  probe->SetParent(&form);
  EXPECT_EQ(probe->Perform(WM_USER + 1, 0, 0), 42);
  // The probe passes a leave on to its parent, naming itself.
  TMessage leave{CM_MOUSELEAVE, 0, 0, 0};
  probe->TGraphicControl::WndProc(leave);
  ASSERT_EQ(form.Leaves.size(), 1u);
  EXPECT_EQ(form.Leaves[0], probe);
}

TEST(Anchors, FollowTheParentsClientSize) {
  TCustomPanel parent(nullptr);
  parent.SetBounds(0, 0, 200, 100);
  struct Case {
    TAnchors Anchors;
    TRect Expected;
  } cases[] = {
      {akLeft | akTop, Rect(10, 10, 60, 40)},
      {akLeft | akTop | akRight | akBottom, Rect(10, 10, 160, 90)},
      {akRight | akBottom, Rect(110, 60, 160, 90)},
      {akBottom, Rect(60, 60, 110, 90)},  // neither side: stays centred
  };
  for (const auto& c : cases) {
    TCustomPanel host(nullptr);
    host.SetBounds(0, 0, 200, 100);
    auto* child = new TProbe(&host);
    child->SetParent(&host);
    child->SetBounds(10, 10, 50, 30);
    child->SetAnchors(c.Anchors);
    host.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(child->BoundsRect(), c.Expected) << int(c.Anchors);
  }
}

TEST(Align, TopThenClientFillTheRest) {
  TCustomPanel host(nullptr);
  host.SetBounds(0, 0, 200, 100);
  auto* top = new TProbe(&host);
  auto* client = new TProbe(&host);
  top->SetParent(&host);
  client->SetParent(&host);
  top->SetHeight(30);
  top->SetAlign(alTop);
  client->SetAlign(alClient);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 30));
  EXPECT_EQ(client->BoundsRect(), Rect(0, 30, 200, 100));
  host.SetBounds(0, 0, 300, 120);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 30, 300, 120));
}

TEST(Forms, CloseHidesFreesOrStaysByTheAction) {
  struct Case {
    TCloseAction Action;
    bool Visible;
    bool Exists;
  } cases[] = {{caHide, false, true}, {caNone, true, true}, {caFree, false, false}};
  for (const auto& c : cases) {
    auto* form = new TForm(Application);
    auto alive = form->WeakRef();
    form->SetOnClose(TCloseEvent(form, [&](TObject*, TCloseAction& A) { A = c.Action; }));
    form->Show();
    form->Close();
    sim::Process();
    ASSERT_EQ(!alive.expired(), c.Exists) << int(c.Action);
    if (c.Exists) {
      EXPECT_EQ(form->Visible(), c.Visible);
      delete form;
    }
  }
}

TEST(Forms, CloseBoxRunsCloseAndActivationReachesWndProc) {
  auto* form = new TProbeForm(Application);
  int closes = 0;
  form->SetOnClose(TCloseEvent(form, [&](TObject*, TCloseAction&) { ++closes; }));
  int activations = 0;
  form->SetOnActivate(TNotifyEvent(form, [&](TObject*) { ++activations; }));
  form->Show();
  sim::Process(50);
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(activations, 1);
  ASSERT_FALSE(form->Activations.empty());
  EXPECT_NE(form->Activations.back(), WA_INACTIVE);
  sim::CloseBox(form);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form->Visible());
  delete form;
}

TEST(Guard, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
  Responder responder;
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 200, 150);
  auto* probe = new TProbe(form);
  probe->SetParent(form);
  int clicks = 0;
  probe->SetOnClick(TNotifyEvent(probe, [&](TObject*) {
    if (++clicks == 1) throw EInvalidOperation("Something went wrong");
  }));
  form->Show();
  sim::Process();
  sim::ClickAt(form, 5, 5);
  ASSERT_EQ(responder.Texts.size(), 1u);
  EXPECT_EQ(responder.Texts[0], "Something went wrong.");
  sim::ClickAt(form, 5, 5);  // the next click still arrives
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(responder.Texts.size(), 1u);
  delete form;
}

TEST(Guard, AHandlerMayDestroyTheControlItRunsOn) {
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 200, 150);
  auto* probe = new TProbe(form);
  probe->SetParent(form);
  probe->SetOnClick(TNotifyEvent(probe, [&](TObject*) { delete probe; }));
  form->Show();
  sim::Process();
  sim::ClickAt(form, 5, 5);
  EXPECT_EQ(form->ControlCount(), 0);
  delete form;
}

TEST(Pointer, EnterAndLeaveFollowTheWindowlessControlUnderThePointer) {
  auto* form = new TProbeForm(Application);
  form->SetBounds(0, 0, 200, 150);
  auto* a = PlaceProbe(form, "A", 10, 10);
  auto* b = PlaceProbe(form, "B", 50, 10);
  form->Show();
  sim::Process();
  sim::MoveTo(form, 100, 100);
  sim::MoveTo(form, 15, 15);
  sim::MoveTo(form, 16, 16);  // moving within A says nothing new
  sim::MoveTo(form, 55, 15);
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "leave A"}));
  EXPECT_EQ(b->Log, (std::vector<std::string>{"enter B"}));
  delete form;
}

// Where the system can say where the pointer is, the enter that comes with a
// leave between two of the program's windows tells where the pointer went;
// with no enter (it left every window) the leave is worked out a moment later.
TEST(Pointer, BetweenWindowsTheEnterTellsAndOffEveryWindowTheLeaveComes) {
  auto [first, second, a, b] = TwoFormsWithProbes({20, 20, 170, 120}, {220, 20, 370, 120});
  first->Show();
  second->Show();
  sim::Process();
  sim::MoveTo(first, 15, 15);
  sim::MoveTo(second, 15, 15);
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "leave A"}));
  EXPECT_EQ(b->Log, (std::vector<std::string>{"enter B"}));
  sim::MoveTo(second, 400, 300);  // below and right of both windows
  EXPECT_EQ(b->Log, (std::vector<std::string>{"enter B", "leave B"}));
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "leave A"}));
  sim::PointerToStart();
  delete first;
  delete second;
}

// Where the system cannot say where the pointer is (Wayland), the layer
// places it from the window that last had it, and a leave between windows
// waits for the next enter. The second form's bounds cover the point the
// first one maps to, as a compositor that put the windows elsewhere leaves them.
TEST(Pointer, WithoutAPlacedPointerTheWindowHoldingItDecides) {
  TSystemSeams unplaced(0, false, true);
  auto [main, popup, a, b] = TwoFormsWithProbes({40, 30, 340, 230}, {30, 20, 230, 170});
  TPoint p{};

  PointerOver(main, {15, 15});
  PointerMovedTo(a);
  ASSERT_TRUE(GetCursorPos(p));
  EXPECT_EQ(p, main->ClientToScreen({15, 15}));
  ASSERT_TRUE(PtInRect(popup->BoundsRect(), p));
  EXPECT_TRUE(PointerOverForm(main));
  EXPECT_FALSE(PointerOverForm(popup)) << "a point mapped through one form's bounds says nothing of another's";

  // Between the windows: nothing is known and nothing is left yet.
  PointerLeftWindow();
  sim::Process();
  EXPECT_FALSE(GetCursorPos(p));
  EXPECT_FALSE(PointerOverForm(main));
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A"}));

  // The next enter gives the leave, with the pointer already placed in the new window.
  bool overPopupAtLeave = false;
  TPoint atLeave{};
  a->OnLeave = [&] {
    overPopupAtLeave = PointerOverForm(popup);
    GetCursorPos(atLeave);
  };
  PointerOver(popup, {12, 14});
  PointerMovedTo(b);
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "leave A"}));
  EXPECT_TRUE(overPopupAtLeave);
  EXPECT_EQ(atLeave, popup->ClientToScreen({12, 14}));
  EXPECT_EQ(b->Log, (std::vector<std::string>{"enter B"}));

  // A leave that no enter follows comes after a wait: timed in the core
  // suite, on its manual clock (tests/core/test_layertimers.cpp).

  // A window destroyed under the pointer leaves it unplaced.
  auto* panel = new TPanel(main);
  panel->SetParent(main);
  PointerOver(panel, {1, 1});
  delete panel;
  EXPECT_FALSE(GetCursorPos(p));
  delete main;
  delete popup;
}

// Without timers the leave cannot wait: it comes at once rather than never.
TEST(Pointer, WithoutTimersALeaveBetweenWindowsComesAtOnce) {
  TSystemSeams unplaced(0, true, true);
  auto* form = new TForm(Application);
  auto* a = new TProbe(form);
  a->SetName("A");
  a->SetParent(form);
  PointerOver(form, {5, 5});
  PointerMovedTo(a);
  PointerLeftWindow();
  EXPECT_EQ(a->Log, (std::vector<std::string>{"enter A", "leave A"}));
  delete form;
}

TEST(Focus, EnterAndExitRunBelowTheCommonAncestor) {
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 300, 200);
  std::vector<std::string> log;
  auto make = [&](TWinControl* parent, const std::string& name, int left) {
    auto* p = new TPanel(form);
    p->SetName(name);
    p->SetParent(parent);
    p->SetBounds(left, 0, 100, 100);
    p->SetOnEnter(TNotifyEvent(p, [&log, name](TObject*) { log.push_back("enter " + name); }));
    p->SetOnExit(TNotifyEvent(p, [&log, name](TObject*) { log.push_back("exit " + name); }));
    return p;
  };
  TPanel* left = make(form, "Left", 0);
  TPanel* right = make(form, "Right", 150);
  auto* b1 = new TButton(form);
  b1->SetParent(left);
  auto* b2 = new TButton(form);
  b2->SetParent(right);
  form->Show();
  sim::Process(50);
  b1->SetFocus();
  sim::Process();
  b2->SetFocus();
  sim::Process();
  EXPECT_EQ(log, (std::vector<std::string>{"enter Left", "exit Left", "enter Right"}));
  delete form;
}

TEST(Paint, AWindowPaintsOnlyInsideTheClipIntoMemoryItDoesNotOwn) {
  // A window's frame buffer: the canvas draws straight into it.
  std::vector<uint32_t> frame(40 * 30, 0x123456);
  TBitmap view;
  view.AttachPixels(frame.data(), 40, 30);
  TCustomPanel panel(nullptr);
  panel.SetBevelOuter(bvNone);
  panel.SetColor(clWhite);
  panel.SetBounds(0, 0, 40, 30);
  int painted = 0;
  struct TCounter : public TGraphicControl {
    int* Count;
    TCounter(TComponent* O, int* C) : TGraphicControl(O), Count(C) {}
    void Paint() override { ++*Count; }
  };
  auto* inside = new TCounter(&panel, &painted);
  inside->SetParent(&panel);
  inside->SetBounds(2, 2, 5, 5);
  auto* outside = new TCounter(&panel, &painted);
  outside->SetParent(&panel);
  outside->SetBounds(30, 20, 5, 5);
  panel.PaintWindow(view, Rect(0, 0, 20, 10));
  EXPECT_EQ(frame[0], 0xFFFFFFu);
  EXPECT_EQ(frame[9 * 40 + 19], 0xFFFFFFu);
  EXPECT_EQ(frame[9 * 40 + 20], 0x123456u);  // right of the clip: untouched
  EXPECT_EQ(frame[10 * 40], 0x123456u);      // below it
  EXPECT_EQ(painted, 1);                     // the child outside was not asked to paint
  view.SetSize(10, 10);                      // a resize owns its pixels again
  view.ScanLine(0)[0] = 0;
  EXPECT_EQ(frame[0], 0xFFFFFFu);

  // A picture of a part of the window is that part of the whole picture,
  // children cut where the part ends.
  struct TFill : public TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override {
      Canvas()->Brush()->SetColor(clNavy);
      Canvas()->FillRect(ClientRect());
      Canvas()->Pen()->SetColor(clRed);
      Canvas()->Rectangle(0, 0, Width(), Height());
    }
  };
  auto* fill = new TFill(&panel);
  fill->SetParent(&panel);
  fill->SetBounds(12, 4, 10, 8);
  TBitmap whole, part;
  whole.SetSize(40, 30);
  panel.PaintWindow(whole);
  part.SetSize(9, 6);
  panel.PaintWindow(part, Rect(0, 0, 40, 30), Point(17, 7));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(part.ScanLine(y)[x], whole.ScanLine(y + 7)[x + 17]) << x << "," << y;
}

// A window-less control that fills itself and notes each paint's clip.
struct TClipLog : public TGraphicControl {
  TColor Fill = clRed;
  std::vector<TRect> Clips;
  using TGraphicControl::TGraphicControl;
  void Paint() override {
    Clips.push_back(Canvas()->ClipRect());
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
  }
};

TEST(Paint, AChangeRepaintsOnlyItsRectanglesAndAnAskedPaintOnlyCopies) {
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 300, 200);
  struct TFaceLog : public TPanel {
    std::vector<TRect> Clips;
    using TPanel::TPanel;
    void Paint() override {
      Clips.push_back(Canvas()->ClipRect());
      TPanel::Paint();
    }
  };
  auto* panel = new TFaceLog(form);
  panel->SetParent(form);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clWhite);
  panel->SetBounds(10, 10, 200, 100);
  auto add = [&](int L, int T, TColor C) {
    auto* c = new TClipLog(form);
    c->SetParent(panel);
    c->SetBounds(L, T, 20, 20);
    c->Fill = C;
    return c;
  };
  TClipLog* a = add(10, 10, clRed);
  TClipLog* b = add(100, 10, clBlue);
  TClipLog* d = add(30, 60, clMaroon);
  form->Show();
  sim::Process(30);
  auto reset = [&] {
    panel->Clips.clear();
    for (TClipLog* c : {a, b, d}) c->Clips.clear();
  };

  reset();
  a->Fill = clLime;
  a->Invalidate();
  sim::Process(20);
  EXPECT_EQ(a->Clips, (std::vector<TRect>{Rect(0, 0, 20, 20)}));
  EXPECT_TRUE(b->Clips.empty());
  EXPECT_EQ(panel->Clips, (std::vector<TRect>{Bounds(10, 10, 20, 20)}));
  EXPECT_EQ(sim::ScreenPixel(panel, 20, 20), static_cast<uint32_t>(clLime));
  EXPECT_EQ(sim::ScreenPixel(panel, 110, 20), static_cast<uint32_t>(clBlue));

  // The window system asks for the whole panel again: the picture stands.
  reset();
  sim::PaintNow(panel);
  EXPECT_TRUE(panel->Clips.empty());
  EXPECT_TRUE(a->Clips.empty() && b->Clips.empty() && d->Clips.empty());
  EXPECT_EQ(sim::ScreenPixel(panel, 20, 20), static_cast<uint32_t>(clLime));
  EXPECT_EQ(sim::ScreenPixel(panel, 40, 70), static_cast<uint32_t>(clMaroon));

  // A rectangle that overlaps a control invalidated whole: the control still
  // paints once, with all of it inside the clip; the one far away not at all.
  reset();
  panel->InvalidateRect(Rect(20, 50, 45, 70));
  d->Fill = clNavy;
  d->Invalidate();
  sim::Process(20);
  EXPECT_EQ(d->Clips, (std::vector<TRect>{Rect(0, 0, 20, 20)}));
  EXPECT_TRUE(b->Clips.empty());
  EXPECT_EQ(sim::ScreenPixel(panel, 49, 79), static_cast<uint32_t>(clNavy));
  delete form;
}

TEST(Paint, WhatReachesTheWindowSystemIsOpaque) {
  // Our pixels' fourth byte is 0 here; a compositor would read it as alpha.
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 300, 200);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 120, 80);
  form->Show();
  sim::Process();
  EXPECT_TRUE(sim::ReachesScreenOpaque(panel));
  EXPECT_TRUE(sim::ReachesScreenOpaque(form));
  delete form;
}
