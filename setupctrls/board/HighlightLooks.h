// What a highlight circle shows: a translucent ring blended over the picture
// under it, prepared once in three strengths (plain, lit, bright), so that a
// repaint is one block copy and never a per-pixel blend. The plain look is
// made with the picture; the lit and bright ones, which no circle shows
// before the pointer comes, when they are first asked for.
#pragma once

#include <cstdint>
#include <memory>

#include "Graphics.h"

// The ordinal is stored as one byte.
enum THighlightType : uint8_t { htOptions, htSettings, htCalibration };

class THighlightLooks {
 public:
  THighlightLooks();
  ~THighlightLooks();

  // The type's ring colour and three strengths.
  void SetType(THighlightType Type);
  TColor RingColor() const { return FRingColor; }
  float PlainStrength() const { return FPlainStrength; }
  float LitStrength() const { return FLitStrength; }
  float BrightStrength() const { return FBrightStrength; }

  // Prepares the looks from what Surface shows in (0, 0, Width, Height), at
  // the surface's density: each is a copy of that picture with the ring
  // rendered over its device pixels.
  void Build(TCanvas* Surface, int Width, int Height);
  // Whether the looks were prepared for a surface of this density, with the
  // circle at this place on its device pixels (which matters at a fractional
  // density only).
  bool PreparedFor(const TCanvas& Surface) const {
    return Surface.PixelsPerInch() == FPlainBitmap->PixelsPerInch() &&
           (Surface.PixelsPerInch() % 96 == 0 || Surface.SurfacePlace() == FPlainBitmap->GridOffset());
  }

  // Plain while neither flag is set, lit while one is, bright while both are.
  TBitmap& For(bool Entered, bool PopupActive) const;
  const TBitmap& Plain() const { return *FPlainBitmap; }
  const TBitmap& Lit() const { return Made(*FLitBitmap, FLitStrength, false, FLitMade); }
  const TBitmap& Bright() const { return Made(*FBrightBitmap, FBrightStrength, true, FBrightMade); }

  // Blends a ring of Color into the ellipse inscribed in (0, 0, XMax + 1, YMax + 1)
  // of Bitmap's device pixels. The arithmetic is single precision and must stay so: the looks
  // are compared to the pixel.
  static void RenderRing(TBitmap& Bitmap, int XMax, int YMax, float Strength, TColor Color, bool WhiteCore);

 private:
  // Look, made from the picture kept by Build unless Done says it is.
  TBitmap& Made(TBitmap& Look, float Strength, bool WhiteCore, bool& Done) const;
  // The picture under the circle as Build found it.
  std::unique_ptr<TBitmap> FPicture;
  std::unique_ptr<TBitmap> FPlainBitmap, FLitBitmap, FBrightBitmap;
  mutable bool FLitMade = false, FBrightMade = false;
  float FPlainStrength = 0, FLitStrength = 0, FBrightStrength = 0;
  TColor FRingColor = clBlack;
};
