// Where the windows go under window managers that frame them late, make a
// 1 x 1 frame first, or are not there at all: the placement rules of the core
// with the test window system playing the manager.
#include <string>

#include "CoreMain.h"
#include "WindowPlacement.h"

namespace {

struct Manager {
  const char* Name;
  bool Present;
  uint32_t FrameDelayMs;
  bool TinyFirstFrame;
};

void PrintTo(const Manager& M, std::ostream* Out) { *Out << M.Name; }

class Placement : public CoreMain, public ::testing::WithParamInterface<Manager> {
 protected:
  void ChooseManager(TTestWindowSystem::TManager& M) override {
    M.Present = GetParam().Present;
    M.FrameDelayMs = GetParam().FrameDelayMs;
    M.TinyFirstFrame = GetParam().TinyFirstFrame;
  }
  void SetUp() override {
    CoreMain::SetUp();
    PutAwayHelp();
  }
  TPopupForm* Open(TBoardHighlight* Circle, const char* Entry) {
    this->Entry({"Settings", Entry})->Click();
    Tws().Advance(500);
    return PopupOf(Circle);
  }
  void Close(TPopupForm* Popup) {
    Popup->Close();
    Tws().Advance(500);
  }
};

TEST_P(Placement, APopupShownAgainComesBackWhereItWasAndWhereTheUserPutIt) {
  TPopupForm* irq = Open(Form->IRQ, "IRQ Level");
  ASSERT_NE(irq, nullptr);
  const TRect first = Tws().WindowOuter(irq);
  const TRect client = Tws().WindowClient(irq);
  EXPECT_EQ(irq->BoundsRect(), first) << "the form does not know where its window is";
  for (int round = 0; round < 2; ++round) {
    Close(irq);
    ASSERT_EQ(Open(Form->IRQ, "IRQ Level"), irq);
    EXPECT_EQ(Tws().WindowOuter(irq), first) << "shown again, round " << round;
    EXPECT_EQ(Tws().WindowClient(irq).Width(), client.Width());
    EXPECT_EQ(Tws().WindowClient(irq).Height(), client.Height());
  }
  Tws().UserMove(irq, {600, 300});
  Tws().Advance(500);
  const TRect moved = Tws().WindowOuter(irq);
  ASSERT_EQ(moved.Left, 600);
  Close(irq);
  Open(Form->IRQ, "IRQ Level");
  EXPECT_EQ(Tws().WindowOuter(irq), moved) << "a popup the user moved came back elsewhere";
  EXPECT_EQ(irq->BoundsRect(), moved);
}

TEST_P(Placement, AWindowPlacedByTheSystemLeavesTheMenuBarFree) {
  Entry({"Help", "Technical Support"})->Click();
  Tws().Advance(500);
  TCustomForm* support = nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Caption() == "Technical Support" && Screen->Forms(i)->Visible()) support = Screen->Forms(i);
  ASSERT_NE(support, nullptr);
  const TPoint menuBottom = Form->ClientOrigin();
  EXPECT_GE(Tws().WindowOuter(support).Top, menuBottom.Y)
      << "the window covers the main window's menu bar, which ends at row " << menuBottom.Y;
  const TRect area = Tws().WorkArea();
  EXPECT_TRUE(IntersectRect(Tws().WindowOuter(support), area) == Tws().WindowOuter(support)) << "off the screen";
}

TEST_P(Placement, AResizeRightAfterAnUnmaximiseWins) {
  if (!GetParam().Present) GTEST_SKIP() << "without a manager nothing maximises or restores a window";
  // Heard of at once, and heard of only after the program has looked at the
  // window again: the X server had the user's size while the toolkit still
  // believed the restored one.
  struct Case {
    uint32_t NoticeMs;
    int Width, Height;
  };
  for (const Case c : {Case{0, 459, 909}, Case{TWindowPlacement::kSettleWait + 10, 521, 877}}) {
    SCOPED_TRACE("the toolkit hears of a resize after " + std::to_string(c.NoticeMs) + " ms");
    if (Form->WindowState() != wsMaximized) {
      Tws().Maximise(Form);
      Tws().Advance(500);
    }
    Tws().Restore(Form);
    Tws().Advance(300);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    Tws().Manager().NoticeDelayMs = c.NoticeMs;
    // Within the time a restore takes to settle, the user's sizes, last of a burst.
    for (int w = 400; w <= c.Width; ++w) Tws().UserResize(Form, w, c.Height);
    Tws().Advance(3000);
    Tws().Manager().NoticeDelayMs = 0;
    EXPECT_EQ(Tws().WindowClient(Form).Width(), c.Width);
    EXPECT_EQ(Tws().WindowClient(Form).Height(), c.Height);
    EXPECT_EQ(Form->BoundsRect(), Tws().WindowOuter(Form));
  }
}

TEST_P(Placement, AnUnmaximiseComesBackToTheNormalSizeThoughTheManagerDropsTheFirstAsks) {
  if (!GetParam().Present) GTEST_SKIP() << "without a manager nothing maximises or restores a window";
  Tws().Restore(Form);
  Tws().Advance(1000);
  Tws().UserResize(Form, 700, 500);
  Tws().Advance(1000);
  Tws().Maximise(Form);
  Tws().Advance(1000);
  // Given the maximised size back, the program asks for its own, and asks
  // again while the manager drops the asks unheard.
  Tws().Manager().RestoreKeepsMaximisedSize = true;
  Tws().Manager().BusyAfterRestoreMs = 2 * TWindowPlacement::kSettleWait;
  Tws().Restore(Form);
  Tws().Advance(3000);
  EXPECT_EQ(Form->WindowState(), wsNormal);
  EXPECT_EQ(Tws().WindowClient(Form).Width(), 700);
  EXPECT_EQ(Tws().WindowClient(Form).Height(), 500);
  EXPECT_EQ(Tws().WindowOuter(Form), Form->BoundsRect());
}

INSTANTIATE_TEST_SUITE_P(Managers, Placement,
                         ::testing::Values(Manager{"Framing", true, 0, false},
                                           Manager{"FramingLateWithATinyFrameFirst", true, 120, true},
                                           Manager{"NoManager", false, 0, false}),
                         [](const ::testing::TestParamInfo<Manager>& Info) { return std::string(Info.param.Name); });

}  // namespace

namespace {

// A manager that puts windows elsewhere than asked, and a compositor that
// places the windows left to the system itself: the forms follow where their
// windows are, and the program asks the compositor for no place.
class ManagerWithAWill : public CoreMain {
 protected:
  void ChooseManager(TTestWindowSystem::TManager& M) override {
    M.CompositorPlaces = true;
    M.Place = [this](const TCustomForm* Form, const TPoint& Asked) {
      Asks.push_back(Form->Caption());
      return TPoint{Asked.X + 50, Asked.Y + 30};
    };
  }
  std::vector<std::string> Asks;
};

TEST_F(ManagerWithAWill, FormsFollowWhereTheirWindowsWentAndAWindowLeftToTheSystemAsksNoPlace) {
  PutAwayHelp();
  Entry({"Settings", "IRQ Level"})->Click();
  Tws().Advance(500);
  TPopupForm* popup = PopupOf(Form->IRQ);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->BoundsRect(), Tws().WindowOuter(popup)) << "the form does not know where its window is";
  Asks.clear();
  Entry({"Help", "Technical Support"})->Click();
  Tws().Advance(500);
  for (const std::string& caption : Asks) EXPECT_NE(caption, "Technical Support") << "asked the compositor for a place";
}

}  // namespace
