#include "PointerCorridor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using TPoints = std::vector<TPoint>;

long long Cross(const TPoint& O, const TPoint& A, const TPoint& B) {
  return static_cast<long long>(A.X - O.X) * (B.Y - O.Y) - static_cast<long long>(A.Y - O.Y) * (B.X - O.X);
}

// The convex hull, counter-clockwise in screen terms (y down), without
// repeated or collinear points.
TPoints Hull(TPoints P) {
  std::sort(P.begin(), P.end(), [](const TPoint& A, const TPoint& B) { return A.X != B.X ? A.X < B.X : A.Y < B.Y; });
  P.erase(std::unique(P.begin(), P.end()), P.end());
  if (P.size() < 3) return P;
  TPoints h(2 * P.size());
  size_t k = 0;
  for (const TPoint& p : P) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p) <= 0) --k;
    h[k++] = p;
  }
  for (size_t i = P.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(h[k - 2], h[k - 1], P[i]) <= 0) --k;
    h[k++] = P[i];
  }
  h.resize(k - 1);
  return h;
}

// The corners of a rectangle whose right and bottom edges lie outside it.
void AddCorners(const TRect& R, TPoints& P) {
  P.push_back({R.Left, R.Top});
  P.push_back({R.Right - 1, R.Top});
  P.push_back({R.Right - 1, R.Bottom - 1});
  P.push_back({R.Left, R.Bottom - 1});
}

// Within Slack of the hull: on the inner side of every edge, or no farther
// than Slack outside it.
bool Near(const TPoints& Hull, const TPoint& P, int Slack) {
  if (Hull.size() < 3) return false;
  for (size_t i = 0; i < Hull.size(); ++i) {
    const TPoint& a = Hull[i];
    const TPoint& b = Hull[(i + 1) % Hull.size()];
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (static_cast<double>(Cross(a, b, P)) < -Slack * length) return false;
  }
  return true;
}

}  // namespace

bool TPointerCorridor::LeftToward(const TRect& Source, const TPoint& From, const TRect& Target) {
  const TRect reach = Rect(Source.Left - kReach, Source.Top - kReach, Source.Right + kReach, Source.Bottom + kReach);
  if (!reach.Contains(From)) return false;
  // From the middle, a leave near a corner of the circle is judged with
  // twice the slack: a hand starts its way before it is lined up.
  TPoints points{{(Source.Left + Source.Right) / 2, (Source.Top + Source.Bottom) / 2}};
  AddCorners(Target, points);
  return Near(Hull(points), From, 2 * kSlack);
}

bool TPointerCorridor::Holds(const TPoint& P) const {
  TPoints points{FFrom};
  AddCorners(FTarget, points);
  return Near(Hull(points), P, kSlack);
}
