// Where the keyboard goes when windows come and go, and circles that must
// open their popup whatever order the window system's events came in.
#include "CoreMain.h"

namespace {

using FocusRules = CoreMain;

TEST_F(FocusRules, TheMainWindowGetsTheKeyboardBackWhenThePopupThatHadItCloses) {
  // With and without a manager: a bare X server gives the keyboard of a
  // window that goes to nobody, and Alt+F would then do nothing.
  for (bool manager : {true, false}) {
    SCOPED_TRACE(manager ? "under a window manager" : "on a bare X server");
    PutAwayHelp();
    Tws().Manager().Present = manager;
    Entry({"Settings", "IRQ Level"})->Click();
    Tws().Settle();
    TPopupForm* popup = PopupOf(Form->IRQ);
    ASSERT_TRUE(PopupShown(Form->IRQ));
    ASSERT_EQ(Tws().FocusedForm(), popup);
    Tws().Key(27);
    Tws().Advance(50);
    EXPECT_FALSE(PopupShown(Form->IRQ)) << "Escape left the popup up";
    EXPECT_EQ(Tws().FocusedForm(), Form) << "no window of the program holds the keyboard";
    EXPECT_TRUE(Form->Active());
  }
}

TEST_F(FocusRules, AClosedPopupGivesTheKeyboardToTheWindowThatHadItBefore) {
  PutAwayHelp();
  Tws().Manager().Present = false;
  Entry({"Settings", "IRQ Level"})->Click();
  Entry({"Settings", "Load"})->Click();
  Tws().Settle();
  ASSERT_EQ(Tws().FocusedForm(), PopupOf(Form->Load));
  Tws().Key(27);
  Tws().Advance(50);
  EXPECT_EQ(Tws().FocusedForm(), PopupOf(Form->IRQ));
}

TEST_F(FocusRules, ACircleWhosePopupIsNotShowingOpensItOnTheNextEntry) {
  // A pinned popup that the window manager minimised, or that went some
  // other way than its close: its group stays entered, and no entry may
  // find it so and do nothing.
  PutAwayHelp();
  Tws().MovePointer(TTestWindowSystem::Centre(Form->BaseB));
  Tws().Click();
  Tws().Advance(50);
  TPopupForm* popup = PopupOf(Form->BaseB);
  ASSERT_TRUE(PopupShown(Form->BaseB));
  Tws().Minimise(popup);
  ASSERT_FALSE(PopupShown(Form->BaseB));
  Tws().MovePointer(BoardBeside(Form->BaseB, 60));
  Tws().Advance(50);
  for (TBoardHighlight* circle : {Form->BaseA, Form->BaseB, Form->BaseC, Form->BaseD}) {
    SCOPED_TRACE(circle->Name());
    Tws().MovePointer(TTestWindowSystem::Centre(circle));
    Tws().Advance(50);
    EXPECT_TRUE(PopupShown(circle)) << "a circle whose popup was not showing did not open it";
    EXPECT_NE(popup->WindowState(), wsMinimized);
    Tws().MovePointer(BoardBeside(circle, 60));
    Tws().Advance(50);
    EXPECT_FALSE(PopupShown(circle));
  }
}

}  // namespace

namespace {

TEST_F(FocusRules, TabGoesRoundThePopupBothWaysAndSelectsTheTextOfTheBoxItReaches) {
  PutAwayHelp();
  struct Case {
    const char* Entry;
    TBoardHighlight* Circle;
    TWinControl* First;
  };
  for (const Case& c :
       {Case{"IRQ Level", Form->IRQ, Form->IRQBox}, Case{"Base Address", Form->BaseA, Form->BaseEdit}}) {
    SCOPED_TRACE(c.Entry);
    Entry({"Settings", c.Entry})->Click();
    Tws().Settle();
    TPopupForm* popup = PopupOf(c.Circle);
    ASSERT_EQ(Tws().FocusedForm(), popup);
    auto child = [&](const char* Name) { return dynamic_cast<TWinControl*>(popup->FindComponent(Name)); };
    const std::vector<TWinControl*> ring = {c.First, child("PreviousButton"), child("NextButton"), child("DoneButton"),
                                            child("StatusMemo")};
    ASSERT_EQ(Tws().FocusedControl(), ring[0]);
    Form->BaseEdit->SetText("2F8");
    std::vector<TWinControl*> forward, backward;
    for (size_t i = 0; i < ring.size(); ++i) {
      Tws().Key(9);
      forward.push_back(Tws().FocusedControl());
    }
    // The panel came into the popup first: its controls lead the ring.
    EXPECT_EQ(forward, std::vector<TWinControl*>({ring[1], ring[2], ring[3], ring[4], ring[0]}));
    if (c.First == Form->BaseEdit) {
      EXPECT_EQ(Form->BaseEdit->SelLength(), 3) << "Tab into the box left its text unselected";
    }
    for (size_t i = 0; i < ring.size(); ++i) {
      Tws().Key(9, ssShift);
      backward.push_back(Tws().FocusedControl());
    }
    EXPECT_EQ(backward, std::vector<TWinControl*>({ring[4], ring[3], ring[2], ring[1], ring[0]}));
    Tws().Key(27);
  }
}

}  // namespace

