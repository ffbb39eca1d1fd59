// A form shown as a panel inside its host's client area, where the window
// system cannot place top-level windows: the frame the layer draws around it
// (a thin caption with the title and a close box, and edges that resize it),
// what a point of that frame does, and where moving or resizing it goes.
// Pure rules in one set of coordinates, the screen's, as the panel's bounds,
// the pointer that drags it and the area it is kept in all are.
#pragma once

#include <cstdint>

#include "Types.h"

namespace panel {

// The caption's height, and the width of the edges that resize a panel.
constexpr int kCaptionHeight = 18;
constexpr int kEdge = 4;

// Between the outer edge and the client area.
constexpr TRect Margins() { return TRect{kEdge, kEdge + kCaptionHeight, kEdge, kEdge}; }

// What a point of a panel is on: its client area, the caption, the close box,
// or an edge or two (a corner).
enum TPart : uint8_t {
  ptClient = 0,
  ptLeft = 1,
  ptTop = 2,
  ptRight = 4,
  ptBottom = 8,
  ptCaption = 16,
  ptCloseBox = 32,
};
using TParts = uint8_t;
constexpr TParts kEdges = ptLeft | ptTop | ptRight | ptBottom;

// The close box, at the caption's right end, in the panel's outer coordinates.
TRect CloseBox(int Width);
// The part at a point of a panel of the given outer size (outer coordinates);
// ptClient also for a point outside it.
TParts PartAt(const TPoint& Outer, int Width, int Height);

// Bounds moved (never resized) so that they lie inside Area; too large for
// it, the panel keeps its left and top edges inside, where its caption is.
TRect KeepWithin(const TRect& Bounds, const TRect& Area);

// A move (the caption) or a resize (edges) begun with the pointer at Start
// on a panel whose bounds were Bounds. Resizing stops at the smallest size
// and at the largest (0: none); either way the panel stays inside Area.
class TDrag {
 public:
  TDrag(TParts What, const TRect& Bounds, const TPoint& Start, const TPoint& MinSize, const TPoint& MaxSize,
        const TRect& Area);
  TParts What() const { return FWhat; }
  // The panel's bounds with the pointer at Pointer.
  TRect At(const TPoint& Pointer) const;

 private:
  TParts FWhat;
  TRect FBounds;
  TPoint FStart, FMin, FMax;
  TRect FArea;
};

}  // namespace panel
