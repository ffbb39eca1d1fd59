// Forms as the popups and support windows use them: tool windows above the
// main window, sizes with the real frame, size limits, placement, focus and
// activation, anchors, ownership, and message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "InputSim.h"
#include "StdCtrls.h"
#include "Windows.h"

namespace {

// A main form shown for the test and given back afterwards.
class FormWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    Main = new TForm(Application);
    Main->SetBounds(0, 0, 500, 400);
    Application->SetMainForm(Main);
    Main->Show();
    sim::Process(30);
  }
  void TearDown() override {
    // The application lets go of the form before it is deleted, so it is not left holding a
    // pointer to freed memory. Deleting Main also takes the components a test left with it.
    Application->SetMainForm(nullptr);
    delete Main;
  }
  TForm* Main = nullptr;
};

}  // namespace

TEST_F(FormWindows, ToolAndStayOnTopWindowsRideOnTheMainWindow) {
  // Tool is the expected answer and follows the border, not the form style. The second case has
  // the normal style and must still be kept above Main, so riding on the main window cannot hang
  // on fsStayOnTop alone.
  struct Case {
    TBorderStyle Border;
    TFormStyle Style;
    bool Tool;
  } cases[] = {{bsSizeToolWin, fsStayOnTop, true}, {bsToolWindow, fsNormal, true}, {bsSizeable, fsStayOnTop, false}};
  for (const auto& c : cases) {
    auto* popup = new TForm(Main);
    popup->SetBorderStyle(c.Border);
    popup->SetFormStyle(c.Style);
    popup->Show();
    sim::Process(20);
    EXPECT_EQ(sim::IsToolWindow(popup), c.Tool) << int(c.Border);
    EXPECT_TRUE(sim::KeptAbove(popup, Main)) << int(c.Border);
    delete popup;
  }
}

TEST_F(FormWindows, ClientAndOuterSizesComeOutRightWithTheRealFrameBeforeAndAfterShowing) {
  auto* form = new TForm(Main);
  form->SetPosition(poDesigned);
  form->SetBounds(40, 50, 100, 100);
  form->SetClientWidth(250);  // before the window exists
  form->SetClientHeight(120);
  form->Show();
  sim::Process(30);
  const TRect m = form->FrameMargins();
  // With a frame of zero width the client and outer sizes would be equal and the checks below
  // would say nothing.
  EXPECT_GT(m.Left + m.Right, 0);
  EXPECT_EQ(form->ClientWidth(), 250);
  EXPECT_EQ(form->ClientHeight(), 120);
  EXPECT_EQ(form->Width(), 250 + m.Left + m.Right);
  EXPECT_EQ(form->Left(), 40);  // as designed
  EXPECT_EQ(form->Top(), 50);
  form->SetClientWidth(300);  // after
  form->SetHeight(200);
  sim::Process(20);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200 - m.Top - m.Bottom);
  delete form;
}

TEST_F(FormWindows, SizeLimitsAreOuterSizesThatTheWindowKeepsTo) {
  auto* form = new TForm(Main);
  form->SetBorderStyle(bsSizeToolWin);
  form->SetClientWidth(200);
  form->SetClientHeight(150);
  form->Show();
  sim::Process(30);
  // The limits are taken from the outer size after showing, when the frame is part of it. DragSize
  // takes client sizes, so 50 x 40 is below the limits and has to leave the window as it was.
  form->Constraints()->SetMinWidth(form->Width());
  form->Constraints()->SetMinHeight(form->Height());
  const int w = form->Width(), h = form->Height();
  sim::DragSize(form, 50, 40);  // the user tries to shrink it
  EXPECT_EQ(form->Width(), w);
  EXPECT_EQ(form->Height(), h);
  sim::DragSize(form, 400, 300);  // and may enlarge it
  EXPECT_EQ(form->ClientWidth(), 400);
  delete form;
}

