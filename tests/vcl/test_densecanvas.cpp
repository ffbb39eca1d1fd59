// The canvas on a bitmap with two device pixels per logical pixel, as on a
// 192-dpi screen: straight shapes come out as the 1:1 picture with every
// pixel doubled, curves are rasterised at the device size, text is drawn at
// twice the pixel size, and sizes stay logical.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Graphics.h"
#include "WindowSystem.h"

namespace {

// Background of the test bitmaps. No case paints with this value, so a pixel that still holds it
// was left untouched; the ink count at the end relies on that.
constexpr uint32_t kBg = 0x00123456;

// W and H are logical, but the fill loops run over device pixels: Filled(20, 14, 2) writes 40 x 28
// of them. Looping over the logical size would leave three quarters of a dense bitmap unfilled.
std::unique_ptr<TBitmap> Filled(int W, int H, int Scale) {
  auto b = std::make_unique<TBitmap>();
  b->SetScale(Scale);
  b->SetSize(W, H);
  for (int y = 0; y < b->DeviceHeight(); ++y)
    for (int x = 0; x < b->DeviceWidth(); ++x) b->ScanLine(y)[x] = kBg;
  return b;
}

// Dense holds One with each pixel as a Scale x Scale block.
::testing::AssertionResult IsEnlarged(const TBitmap& Dense, const TBitmap& One) {
  const int s = Dense.Scale();
  // Sizes are compared first, so x / s and y / s stay inside One. One is taken to be at scale 1,
  // where logical and device coordinates are the same; at s = 2 the device pixel (5, 3) is held
  // against One's (2, 1).
  if (Dense.DeviceWidth() != One.Width() * s || Dense.DeviceHeight() != One.Height() * s)
    return ::testing::AssertionFailure() << "device size " << Dense.DeviceWidth() << "x" << Dense.DeviceHeight();
  for (int y = 0; y < Dense.DeviceHeight(); ++y)
    for (int x = 0; x < Dense.DeviceWidth(); ++x)
      if (Dense.Pixel(x, y) != One.Pixel(x / s, y / s))
        return ::testing::AssertionFailure()
               << "device pixel (" << x << "," << y << ") is " << IntToHex(Dense.Pixel(x, y), 8)
               << ", logical pixel is " << IntToHex(One.Pixel(x / s, y / s), 8);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.DeviceWidth() != B.DeviceWidth() || A.DeviceHeight() != B.DeviceHeight())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < A.DeviceHeight(); ++y)
    for (int x = 0; x < A.DeviceWidth(); ++x)
      if (A.Pixel(x, y) != B.Pixel(x, y))
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << IntToHex(A.Pixel(x, y), 8)
                                             << ", expected " << IntToHex(B.Pixel(x, y), 8);
  return ::testing::AssertionSuccess();
}

void Pen(TCanvas& C, TColor Color, int Width, TPenStyle Style = psSolid) {
  C.Pen()->SetColor(Color);
  C.Pen()->SetWidth(Width);
  C.Pen()->SetStyle(Style);
}

void Brush(TCanvas& C, TColor Color, TBrushStyle Style = bsSolid) {
  C.Brush()->SetColor(Color);
  C.Brush()->SetStyle(Style);
}

// Draw runs once on a scale 1 canvas and once on a scale 2 canvas, so it must use logical
// coordinates and set up the pen and brush it needs.
struct StraightCase {
  const char* Name;
  std::function<void(TCanvas&)> Draw;
};

}  // namespace