namespace {

// The pointer rests on the Load circle as the program starts: the hover opens
// its popup, which takes the keyboard; the help window then shows over the
// circle and the popup closes. The manager grants activations a moment after
// they are asked for: the help window's ask is on its way when the popup goes,
// and nothing may ask for another window after it.
class StartWithThePointerOnACircle : public CoreMain {
 protected:
  void ChooseManager(TTestWindowSystem::TManager& M) override { M.ActivationDelayMs = 30; }
  void BeforeHelp() override {
    Tws().JumpPointer(TTestWindowSystem::Centre(Form->Load));
    Tws().Advance(40);
    ASSERT_TRUE(PopupShown(Form->Load));
    ASSERT_EQ(Tws().FocusedForm(), PopupOf(Form->Load));
  }
};

TEST_F(StartWithThePointerOnACircle, TheHelpWindowGetsTheKeyboardAndKeepsIt) {
  Tws().Advance(500);
  EXPECT_FALSE(PopupShown(Form->Load)) << "the help window did not cover the circle";
  EXPECT_EQ(Tws().FocusedForm(), Help()) << "the keyboard is not in the help window";
  Tws().Advance(1000);
  EXPECT_EQ(Tws().FocusedForm(), Help()) << "the help window did not keep the keyboard";
  Tws().Key(13);
  EXPECT_EQ(Help(), nullptr) << "Enter did not start the tour";
}

}  // namespace

namespace {

// The keyboard always lands on a control that shows it.
TEST_F(FocusRules, TheKeyboardLandsOnAControlThatShowsIt) {
  // The help window opens with its Start button focused.
  ASSERT_NE(Help(), nullptr);
  EXPECT_EQ(Tws().FocusedControl(), Help()->StartButton);
  PutAwayHelp();

  // A press on a jumper, with the keyboard on Done, gives it to the panel's
  // first control, not to the panel, which shows no focus.
  Entry({"Settings", "IRQ Level"})->Click();
  Tws().Settle();
  TPopupForm* popup = PopupOf(Form->IRQ);
  auto* done = dynamic_cast<TWinControl*>(popup->FindComponent("DoneButton"));
  auto* next = dynamic_cast<TWinControl*>(popup->FindComponent("NextButton"));
  done->SetFocus();
  ASSERT_EQ(Tws().FocusedControl(), done);
  TControl* jumper = Form->IRQJumpers.at(3);
  Tws().JumpPointer(TTestWindowSystem::Centre(jumper));
  Tws().Click();
  EXPECT_EQ(Tws().FocusedControl(), Form->IRQBox);
  // Pressed again with the keyboard inside the panel, it stays where it is.
  Form->IRQBox->SetFocus();
  Tws().Click();
  EXPECT_EQ(Tws().FocusedControl(), Form->IRQBox);

  // Shown again from the menu after the keyboard was on Next, the popup puts
  // it on the panel's first control.
  next->SetFocus();
  Tws().Key(27);
  ASSERT_FALSE(PopupShown(Form->IRQ));
  Entry({"Settings", "IRQ Level"})->Click();
  Tws().Settle();
  EXPECT_EQ(Tws().FocusedControl(), Form->IRQBox) << Tws().FocusedControl()->Name();
}

}  // namespace