TEST_F(FormWindows, AnchorsFollowTheUsersResize) {
  auto* form = new TForm(Main);
  // The form gets its design size before the controls are placed, because anchors keep the
  // distances to these edges. For the memo they are 300 - 6 - 288 = 6 on the right and 200 - 6 -
  // 100 = 94 at the bottom.
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  auto place = [&](TWinControl* c, int l, int t, int w, int h, TAnchors a) {
    c->SetParent(form);
    c->SetBounds(l, t, w, h);
    c->SetAnchors(a);
  };
  auto* memo = new TMemo(form);
  place(memo, 6, 6, 288, 100, akLeft | akTop | akRight | akBottom);
  auto* next = new TButton(form);
  place(next, 121, 150, 58, 25, akBottom);  // neither left nor right: centred
  auto* done = new TButton(form);
  place(done, 236, 150, 58, 25, akRight | akBottom);
  form->Show();
  sim::Process(30);
  sim::DragSize(form, 400, 260);
  // At 400 x 260 the memo stretches to 400 - 12 = 388 by 260 - 6 - 94 = 160. The buttons keep
  // their size and their 50 pixels from top edge to form bottom, so both go to 210; the
  // right-anchored one moves by the 100 gained, from 236 to 336.
  EXPECT_EQ(memo->BoundsRect(), Bounds(6, 6, 388, 160));
  EXPECT_EQ(next->Left(), (400 - 58) / 2);
  EXPECT_EQ(next->Top(), 210);
  EXPECT_EQ(done->BoundsRect(), Bounds(336, 210, 58, 25));
  delete form;
}

TEST_F(FormWindows, ScreenListsFormsInCreationOrder) {
  // Main is already in the list, so positions are counted from here. Deleting b closes the gap and
  // moves c from before + 2 to before + 1.
  const int before = Screen->FormCount();
  auto* a = new TForm(Main);
  auto* b = new TForm(Main);
  auto* c = new TForm(Main);
  ASSERT_EQ(Screen->FormCount(), before + 3);
  EXPECT_EQ(Screen->Forms(before), a);
  EXPECT_EQ(Screen->Forms(before + 2), c);
  delete b;
  EXPECT_EQ(Screen->Forms(before + 1), c);
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_GT(Screen->Height(), 0);
  delete a;
  delete c;
}

TEST_F(FormWindows, FocusingAHiddenOrDisabledControlIsAnError) {
  auto* form = new TForm(Main);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  // The form is not shown yet.
  EXPECT_THROW(form->FocusControl(edit), EInvalidOperation);
  form->Show();
  sim::Process(20);
  edit->SetEnabled(false);
  // Caught by hand because the message text is checked too; ADD_FAILURE reports a call that does
  // not throw.
  try {
    form->FocusControl(edit);
    ADD_FAILURE() << "a disabled control took the focus";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Cannot focus a disabled or invisible window");
  }
  edit->SetEnabled(true);
  edit->Hide();
  EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
  edit->Show();
  form->FocusControl(edit);
  sim::Process(20);
  EXPECT_TRUE(sim::HasFocus(edit));
  EXPECT_EQ(form->ActiveControl(), edit);
  delete form;
}

TEST_F(FormWindows, ActivationMovesBetweenWindowsAndReachesWndProc) {
  struct TActivationLog : public TForm {
    using TForm::TForm;
    std::vector<uintptr_t> Seen;
    bool Consume = false;
    void WndProc(TMessage& M) override {
      if (M.Msg == WM_ACTIVATE) {
        Seen.push_back(M.WParam);
        // Dropping the message here keeps it from TForm, yet the handlers below are still expected
        // to fire: OnActivate and OnDeactivate must not depend on WM_ACTIVATE reaching
        // TForm::WndProc.
        if (Consume) return;
      }
      TForm::WndProc(M);
    }
  };
  auto* popup = new TActivationLog(Main);
  popup->Consume = true;
  // The handlers write here by reference, so the log must outlive the popup, which may still be
  // deactivated while it is deleted.
  std::vector<std::string> log;
  popup->SetOnActivate(TNotifyEvent(popup, [&](TObject*) { log.push_back("activate"); }));
  popup->SetOnDeactivate(TNotifyEvent(popup, [&](TObject*) { log.push_back("deactivate"); }));
  popup->Show();
  sim::Process(30);
  Main->Show();  // the focus goes back to the main window
  sim::Process(30);
  popup->Show();
  sim::Process(30);
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "deactivate", "activate"}));
  ASSERT_GE(popup->Seen.size(), 3u);
  EXPECT_NE(popup->Seen[0], WA_INACTIVE);
  EXPECT_EQ(popup->Seen[1], WA_INACTIVE);
  delete popup;
}

