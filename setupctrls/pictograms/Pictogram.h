// The common ground of the hardware pictograms: each draws its picture upright
// into an off-screen bitmap, turns it to its orientation and reaches the
// screen in one block copy.
#pragma once

#include <memory>

#include "Controls.h"
#include "Graphics.h"
#include "Orientation.h"

class TPictogram : public TGraphicControl {
  VCL_CLASS(TPictogram)
 public:
  explicit TPictogram(TComponent* AOwner);
  ~TPictogram() override;

  TOrientationType Orientation() const { return FOrientation; }
  // A change between the upright and the sideways pair asks the next paint to
  // exchange Width and Height, so that a shown pictogram turns in place.
  void SetOrientation(TOrientationType Value);

  // For inspection: the picture in the control's shape, the picture as drawn,
  // and the swap state.
  const TBitmap& TurnedBitmap() const { return *FTurnedBitmap; }
  const TBitmap& UprightBitmap() const { return *FUprightBitmap; }
  bool SwapPending() const { return FSwapPending; }
  bool PaintedOnce() const { return FPaintedOnce; }

 protected:
  // The unturned drawing area.
  int UprightWidth() const { return IsSideways(FOrientation) ? Height() : Width(); }
  int UprightHeight() const { return IsSideways(FOrientation) ? Width() : Height(); }
  // Sizes the upright bitmap to the upright frame and gives its canvas.
  TCanvas& BeginUpright();
  // Turns the upright picture, applies a pending swap, copies the result onto
  // the control's canvas and records the first paint.
  void FinishPaint();

 private:
  void Turn();

  TOrientationType FOrientation = otUp;
  std::unique_ptr<TBitmap> FTurnedBitmap;
  std::unique_ptr<TBitmap> FUprightBitmap;
  bool FSwapPending = false;
  bool FPaintedOnce = false;
};

// Nearest integer, an exact half going to the even neighbour.
int RoundHalfEven(double X);
