// The popups' closing rules and the circles' enter and leave protocol, with
// the pointer moved a pixel at a time as a person moves it.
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
  OntoBoard,
  OntoBoardFromPopup,
  OffEveryWindow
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
};

TEST_P(ClosingRules, FollowThePointersPath) {
  PutAwayHelp();
  Tws().Manager().PointerPlaceable = std::get<1>(GetParam());
  TBoardHighlight* circle = Form->IRQ;
  const TPoint centre = TTestWindowSystem::Centre(circle);
  Tws().MovePointer(BoardBeside(circle, 60));
  for (Step s : GetPath().Steps) {
    TPopupForm* popup = PopupOf(circle);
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
      case Step::OntoBoard: Tws().MovePointer(BoardBeside(circle, 60)); break;
      case Step::OntoBoardFromPopup: Tws().JumpPointer(BoardBeside(circle, 60)); break;
      case Step::OffEveryWindow: Tws().JumpPointer({-50, -50}); break;
    }
    Tws().Advance(300);
  }
  EXPECT_EQ(PopupShown(circle), GetPath().ShownAtEnd);
  TMenuItem* entry = Entry({"Settings", "IRQ Level"});
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Checked(), GetPath().CheckedAtEnd);
  if (!GetPath().ShownAtEnd) {
    EXPECT_FALSE(circle->Entered()) << "a closed popup leaves its group entered";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosingRules,
    ::testing::Combine(
        ::testing::Values(
            Path{"EnteredOnly", {Step::OntoCircle}, true, false},
            Path{"LeftForTheBoard", {Step::OntoCircle, Step::OntoBoard}, false, false},
            Path{"JumpedIntoThePopup", {Step::OntoCircle, Step::JumpIntoPopup, Step::OverPopupParts}, true, true},
            Path{"IntoThePopupAndOutOfIt",
                 {Step::OntoCircle, Step::JumpIntoPopup, Step::OverPopupParts, Step::OntoBoardFromPopup},
                 false,
                 false},
            Path{"IntoThePopupAndOffEveryWindow",
                 {Step::OntoCircle, Step::JumpIntoPopup, Step::OffEveryWindow},
                 false,
                 false},
            Path{"ClickedThenLeft", {Step::OntoCircle, Step::ClickCircle, Step::OntoBoard}, true, true},
            Path{"ClickedThenThroughThePopupAndOut",
                 {Step::OntoCircle, Step::ClickCircle, Step::JumpIntoPopup, Step::OverPopupParts,
                  Step::OntoBoardFromPopup},
                 true,
                 true},
            Path{"ClosedAndEnteredAgain", {Step::OntoCircle, Step::OntoBoard, Step::OntoCircle}, true, false}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Path, bool>>& Info) {
      return std::string(std::get<0>(Info.param).Name) + (std::get<1>(Info.param) ? "" : "_UnplacedPointer");
    });

}  // namespace
