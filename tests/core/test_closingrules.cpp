// The popups' closing rules and the circles' enter and leave protocol, with
// the pointer moved a pixel at a time as a person moves it. A pointer that
// leaves the circle toward its popup may cross the bare board between them:
// the popup stays while it keeps to the way there and arrives in time.
#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

#include "CoreMain.h"

namespace {

enum class Step {
  OntoCircle,
  ClickCircle,
  JumpIntoPopup,
  OverPopupParts,
  OntoBoard,  // away from the popup
  OntoBoardFromPopup,
  OffEveryWindow,
  TowardPopup,  // a pixel a millisecond, into it
  TowardPopupSlowly,
  HalfwayToPopup,
  Aside,  // back and down, off the way to the popup
  Rest,
};

struct Path {
  const char* Name;
  std::vector<Step> Steps;
  bool ShownAtEnd;
  bool CheckedAtEnd;  // the menu entry's check mark: the group is pinned
};

void PrintTo(const Path& P, std::ostream* Out) { *Out << P.Name; }

// With a pointer the system can place, and with one it cannot (Wayland),
// where only the window under it knows where it is.
class ClosingRules : public CoreMain, public ::testing::WithParamInterface<std::tuple<Path, bool>> {
 protected:
  const Path& GetPath() const { return std::get<0>(GetParam()); }
  void FollowThePath();
};

// The same where the system cannot place windows and the popup is a panel
// inside the main window.
class ClosingRulesInPanels : public ClosingRules {
 protected:
  void ChooseManager(TTestWindowSystem::TManager& M) override {
    M.PlacesWindows = false;
    M.CompositorPlaces = true;
  }
};

TEST_P(ClosingRules, FollowThePointersPath) { FollowThePath(); }

TEST_P(ClosingRulesInPanels, FollowThePointersPath) {
  ASSERT_EQ(Form->SetSup->HelpForm()->Host(), Form);
  FollowThePath();
}

void ClosingRules::FollowThePath() {
  PutAwayHelp();
  Tws().Manager().PointerPlaceable = std::get<1>(GetParam());
  TBoardHighlight* circle = Form->IRQ;
  const TPoint centre = TTestWindowSystem::Centre(circle);
  // Below the circle: the popup lies to its right.
  const TPoint away = TTestWindowSystem::At(circle->Parent(), circle->Left() + circle->Width() / 2,
                                            circle->Top() + circle->Height() + 40);
  Tws().MovePointer(away);
  for (Step s : GetPath().Steps) {
    TPopupForm* popup = PopupOf(circle);
    const TPoint inside = popup ? TTestWindowSystem::At(popup, 4, popup->ClientHeight() / 2) : TPoint{};
    switch (s) {
      case Step::OntoCircle: Tws().MovePointer(centre); break;
      case Step::ClickCircle: Tws().Click(); break;
      case Step::JumpIntoPopup:
        ASSERT_NE(popup, nullptr);
        Tws().JumpPointer(TTestWindowSystem::At(popup, popup->ClientWidth() / 2, 4));
        break;
      case Step::OverPopupParts:
        ASSERT_NE(popup, nullptr);
        // Down the popup's middle: panel, memo, buttons and status bar, each a leave of its own.
        Tws().MovePointer(TTestWindowSystem::At(popup, popup->ClientWidth() / 2, popup->ClientHeight() - 2));
        Tws().MovePointer(TTestWindowSystem::At(popup, 30, popup->ClientHeight() - 30));
        ASSERT_TRUE(PopupShown(circle)) << "moving over the popup's own parts closed it";
        break;
      case Step::OntoBoard: Tws().MovePointer(away); break;
      case Step::OntoBoardFromPopup: Tws().JumpPointer(away); break;
      case Step::OffEveryWindow: Tws().JumpPointer({-50, -50}); break;
      case Step::TowardPopup:
      case Step::TowardPopupSlowly:
        ASSERT_NE(popup, nullptr);
        Tws().MovePointer(inside, s == Step::TowardPopup ? 1 : 12);
        break;
      case Step::HalfwayToPopup:
        ASSERT_NE(popup, nullptr);
        Tws().MovePointer({(centre.X + inside.X) / 2, (centre.Y + inside.Y) / 2});
        break;
      case Step::Aside: Tws().MovePointer({Tws().Pointer().X - 40, Tws().Pointer().Y + 80}); break;
      case Step::Rest: Tws().Advance(800); break;
    }
    // Still on the way: the popup waits.
    if (s == Step::HalfwayToPopup) {
      ASSERT_TRUE(PopupShown(circle)) << "closed on the way to it";
    }
    Tws().Advance(s == Step::HalfwayToPopup ? 50 : 300);
  }
  EXPECT_EQ(PopupShown(circle), GetPath().ShownAtEnd);
  TMenuItem* entry = Entry({"Settings", "IRQ Level"});
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Checked(), GetPath().CheckedAtEnd);
  if (!GetPath().ShownAtEnd) {
    EXPECT_FALSE(circle->Entered()) << "a closed popup leaves its group entered";
  }
}

