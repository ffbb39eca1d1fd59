// The way from a circle to its popup. A pointer that leaves a circle on the
// popup's side and heads for the popup may cross bare board on the way; as
// long as it stays in the triangle from where it left the circle to the
// popup's edges, it is on its way there.
#pragma once

#include "Types.h"

class TPointerCorridor {
 public:
  // How far outside the exact shapes a point still counts: a hand moving
  // toward a window does not hold a straight line. A leave reported farther
  // than kReach from the circle was a jump, not a way out of it.
  static constexpr int kSlack = 6;
  static constexpr int kReach = 24;

  TPointerCorridor(const TPoint& From, const TRect& Target) : FFrom(From), FTarget(Target) {}
  // Whether a pointer at From, just outside Source, left it toward Target:
  // the point lies near Source, in the triangle from Source's middle to Target.
  static bool LeftToward(const TRect& Source, const TPoint& From, const TRect& Target);
  // Whether P lies on the way: in the hull of the start point and the target.
  bool Holds(const TPoint& P) const;

 private:
  TPoint FFrom;
  TRect FTarget;
};