TEST(DenseCanvas, StraightShapesAreTheOneToOnePictureDoubled) {
  const StraightCase cases[] = {
      {"rectangle, 1-pixel pen",
       [](TCanvas& c) {
         Pen(c, clBlack, 1);
         Brush(c, clYellow);
         c.Rectangle(2, 3, 15, 11);
       }},
      {"rectangle, clear pen stops a logical pixel short",
       [](TCanvas& c) {
         // The fill covers logical columns 2 to 13 and rows 3 to 9. At scale 2 it has to end at
         // device column 27; taking off one device pixel instead of a logical one would end it at
         // 28.
         Pen(c, clBlack, 1, psClear);
         Brush(c, clYellow);
         c.Rectangle(2, 3, 15, 11);
       }},
      {"rectangle, 3-pixel pen",
       [](TCanvas& c) {
         Pen(c, clRed, 3);
         Brush(c, clWhite);
         c.Rectangle(1, 1, 18, 13);
       }},
      {"fill and frame",
       [](TCanvas& c) {
         Brush(c, clGray);
         c.FillRect(Rect(0, 0, 7, 5));
         Brush(c, clNavy);
         c.FrameRect(Rect(4, 4, 16, 12));
       }},
      {"hatch keeps its logical spacing",
       [](TCanvas& c) {
         Brush(c, clGreen, bsDiagCross);
         c.FillRect(Rect(1, 1, 19, 13));
       }},
      {"axis-parallel lines leave out their end points",
       [](TCanvas& c) {
         // Each line starts on the point the line before left out, so the corners are closed. The
         // last one runs from 18 down to 1 and leaves out column 0, which at scale 2 is a whole 2
         // x 2 block.
         Pen(c, clMaroon, 1);
         c.MoveTo(1, 12);
         c.LineTo(1, 1);
         c.LineTo(18, 1);
         c.LineTo(18, 12);
         c.LineTo(0, 12);
       }},
      {"thick lines overhang their ends as the logical pen square does",
       [](TCanvas& c) {
         Pen(c, clBlue, 3);
         c.MoveTo(3, 3);
         c.LineTo(16, 3);
         c.MoveTo(16, 11);
         c.LineTo(16, 6);
       }},
      {"dashes with a solid brush behind the gaps",
       [](TCanvas& c) {
         Pen(c, clBlack, 1, psDashDot);
         Brush(c, clWhite);
         c.MoveTo(0, 6);
         c.LineTo(20, 6);
       }},
      {"origin and clip are logical",
       [](TCanvas& c) {
         // The clip is relative to the origin set before it: it admits bitmap columns 4 to 11 and
         // rows 3 to 7. The rectangle's outline falls outside that, so its yellow inside is what
         // shows, and the red pixel lands at (7, 5).
         c.SetOrigin(3, 2);
         c.SetClipRect(Rect(1, 1, 9, 6));
         Pen(c, clBlack, 1);
         Brush(c, clYellow);
         c.Rectangle(-2, -2, 12, 12);
         c.SetPixel(4, 3, clRed);
       }},
      {"a 96-dpi picture is enlarged pixel by pixel",
       [](TCanvas& c) {
         TBitmap small;
         small.SetSize(3, 2);
         small.SetPixel(0, 0, 0x00FF0000);
         small.SetPixel(2, 1, 0x000000FF);
         c.Draw(5, 4, &small);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    auto one = Filled(20, 14, 1), dense = Filled(20, 14, 2);
    k.Draw(*one->Canvas());
    k.Draw(*dense->Canvas());
    EXPECT_EQ(dense->Width(), 20);
    EXPECT_EQ(dense->Height(), 14);
    EXPECT_TRUE(IsEnlarged(*dense, *one));
  }
}

TEST(DenseCanvas, CurvesAreRasterisedAtTheDeviceSize) {
  // A 1-pixel pen around a logical box is the 2-pixel pen around the doubled
  // box, drawn on device pixels: not the small curve with its pixels doubled.
  const struct {
    const char* Name;
    std::function<void(TCanvas&, int)> Draw;  // the int scales coordinates and pen
  } cases[] = {
      {"ellipse",
       [](TCanvas& c, int k) {
         Pen(c, clBlack, k);
         Brush(c, clYellow);
         c.Ellipse(1 * k, 2 * k, 16 * k, 13 * k);
       }},
      {"rounded rectangle",
       [](TCanvas& c, int k) {
         Pen(c, clBlack, k);
         Brush(c, clWhite);
         c.RoundRect(1 * k, 1 * k, 19 * k, 12 * k, 9 * k, 9 * k);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    // The dense canvas with k = 1 must match the plain double-size canvas with k = 2. The third
    // bitmap guards against a match by mere doubling; as its size fits, IsEnlarged can fail here
    // on a pixel alone.
    auto dense = Filled(20, 14, 2), device = Filled(40, 28, 1), one = Filled(20, 14, 1);
    k.Draw(*dense->Canvas(), 1);
    k.Draw(*device->Canvas(), 2);
    k.Draw(*one->Canvas(), 1);
    EXPECT_TRUE(SamePixels(*dense, *device));
    EXPECT_FALSE(IsEnlarged(*dense, *one));
  }
}

TEST(DenseCanvas, DenseBlocksCopyOneToOneAndScaleChangesKeepTheLogicalSize) {
  auto src = Filled(6, 5, 2);
  // y stays below 16, so x * 16 + y gives every source pixel its own value and a shifted or
  // doubled copy shows up.
  for (int y = 0; y < src->DeviceHeight(); ++y)
    for (int x = 0; x < src->DeviceWidth(); ++x) src->ScanLine(y)[x] = static_cast<uint32_t>(x * 16 + y);
  auto dst = Filled(10, 8, 2);
  BitBltCanvas(*dst->Canvas(), 3, 2, 6, 5, *src->Canvas(), 0, 0);
  // The logical target (3, 2) is device (6, 4) and the 6 x 5 block is 12 x 10 device pixels,
  // copied without a second enlargement.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(dst->Pixel(6 + x, 4 + y), src->Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(dst->Pixel(5, 4), kBg);

  dst->SetScale(3);
  EXPECT_EQ(dst->Width(), 10);
  EXPECT_EQ(dst->DeviceWidth(), 30);
  EXPECT_EQ(dst->DeviceHeight(), 24);
  dst->SetScale(0);  // out of range: the nearest sound density
  EXPECT_EQ(dst->Scale(), 1);
  EXPECT_EQ(dst->DeviceWidth(), 10);
}

TEST(DenseCanvas, SmoothStretchBlendsNeighboursAndKeepsFlatAreas) {
  TBitmap photo;
  photo.SetSize(4, 1);
  for (int x = 0; x < 4; ++x) photo.SetPixel(x, 0, x < 2 ? 0x00000000u : 0x00FFFFFFu);
  TBitmap dense;
  dense.SetScale(2);
  dense.SetSize(4, 1);
  SmoothStretch(photo, dense);
  // Flat at the ends, a ramp across the edge: no hard doubled step.
  EXPECT_EQ(dense.Pixel(0, 0), 0x00000000u);
  EXPECT_EQ(dense.Pixel(7, 0), 0x00FFFFFFu);
  // Device pixel 3 has its centre at 3.5 / 2 - 0.5 = 1.25 in source pixels, a quarter of the way
  // from black pixel 1 to white pixel 2: 255 / 4 rounds to 0x40. Pixel 4 lies at 1.75 and gives
  // 0xBF.
  EXPECT_EQ(dense.Pixel(3, 0), 0x00404040u);
  EXPECT_EQ(dense.Pixel(4, 0), 0x00BFBFBFu);
}

TEST(DenseCanvas, TextIsDrawnAtTwiceThePixelSizeAndMeasuredLogically) {
  ASSERT_TRUE(WindowSystem().Started());
  auto one = Filled(60, 20, 1), dense = Filled(60, 20, 2);
  for (TBitmap* b : {one.get(), dense.get()}) {
    TCanvas& c = *b->Canvas();
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-11);
    c.Font()->SetColor(clBlack);
    // A clear brush keeps the text cell unpainted; a white cell would count as ink in the row
    // count below.
    Brush(c, clWhite, bsClear);
    c.TextOut(2, 1, "Hg");
  }
  // Logical measures agree with the 1:1 ones to within the rounding of the larger face.
  const int w1 = one->Canvas()->TextWidth("Hg"), w2 = dense->Canvas()->TextWidth("Hg");
  EXPECT_NEAR(w2, w1, 2);
  EXPECT_NEAR(dense->Canvas()->TextHeight("Hg"), one->Canvas()->TextHeight("Hg"), 2);
  // Ink rows in device pixels: about twice as many as at 1:1.
  auto inkRows = [](const TBitmap& b) {
    int rows = 0;
    for (int y = 0; y < b.DeviceHeight(); ++y)
      for (int x = 0; x < b.DeviceWidth(); ++x)
        if (b.Pixel(x, y) != kBg) {
          ++rows;
          break;
        }
    return rows;
  };
  const int r1 = inkRows(*one), r2 = inkRows(*dense);
  // The margin of two allows for the rounding of glyph edges: 9 rows at 1:1 allow 16 to 20 dense
  // ones.
  EXPECT_GE(r2, 2 * r1 - 2);
  EXPECT_LE(r2, 2 * r1 + 2);
  // And not the small glyphs doubled: some ink edge falls inside a 2 x 2 block.
  EXPECT_FALSE(IsEnlarged(*dense, *one));
}