const Path kPaths[] = {
    Path{"EnteredOnly", {Step::OntoCircle}, true, false},
    Path{"LeftForTheBoard", {Step::OntoCircle, Step::OntoBoard}, false, false},
    Path{"JumpedIntoThePopup", {Step::OntoCircle, Step::JumpIntoPopup, Step::OverPopupParts}, true, true},
    Path{"IntoThePopupAndOutOfIt",
         {Step::OntoCircle, Step::JumpIntoPopup, Step::OverPopupParts, Step::OntoBoardFromPopup},
         false,
         false},
    Path{"IntoThePopupAndOffEveryWindow", {Step::OntoCircle, Step::JumpIntoPopup, Step::OffEveryWindow}, false, false},
    Path{"ClickedThenLeft", {Step::OntoCircle, Step::ClickCircle, Step::OntoBoard}, true, true},
    Path{"ClickedThenThroughThePopupAndOut",
         {Step::OntoCircle, Step::ClickCircle, Step::JumpIntoPopup, Step::OverPopupParts, Step::OntoBoardFromPopup},
         true,
         true},
    Path{"ClosedAndEnteredAgain", {Step::OntoCircle, Step::OntoBoard, Step::OntoCircle}, true, false},
    Path{"TowardThePopupAndIn", {Step::OntoCircle, Step::TowardPopup, Step::OverPopupParts}, true, true},
    Path{"TowardThePopupInAndOut", {Step::OntoCircle, Step::TowardPopup, Step::OntoBoardFromPopup}, false, false},
    Path{"TowardThePopupThenAside", {Step::OntoCircle, Step::HalfwayToPopup, Step::Aside}, false, false},
    Path{"TowardThePopupTooSlowly", {Step::OntoCircle, Step::TowardPopupSlowly}, false, false},
    Path{"HalfwayThenResting", {Step::OntoCircle, Step::HalfwayToPopup, Step::Rest}, false, false}};

std::string PathName(const ::testing::TestParamInfo<std::tuple<Path, bool>>& Info) {
  return std::string(std::get<0>(Info.param).Name) + (std::get<1>(Info.param) ? "" : "_UnplacedPointer");
}

INSTANTIATE_TEST_SUITE_P(Table, ClosingRules, ::testing::Combine(::testing::ValuesIn(kPaths), ::testing::Bool()),
                         PathName);
INSTANTIATE_TEST_SUITE_P(Table, ClosingRulesInPanels,
                         ::testing::Combine(::testing::ValuesIn(kPaths), ::testing::Bool()), PathName);

}  // namespace