TEST_F(FormWindows, DestroyingAFormWithLiveWidgetsAndPendingEventsIsSafe) {
  // A form owned by a window-less control goes with it.
  auto* host = new TLabel(Main);
  host->SetParent(Main);
  auto* popup = new TForm(host);
  auto alive = popup->WeakRef();
  auto* edit = new TEdit(popup);
  edit->SetParent(popup);
  auto* combo = new TComboBox(popup);
  combo->SetParent(popup);
  combo->Items()->Add("a");
  auto* memo = new TMemo(popup);
  memo->SetParent(popup);
  auto* bar = new TStatusBar(popup);
  bar->SetParent(popup);
  popup->Show();
  edit->SetFocus();
  sim::Process(20);
  // Events waiting in the queue when the form goes.
  edit->SetText("x");
  combo->SetDroppedDown(true);
  memo->Lines()->Add("line");
  popup->Invalidate();
  popup->Close();
  // The queue has not run since the changes above, so what they posted may still be waiting.
  // Process below must not deliver any of it to a widget that went with the host.
  delete host;
  EXPECT_TRUE(alive.expired());
  sim::Process(30);
  // A form that frees itself from its own handler.
  auto* self = new TForm(Main);
  auto* button = new TButton(self);
  button->SetParent(self);
  // The handler lives in the button and the button belongs to self, so the delete destroys both
  // while the handler runs; nothing may follow it.
  button->SetOnClick(TNotifyEvent(button, [&](TObject*) { delete self; }));
  self->Show();
  sim::Process(20);
  button->SetFocus();
  sim::Process();
  sim::Key(Main, "Space");
  sim::Process(20);
  EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(FormWindows, AMainWindowGoesWithTheShownToolWindowsItOwns) {
  // The tool windows ride on the main window's and are destroyed after it,
  // as the last of its owned components.
  auto* main = new TForm(Application);
  Application->SetMainForm(main);
  main->Show();
  std::vector<std::weak_ptr<void>> alive;
  for (TBorderStyle border : {bsSizeToolWin, bsSizeable, bsSizeToolWin}) {
    auto* tool = new TForm(main);
    tool->SetBorderStyle(border);
    tool->SetFormStyle(fsStayOnTop);
    auto* memo = new TMemo(tool);
    memo->SetParent(tool);
    auto* label = new TLabel(tool);
    label->SetParent(tool);
    tool->Show();
    alive.push_back(tool->WeakRef());
  }
  sim::Process(20);
  delete main;
  for (const auto& a : alive) EXPECT_TRUE(a.expired());
  Application->SetMainForm(Main);
  sim::Process(20);
  EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(FormWindows, TerminateEndsTheLoopWhateverWindowsAreOpen) {
  auto* tool = new TForm(Main);
  tool->SetFormStyle(fsStayOnTop);
  tool->Show();
  bool timedOut = false;
  // Timer 1 ends the loop after 50 ms; timer 2 is the way out after 3 seconds if that fails. The
  // lambda holds window by reference while it is still unset, which works because it is read on
  // WM_TIMER and the timers start afterwards.
  HWND window = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_TIMER) return;
    KillTimer(window, M.WParam);
    if (M.WParam == 2) timedOut = true;
    Application->Terminate();
  });
  SetTimer(window, 1, 50);
  SetTimer(window, 2, 3000);
  Application->Run();
  DeallocateHWnd(window);
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(tool->Visible());
  delete tool;
}

