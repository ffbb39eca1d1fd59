// The way from a circle to its popup, as geometry.
#include <gtest/gtest.h>

#include "PointerCorridor.h"

namespace {

// A circle at 100..160 x 100..140 and its popup to the right, 300..500 x 50..250.
const TRect kCircle = Rect(100, 100, 160, 140);
const TRect kPopup = Rect(300, 50, 500, 250);

TEST(PointerCorridor, OnlyALeaveTowardThePopupAndCloseToTheCircleStartsTheWay) {
  struct Case {
    TPoint From;
    bool Toward;
  } cases[] = {
      {{160, 120}, true},   // out of the right edge, straight at it
      {{160, 101}, true},   // the right edge's top: the popup reaches higher
      {{165, 139}, true},   // a few pixels out, still on its side
      {{130, 140}, false},  // out of the bottom edge
      {{130, 99}, false},   // out of the top edge
      {{99, 120}, false},   // out of the left edge, away from it
      {{200, 120}, false},  // a jump, 40 px from the circle
  };
  for (const Case& c : cases)
    EXPECT_EQ(TPointerCorridor::LeftToward(kCircle, c.From, kPopup), c.Toward) << c.From.X << "," << c.From.Y;
}

TEST(PointerCorridor, TheWayIsTheTriangleToThePopupWithALittleSlack) {
  const TPointerCorridor way({160, 120}, kPopup);
  EXPECT_TRUE(way.Holds({230, 120}));
  EXPECT_TRUE(way.Holds({230, 90}));   // toward the popup's top
  EXPECT_TRUE(way.Holds({299, 60}));   // at its edge
  EXPECT_TRUE(way.Holds({163, 124}));  // a hand's wobble beside the start
  EXPECT_FALSE(way.Holds({170, 160}));
  EXPECT_FALSE(way.Holds({150, 120}));  // back behind the start
  EXPECT_FALSE(way.Holds({230, 40}));   // above the way
}

}  // namespace