namespace {

class WayToThePopup : public CoreMain {
 protected:
  void EveryCircle(const std::vector<TBoardHighlight*>& Circles);
};

// As a panel inside the main window, where the system cannot place windows.
class WayToThePanel : public WayToThePopup {
 protected:
  void ChooseManager(TTestWindowSystem::TManager& M) override {
    M.PlacesWindows = false;
    M.CompositorPlaces = true;
  }
};

// From each circle in a straight line into its popup, a pixel a millisecond,
// as a hand moves: the popup is still there when the pointer arrives.
TEST_F(WayToThePopup, EveryCircleKeepsItsPopupForAPointerOnItsWayThere) {
  EveryCircle({Form->BaseB, Form->IRQ, Form->Load});
}
TEST_F(WayToThePanel, EveryCircleKeepsItsPopupForAPointerOnItsWayThere) {
  EveryCircle({Form->BaseB, Form->IRQ, Form->Load});
}

void WayToThePopup::EveryCircle(const std::vector<TBoardHighlight*>& Circles) {
  PutAwayHelp();
  for (TBoardHighlight* circle : Circles) {
    SCOPED_TRACE(circle->Name());
    const TPoint centre = TTestWindowSystem::Centre(circle);
    Tws().MovePointer(centre);
    Tws().Advance(50);
    TPopupForm* popup = PopupOf(circle);
    ASSERT_TRUE(PopupShown(circle));
    // The nearest point inside the popup, 4 px in from its edge.
    const TRect r = popup->ScreenBoundsRect();
    const TPoint inside{std::clamp(centre.X, r.Left + 4, r.Right - 5), std::clamp(centre.Y, r.Top + 4, r.Bottom - 5)};
    ASSERT_FALSE(r.Contains(centre)) << "the popup covers its circle";
    Tws().MovePointer(inside);
    Tws().Advance(800);
    EXPECT_TRUE(PopupShown(circle)) << "closed on the way from its circle";
    EXPECT_TRUE(popup->CloseOnLeave());
    // The popup's own rules from here on: out onto the board closes it.
    Tws().JumpPointer(TTestWindowSystem::At(Form, 5, Form->ClientHeight() - 5));
    Tws().Advance(50);
    EXPECT_FALSE(PopupShown(circle));
  }
}

// Off every window of the program after the pointer came into the popup from
// its circle: where the system can place the pointer the popup goes at once;
// where it cannot, it goes when no enter has come for the leave's wait, and
// stays when the pointer comes back within it.
TEST_F(CoreMain, OffEveryWindowThePopupGoesWhenTheLeaveIsKnown) {
  struct Case {
    const char* Name;
    bool Placeable;
    int BackAt;                        // ms after leaving: the pointer comes back into the popup; -1 for never
    bool ShownJustBefore, ShownAfter;  // at 249 ms, and from 250 ms on
  } cases[] = {
      {"placeable", true, -1, false, false},
      {"unplaced", false, -1, true, false},
      {"unplaced, back just in time", false, 249, true, true},
  };
  PutAwayHelp();
  TBoardHighlight* circle = Form->IRQ;
  // Below the circle, away from its popup.
  const TPoint below = TTestWindowSystem::At(circle->Parent(), circle->Left() + circle->Width() / 2,
                                             circle->Top() + circle->Height() + 40);
  const TPoint off{-5000, -5000};  // off the screen: the main window fills it
  ASSERT_EQ(Tws().WindowAt(off), nullptr) << "the corner is on a window";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tws().Manager().PointerPlaceable = c.Placeable;
    Tws().MovePointer(below);
    Tws().MovePointer(TTestWindowSystem::Centre(circle));
    TPopupForm* popup = PopupOf(circle);
    ASSERT_NE(popup, nullptr);
    const TPoint inside = TTestWindowSystem::At(popup, popup->ClientWidth() / 2, 4);
    Tws().JumpPointer(inside);
    Tws().Advance(300);
    ASSERT_TRUE(PopupShown(circle));
    const uint64_t left = Tws().Now();
    Tws().JumpPointer(off);
    if (c.BackAt >= 0) {
      Tws().Advance(static_cast<uint32_t>(left + c.BackAt - Tws().Now()));
      Tws().JumpPointer(inside);
    }
    Tws().Advance(static_cast<uint32_t>(left + 249 - Tws().Now()));
    EXPECT_EQ(PopupShown(circle), c.ShownJustBefore);
    Tws().Advance(1);
    EXPECT_EQ(PopupShown(circle), c.ShownAfter);
    Tws().Advance(1000);
    EXPECT_EQ(PopupShown(circle), c.ShownAfter);
    // Away for good before the next case.
    Tws().Manager().PointerPlaceable = true;
    Tws().JumpPointer(below);
    Tws().Advance(300);
    ASSERT_FALSE(PopupShown(circle));
  }
}

}  // namespace