// Showing a control whose ancestors have no windows yet makes each window
// once: a parent's second window would take the first one's child widgets
// with it, and the tree's destruction would then reach widgets that are gone.
TEST_F(FormWindows, AHiddenControlGetsItsWindowWhenItFirstShowsBelowTheControlsAfterIt) {
  auto* back = new TPanel(Main);
  // Hidden before it gets its parent, so that no window is made for it yet. Its creation order
  // still puts it below front.
  back->SetVisible(false);
  back->SetBounds(10, 10, 100, 100);
  back->SetColor(clRed);
  back->SetParent(Main);
  auto* front = new TPanel(Main);
  front->SetBounds(60, 60, 100, 100);
  front->SetColor(clBlue);
  front->SetParent(Main);
  sim::Process(30);
  EXPECT_FALSE(back->HandleAllocated());
  EXPECT_TRUE(front->HandleAllocated());

  back->SetVisible(true);
  sim::Process(30);
  ASSERT_TRUE(back->HandleAllocated());
  EXPECT_TRUE(sim::WidgetInPlace(back));
  // (30, 30) lies in back alone; (90, 90) is where the panels overlap, columns and rows 60 to 109.
  EXPECT_EQ(sim::ScreenPixel(Main, 30, 30), clRed);
  EXPECT_EQ(sim::ScreenPixel(Main, 90, 90), clBlue) << "the later sibling must stay on top";
  back->SetVisible(false);
  sim::Process(30);
  EXPECT_EQ(sim::ScreenPixel(Main, 30, 30), ColorToRGB(Main->Color()));
}

TEST(WindowTree, ShowingAFormNestedInAPanelKeepsItsSiblingsWidgets) {
  for (bool deeper : {false, true}) {
    SCOPED_TRACE(deeper ? "two panels deep" : "one panel deep");
    auto* root = new TForm(nullptr);
    auto* panel = new TPanel(root);
    panel->SetParent(root);
    TWinControl* holder = panel;
    if (deeper) {
      auto* inner = new TPanel(root);
      inner->SetParent(panel);
      holder = inner;
    }
    auto* button = new TButton(root);
    button->SetParent(holder);
    auto* nested = new TForm(root);
    nested->SetParent(holder);
    // Neither root nor the panels have been shown, so this call has to see to the windows of the
    // ancestors as well.
    nested->Show();
    sim::Process(20);
    for (TWinControl* c : {static_cast<TWinControl*>(panel), holder, static_cast<TWinControl*>(button)})
      EXPECT_TRUE(sim::WidgetInPlace(c)) << c->ClassName();
    // Asks for a repaint that may still be waiting when the tree goes; the last Process must not
    // run into the deleted button.
    button->Invalidate();
    delete root;
    sim::Process(20);
  }
}

TEST_F(FormWindows, MessageBoxesShowTheButtonsIconAndDefaultTheFlagsAsk) {
  // The button names are compared in order and listed alphabetically. MB_DEFBUTTON2 makes the
  // second button, No, the default; MB_DEFBUTTON3 on a box with two buttons falls back to the
  // first, OK. MB_SETFOREGROUND does not count as topmost.
  struct Case {
    uint32_t Flags;
    std::vector<std::string> Buttons;
    std::string Default, Icon;
    int Answer;
    bool TopMost;
  } cases[] = {
      {MB_OK, {"OK"}, "OK", "", IDOK, false},
      {MB_RETRYCANCEL | MB_ICONWARNING, {"Cancel", "Retry"}, "Retry", "warning", IDRETRY, false},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TOPMOST, {"No", "Yes"}, "No", "question", IDNO, true},
      {MB_OKCANCEL | MB_DEFBUTTON3 | MB_ICONERROR | MB_SETFOREGROUND, {"Cancel", "OK"}, "OK", "error", IDOK, false},
  };
  for (const auto& c : cases) {
    sim::TBoxSeen seen;
    // Set up before the call, because MessageBox does not return until the box is answered.
    sim::AnswerNextMessageBox(seen);
    EXPECT_EQ(Application->MessageBox("Text", "Caption", c.Flags), c.Answer) << c.Flags;
    EXPECT_EQ(seen.Buttons, c.Buttons) << c.Flags;
    EXPECT_EQ(seen.Default, c.Default) << c.Flags;
    EXPECT_EQ(seen.Icon, c.Icon) << c.Flags;
    EXPECT_EQ(seen.TopMost, c.TopMost) << c.Flags;
  }
}
