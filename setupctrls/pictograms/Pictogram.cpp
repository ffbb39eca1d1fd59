#include "Pictogram.h"

#include <cmath>

#include "Windows.h"

TPictogram::TPictogram(TComponent* AOwner)
    : TGraphicControl(AOwner), FTurnedBitmap(std::make_unique<TBitmap>()), FUprightBitmap(std::make_unique<TBitmap>()) {
  // The owner may paint the pictogram into another canvas.
  SetControlStyle(ControlStyle() | csReplicatable);
}

TPictogram::~TPictogram() = default;

void TPictogram::SetOrientation(TOrientationType Value) {
  if (Value == FOrientation) return;
  // Two crossings before a paint cancel: the stored size already fits again.
  if (IsSideways(Value) != IsSideways(FOrientation)) FSwapPending = !FSwapPending;
  FOrientation = Value;
  Invalidate();
}

namespace {

// The upright picture's grid offset for which, turned on its device pixels,
// its edges fall on the surface's at Place. The device mapping is symmetric
// about zero, so an axis the turn reverses is the surface's axis mirrored.
TPoint UprightGridOffset(TOrientationType Orientation, TPoint Place, int W, int H) {
  switch (Orientation) {
    case otDown: return TPoint{-(Place.X + W), -(Place.Y + H)};
    case otLeft: return TPoint{-(Place.Y + W), Place.X};
    case otRight: return TPoint{Place.Y, -(Place.X + H)};
    case otUp: break;
  }
  return Place;
}

}  // namespace

TCanvas& TPictogram::BeginUpright() {
  // Drawn as densely as the surface it goes to, each edge on the device pixel
  // the surface has there, so that it reaches a dense screen at full
  // resolution and is copied 1:1.
  const TCanvas* target = Canvas();
  FUprightBitmap->SetPixelsPerInch(target ? target->PixelsPerInch() : 96);
  FUprightBitmap->SetGridOffset(
      UprightGridOffset(FOrientation, target ? target->SurfacePlace() : TPoint{}, UprightWidth(), UprightHeight()));
  FUprightBitmap->SetSize(UprightWidth(), UprightHeight());
  return *FUprightBitmap->Canvas();
}

void TPictogram::Turn() {
  const TBitmap& src = *FUprightBitmap;
  FTurnedBitmap->SetPixelsPerInch(src.PixelsPerInch());
  FTurnedBitmap->SetGridOffset(Canvas() ? Canvas()->SurfacePlace() : TPoint{});
  if (FOrientation == otUp) {
    FTurnedBitmap->SetSize(src.Width(), src.Height());
    BitBlt(FTurnedBitmap->Canvas(), 0, 0, src.Width(), src.Height(), FUprightBitmap->Canvas(), 0, 0, SRCCOPY);
    return;
  }
  if (FOrientation == otDown)
    FTurnedBitmap->SetSize(src.Width(), src.Height());
  else
    FTurnedBitmap->SetSize(src.Height(), src.Width());
  // The turn works on device pixels.
  const int w = src.DeviceWidth(), h = src.DeviceHeight();
  if (w == 0 || h == 0) return;
  // Row by row through the pixel rows: these pictures are a few tens of pixels on a side.
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = src.ScanLine(y);
    switch (FOrientation) {
      case otDown: {
        uint32_t* out = FTurnedBitmap->ScanLine(h - 1 - y);
        for (int x = 0; x < w; ++x) out[w - 1 - x] = row[x];
        break;
      }
      case otLeft:  // the top edge becomes the left edge
        for (int x = 0; x < w; ++x) FTurnedBitmap->ScanLine(w - 1 - x)[y] = row[x];
        break;
      case otRight:  // the top edge becomes the right edge
        for (int x = 0; x < w; ++x) FTurnedBitmap->ScanLine(x)[h - 1 - y] = row[x];
        break;
      case otUp: break;
    }
  }
}

void TPictogram::FinishPaint() {
  Turn();
  if (FSwapPending) {
    FSwapPending = false;
    // Before the first paint the stored size already describes the turned
    // shape (a loaded layout); afterwards the control turns in place. The
    // size change brings the repaint that draws the new shape.
    if (FPaintedOnce) SetBounds(Left(), Top(), Height(), Width());
  }
  if (TCanvas* target = Canvas()) BitBlt(target, 0, 0, Width(), Height(), FTurnedBitmap->Canvas(), 0, 0, SRCCOPY);
  FPaintedOnce = true;
}

int RoundHalfEven(double X) {
  const double f = std::floor(X);
  const double rest = X - f;
  int i = static_cast<int>(f);
  if (rest > 0.5 || (rest == 0.5 && (i & 1) != 0)) ++i;
  return i;
}
