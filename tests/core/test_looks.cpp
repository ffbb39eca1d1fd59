// What the board's window shows of a circle as the pointer enters it: read
// from the picture the board last painted into its window, so that a look
// that changes without asking for a repaint stays unseen.
#include "CoreMain.h"

namespace {

using Looks = CoreMain;

// A point on the ring, where the looks differ most: the left of the ellipse,
// seven eighths of the way out from its middle.
TColor RingPixel(TMainForm* Form, TBoardHighlight* Circle) {
  Tws().Settle();
  return Tws().PixelAt(Form->BoardImage1, Circle->Left() + Circle->Width() / 16, Circle->Top() + Circle->Height() / 2);
}

TEST_F(Looks, TheBoardShowsTheLitLookOfACircleThePointerEntered) {
  PutAwayHelp();
  // Without a popup, nothing else (the popup's activation brings the group to
  // the front, which repaints it) repaints the circle on its behalf.
  TBoardHighlight* circle = Form->IRQ;
  circle->SetCreatePopup(false);
  const TColor plain = RingPixel(Form, circle);
  Tws().MovePointer(TTestWindowSystem::Centre(circle));
  Tws().Advance(50);
  ASSERT_TRUE(circle->Entered());
  EXPECT_NE(RingPixel(Form, circle), plain) << "entering the circle left its plain look on the screen";
}

}  // namespace
