/*
 * Works out a panel's frame geometry: which part a point hits, and where a drag takes the bounds.
 * TDrag reads the same part bits that PartAt returns, and a caption drag goes through KeepWithin.
 * Nothing here moves a window; callers apply the returned rectangle.
 */
#include "FloatingPanel.h"

#include <algorithm>

namespace panel {

TRect CloseBox(int Width) {
  // A square as high as the caption, 2 px inside it.
  return Rect(Width - kEdge - kCaptionHeight + 2, kEdge + 2, Width - kEdge - 2, kEdge + kCaptionHeight - 2);
}

TParts PartAt(const TPoint& Outer, int Width, int Height) {
  if (!Rect(0, 0, Width, Height).Contains(Outer)) return ptClient;
  TParts parts = 0;
  if (Outer.X < kEdge) parts |= ptLeft;
  if (Outer.X >= Width - kEdge) parts |= ptRight;
  if (Outer.Y < kEdge) parts |= ptTop;
  if (Outer.Y >= Height - kEdge) parts |= ptBottom;
  // Edges win over the caption, and a corner sets two bits: point (2, 2) gives ptLeft | ptTop, 3.
  if (parts) return parts;
  if (Outer.Y < kEdge + kCaptionHeight) return CloseBox(Width).Contains(Outer) ? ptCloseBox : ptCaption;
  return ptClient;
}

TRect KeepWithin(const TRect& Bounds, const TRect& Area) {
  const int w = Bounds.Width(), h = Bounds.Height();
  int left = Bounds.Left, top = Bounds.Top;
  // The left edge is clamped last, so it wins when the panel is wider than the area.
  if (left + w > Area.Right) left = Area.Right - w;
  if (left < Area.Left) left = Area.Left;
  if (top + h > Area.Bottom) top = Area.Bottom - h;
  if (top < Area.Top) top = Area.Top;
  return Bounds.Left == left && Bounds.Top == top ? Bounds : ::Bounds(left, top, w, h);
}

TDrag::TDrag(TParts What, const TRect& Bounds, const TPoint& Start, const TPoint& MinSize, const TPoint& MaxSize,
             const TRect& Area)
    : FWhat(What), FBounds(Bounds), FStart(Start), FMin(MinSize), FMax(MaxSize), FArea(Area) {}

// Offsets count from the start of the drag, not the previous call, so a pointer that overshoots a
// limit and returns loses nothing.
TRect TDrag::At(const TPoint& Pointer) const {
  const int dx = Pointer.X - FStart.X, dy = Pointer.Y - FStart.Y;
  if (FWhat == ptCaption)
    return KeepWithin(Bounds(FBounds.Left + dx, FBounds.Top + dy, FBounds.Width(), FBounds.Height()), FArea);
  if (!(FWhat & kEdges)) return FBounds;
  // Each dragged edge follows the pointer, no nearer the opposite edge than
  // the smallest size allows, no farther than the largest, and not out of the area.
  const auto span = [](int Min, int Max, int Grown) { return std::max(Min, Max > 0 ? std::min(Max, Grown) : Grown); };
  TRect r = FBounds;
  if (FWhat & ptLeft) {
    const int right = FBounds.Right;
    // The right edge stays put: from 100..300 with minimum 120, dx 150 leaves 50, raised to 120,
    // so Left becomes 180.
    r.Left = right - span(FMin.X, FMax.X, right - std::max(FArea.Left, FBounds.Left + dx));
  } else if (FWhat & ptRight) {
    r.Right = r.Left + span(FMin.X, FMax.X, std::min(FArea.Right, FBounds.Right + dx) - r.Left);
  }
  if (FWhat & ptTop) {
    const int bottom = FBounds.Bottom;
    r.Top = bottom - span(FMin.Y, FMax.Y, bottom - std::max(FArea.Top, FBounds.Top + dy));
  } else if (FWhat & ptBottom) {
    r.Bottom = r.Top + span(FMin.Y, FMax.Y, std::min(FArea.Bottom, FBounds.Bottom + dy) - r.Top);
  }
  return r;
}

}  // namespace panel
