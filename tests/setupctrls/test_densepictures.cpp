// The pictograms, the circles and the board photo on a surface with two
// device pixels per logical pixel: outlines as thick as two device pixels
// with nothing blended, the circles' looks built from the device pixels under
// them, the photo enlarged smoothly once.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "BaseAddress.h"
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "TwoJumper.h"

namespace {

constexpr uint32_t kSentinel = 0x00FF00FF;

void PaintDense(TWinControl& Parent, TBitmap& Backing) {
  Backing.SetScale(2);
  Backing.SetSize(Parent.Width(), Parent.Height());
  for (int y = 0; y < Backing.DeviceHeight(); ++y)
    for (int x = 0; x < Backing.DeviceWidth(); ++x) Backing.ScanLine(y)[x] = kSentinel;
  Parent.PaintWindow(Backing);
}

// Device pixels of B inside the logical rectangle R, as a bitmap of their own.
std::unique_ptr<TBitmap> DeviceCrop(const TBitmap& B, const TRect& R) {
  const int s = B.Scale();
  auto out = std::make_unique<TBitmap>();
  out->SetScale(s);
  out->SetSize(R.Width(), R.Height());
  for (int y = 0; y < out->DeviceHeight(); ++y)
    for (int x = 0; x < out->DeviceWidth(); ++x) out->ScanLine(y)[x] = B.Pixel(R.Left * s + x, R.Top * s + y);
  return out;
}

::testing::AssertionResult SameDevicePixels(const TBitmap& A, const TBitmap& B) {
  if (A.DeviceWidth() != B.DeviceWidth() || A.DeviceHeight() != B.DeviceHeight())
    return ::testing::AssertionFailure() << "device sizes " << A.DeviceWidth() << "x" << A.DeviceHeight() << " and "
                                         << B.DeviceWidth() << "x" << B.DeviceHeight();
  for (int y = 0; y < A.DeviceHeight(); ++y)
    for (int x = 0; x < A.DeviceWidth(); ++x)
      if ((A.Pixel(x, y) & 0xFFFFFF) != (B.Pixel(x, y) & 0xFFFFFF))
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << IntToHex(A.Pixel(x, y), 6)
                                             << ", expected " << IntToHex(B.Pixel(x, y), 6);
  return ::testing::AssertionSuccess();
}

// The length of the run of Colour pixels from (X, Y) in steps of (DX, DY).
int RunLength(const TBitmap& B, int X, int Y, int DX, int DY, uint32_t Colour) {
  int n = 0;
  while (X >= 0 && Y >= 0 && X < B.DeviceWidth() && Y < B.DeviceHeight() && (B.Pixel(X, Y) & 0xFFFFFF) == Colour) {
    ++n;
    X += DX;
    Y += DY;
  }
  return n;
}

}  // namespace

TEST(DensePictures, JumperOutlineIsTwoDevicePixelsWideWithNothingBlended) {
  const uint32_t black = ColorToPixel(clBlack);
  const struct {
    bool Closed;
    TOrientationType Orientation;
  } cases[] = {{true, otUp}, {false, otUp}, {true, otLeft}, {false, otRight}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.Closed ? "closed" : "open") + " orientation " + std::to_string(k.Orientation));
    TWinControl host(nullptr);
    host.SetBounds(0, 0, 80, 80);
    auto* jumper = new TTwoJumper(nullptr);
    jumper->SetBounds(5, 7, IsSideways(k.Orientation) ? 18 : 34, IsSideways(k.Orientation) ? 34 : 18);
    jumper->SetOrientation(k.Orientation);
    jumper->SetClosed(k.Closed);
    jumper->SetParent(&host);
    TBitmap backing;
    PaintDense(host, backing);
    EXPECT_EQ(jumper->TurnedBitmap().Scale(), 2);
    const auto pic = DeviceCrop(backing, jumper->BoundsRect());
    const int w = pic->DeviceWidth(), h = pic->DeviceHeight();
    ASSERT_EQ(w, 2 * jumper->Width());

    // Only the jumper's own colours: no edge is smoothed into the background.
    const std::set<uint32_t> own = {ColorToPixel(clBtnFace), black, ColorToPixel(jumper->BaseColor()),
                                    ColorToPixel(jumper->JumperColor()), ColorToPixel(jumper->PinColor())};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_TRUE(own.count(pic->Pixel(x, y) & 0xFFFFFF)) << "blended pixel at " << x << "," << y;

    // Across the middle both ways the outline is two device pixels thick;
    // the open jumper's outline lies one logical pixel in.
    const int in = k.Closed ? 0 : 2;
    EXPECT_EQ(RunLength(*pic, in, h / 2, 1, 0, black), 2);
    EXPECT_EQ(RunLength(*pic, w - 1 - in, h / 2, -1, 0, black), 2);
    EXPECT_EQ(RunLength(*pic, w / 2, in, 0, 1, black), 2);
    EXPECT_EQ(RunLength(*pic, w / 2, h - 1 - in, 0, -1, black), 2);
    delete jumper;
  }
}

TEST(DensePictures, RoundCornersAreDrawnAtTheDeviceSizeNotDoubled) {
  TWinControl host(nullptr);
  host.SetBounds(0, 0, 50, 30);
  auto* jumper = new TTwoJumper(nullptr);
  jumper->SetBounds(0, 0, 34, 18);
  jumper->SetParent(&host);
  TBitmap backing;
  PaintDense(host, backing);
  // Some 2 x 2 block of the open jumper's corner holds two colours: a smooth
  // device-size curve, not a coarse one enlarged.
  bool split = false;
  for (int by = 0; by < 9 && !split; ++by)
    for (int bx = 0; bx < 9 && !split; ++bx) {
      const uint32_t p = backing.Pixel(2 * bx, 2 * by);
      split = p != backing.Pixel(2 * bx + 1, 2 * by) || p != backing.Pixel(2 * bx, 2 * by + 1) ||
              p != backing.Pixel(2 * bx + 1, 2 * by + 1);
    }
  EXPECT_TRUE(split);
  delete jumper;
}

namespace {

// The host painted at a density, every device pixel first set to the sentinel.
void PaintAt(TWinControl& Parent, TBitmap& Backing, int PixelsPerInch) {
  Backing.SetPixelsPerInch(PixelsPerInch);
  Backing.SetSize(Parent.Width(), Parent.Height());
  for (int y = 0; y < Backing.DeviceHeight(); ++y)
    for (int x = 0; x < Backing.DeviceWidth(); ++x) Backing.ScanLine(y)[x] = kSentinel;
  Parent.PaintWindow(Backing);
}

// The device pixels of B that the logical rectangle R covers.
std::unique_ptr<TBitmap> DeviceCropAt(const TBitmap& B, const TRect& R) {
  auto out = std::make_unique<TBitmap>();
  const int l = B.DeviceX(R.Left), t = B.DeviceY(R.Top);
  out->SetSize(B.DeviceX(R.Right) - l, B.DeviceY(R.Bottom) - t);
  for (int y = 0; y < out->Height(); ++y)
    for (int x = 0; x < out->Width(); ++x) out->ScanLine(y)[x] = B.Pixel(l + x, t + y);
  return out;
}

// Device pixels of a one-pixel pen: 125 % keeps one, 150 % and 200 % give two.
int PenAt(int PixelsPerInch) { return (PixelsPerInch + 48) / 96; }

}  // namespace

TEST(DensePictures, AtFractionalRatiosTheJumpersOutlineIsWholeDevicePixelsWithNothingBlended) {
  const uint32_t black = ColorToPixel(clBlack);
  const struct {
    bool Closed;
    TOrientationType Orientation;
    int Left, Top;  // odd and even places: logical pixels lie differently on the device grid
  } cases[] = {{true, otUp, 5, 7}, {false, otDown, 6, 3}, {true, otLeft, 3, 9}, {false, otRight, 7, 4}};
  for (int ppi : {120, 144, 192}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::to_string(ppi) + " dpi, " + (k.Closed ? "closed" : "open") + " orientation " +
                   std::to_string(k.Orientation));
      TWinControl host(nullptr);
      host.SetBounds(0, 0, 80, 80);
      auto* jumper = new TTwoJumper(nullptr);
      jumper->SetBounds(k.Left, k.Top, IsSideways(k.Orientation) ? 18 : 34, IsSideways(k.Orientation) ? 34 : 18);
      jumper->SetOrientation(k.Orientation);
      jumper->SetClosed(k.Closed);
      jumper->SetParent(&host);
      TBitmap backing;
      PaintAt(host, backing, ppi);
      const auto pic = DeviceCropAt(backing, jumper->BoundsRect());
      const int w = pic->Width(), h = pic->Height();
      // Drawn apart at the surface's grid and copied 1:1.
      ASSERT_EQ(jumper->TurnedBitmap().DeviceWidth(), w);
      ASSERT_EQ(jumper->TurnedBitmap().DeviceHeight(), h);

      const std::set<uint32_t> own = {ColorToPixel(clBtnFace), black, ColorToPixel(jumper->BaseColor()),
                                      ColorToPixel(jumper->JumperColor()), ColorToPixel(jumper->PinColor())};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_TRUE(own.count(pic->Pixel(x, y) & 0xFFFFFF)) << "blended pixel at " << x << "," << y;

      // Across the middle both ways the outline is the pen's whole device
      // pixels on every side; the open jumper's lies one logical pixel in.
      const int pen = PenAt(ppi);
      const TRect b = jumper->BoundsRect();
      const int inL = k.Closed ? 0 : backing.DeviceX(b.Left + 1) - backing.DeviceX(b.Left);
      const int inR = k.Closed ? 0 : backing.DeviceX(b.Right) - backing.DeviceX(b.Right - 1);
      const int inT = k.Closed ? 0 : backing.DeviceY(b.Top + 1) - backing.DeviceY(b.Top);
      const int inB = k.Closed ? 0 : backing.DeviceY(b.Bottom) - backing.DeviceY(b.Bottom - 1);
      EXPECT_EQ(RunLength(*pic, inL, h / 2, 1, 0, black), pen);
      EXPECT_EQ(RunLength(*pic, w - 1 - inR, h / 2, -1, 0, black), pen);
      EXPECT_EQ(RunLength(*pic, w / 2, inT, 0, 1, black), pen);
      EXPECT_EQ(RunLength(*pic, w / 2, h - 1 - inB, 0, -1, black), pen);
      delete jumper;
    }
  }
}

TEST(DensePictures, AtFractionalRatiosTheSwitchBanksKnobsHaveSharpEdges) {
  const uint32_t black = ColorToPixel(clBlack), gray = ColorToPixel(clGray), knob = ColorToPixel(clYellow);
  for (int ppi : {120, 144, 192}) {
    SCOPED_TRACE(std::to_string(ppi) + " dpi");
    TWinControl host(nullptr);
    host.SetBounds(0, 0, 140, 80);
    auto* bank = new TBaseAddress(nullptr);
    bank->SetBounds(7, 5, 113, 57);
    bank->SetSwitchColor(clYellow);  // apart from the white text
    bank->SetBaseAddressStr("2A8");
    bank->SetParent(&host);
    TBitmap backing;
    PaintAt(host, backing, ppi);
    const auto pic = DeviceCropAt(backing, bank->BoundsRect());
    const int w = pic->Width(), h = pic->Height();
    // The rows of the slots and knobs, which hold no text.
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pic->Pixel(x, y) == gray || pic->Pixel(x, y) == knob) {
          if (first < 0) first = y;
          last = y;
        }
    ASSERT_GE(first, 0);
    // Nothing there but the body, the slots and the knobs: no blended edge.
    for (int y = first - 1; y <= last + 1; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = pic->Pixel(x, y);
        ASSERT_TRUE(p == black || p == gray || p == knob) << "blended pixel at " << x << "," << y;
      }
    // Down each column: a knob and the grey of its slot are parted by the
    // pen's whole device pixels of outline; and a column shows a knob exactly
    // where it shows a slot, so that the knob's sides are the slot's.
    int parted = 0;
    for (int x = 0; x < w; ++x) {
      bool hasGray = false, hasKnob = false;
      for (int y = first; y <= last; ++y) {
        const uint32_t p = pic->Pixel(x, y);
        hasGray |= p == gray;
        hasKnob |= p == knob;
        if (p != black || y == first) continue;
        const uint32_t above = pic->Pixel(x, y - 1);
        if (above != gray && above != knob) continue;
        const int n = RunLength(*pic, x, y, 0, 1, black);
        const uint32_t below = pic->Pixel(x, y + n);
        if ((above == gray && below == knob) || (above == knob && below == gray)) {
          EXPECT_EQ(n, PenAt(ppi)) << "column " << x << ", row " << y;
          ++parted;
        }
      }
      EXPECT_EQ(hasGray, hasKnob) << "column " << x;
    }
    EXPECT_GT(parted, 7);
    delete bank;
  }
}

namespace {

// A photo with detail at every pixel, so that any enlargement shows.
std::unique_ptr<TBitmap> Photo(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      b->ScanLine(y)[x] =
          static_cast<uint32_t>(((x * 37 + y * 11) & 0xFF) << 16 | ((x * 5) & 0xFF) << 8 | (y * 9 & 0xFF));
  return b;
}

}  // namespace

TEST(DensePictures, PhotoIsEnlargedSmoothlyAndCirclesLooksAreBuiltAtDeviceSize) {
  auto photo = Photo(120, 90);
  TBoardImage board(nullptr);
  board.SetCenterOnForm(false);
  board.Picture()->SetGraphic(photo.get());
  auto* circle = new TBoardHighlight(&board);
  circle->SetCreatePopup(false);
  circle->SetBounds(20, 15, 41, 33);
  circle->SetParent(&board);
  TBitmap backing;
  PaintDense(board, backing);

  // Away from the circle the board shows the photo resampled to device size.
  TBitmap smooth;
  smooth.SetScale(2);
  smooth.SetSize(120, 90);
  SmoothStretch(*photo, smooth);
  const TRect away = Rect(70, 50, 120, 90);
  EXPECT_TRUE(SameDevicePixels(*DeviceCrop(backing, away), *DeviceCrop(smooth, away)));
  EXPECT_NE(backing.Pixel(2 * 80 + 1, 2 * 60), backing.Pixel(2 * 80, 2 * 60));  // not blocks

  // Each look is the ring rendered over the device pixels under the circle.
  ASSERT_TRUE(circle->Prepared());
  const struct {
    const TBitmap& Built;
    float Strength;
    bool WhiteCore;
  } looks[] = {{circle->PlainLook(), circle->PlainStrength(), false},
               {circle->LitLook(), circle->LitStrength(), false},
               {circle->BrightLook(), circle->BrightStrength(), true}};
  for (const auto& l : looks) {
    EXPECT_EQ(l.Built.DeviceWidth(), 82);
    EXPECT_EQ(l.Built.DeviceHeight(), 66);
    auto expected = DeviceCrop(smooth, circle->BoundsRect());
    TBoardHighlight::RenderRing(*expected, 81, 65, l.Strength, circle->RingColor(), l.WhiteCore);
    EXPECT_TRUE(SameDevicePixels(l.Built, *expected));
  }
  EXPECT_TRUE(SameDevicePixels(*DeviceCrop(backing, circle->BoundsRect()), circle->PlainLook()));

  // The same board on a 1:1 surface builds its looks anew at that size.
  TBitmap one;
  one.SetSize(board.Width(), board.Height());
  board.PaintWindow(one);
  EXPECT_EQ(circle->PlainLook().Scale(), 1);
  EXPECT_EQ(circle->PlainLook().DeviceWidth(), 41);
}

TEST(DensePictures, AtAFractionalRatioTheBoardPaintsThePictureMadeForItWithTheRingsOverIt) {
  auto photo = Photo(120, 90);
  // The picture drawn for 120 dpi: its device size, with detail of its own.
  TBitmap made;
  made.SetSize(150, 113);
  for (int y = 0; y < 113; ++y)
    for (int x = 0; x < 150; ++x) made.ScanLine(y)[x] = static_cast<uint32_t>((x * 7 + y * 13) & 0xFF) << 8 | 0x40;
  const std::vector<uint8_t> bytes = made.SaveToBytes24();
  TBoardImage board(nullptr);
  board.SetCenterOnForm(false);
  board.Picture()->SetGraphic(photo.get());
  board.Picture()->AddDenseVariant(120, bytes.data(), bytes.size());
  auto* circle = new TBoardHighlight(&board);
  circle->SetCreatePopup(false);
  circle->SetBounds(21, 15, 41, 33);  // an odd place: its pixels lie off the 4-in-5 grid's corners
  circle->SetParent(&board);
  TBitmap backing;
  PaintAt(board, backing, 120);
  ASSERT_EQ(backing.DeviceWidth(), 150);

  // Away from the circle the board shows the picture as drawn, pixel for pixel.
  for (int y = 0; y < 113; ++y)
    for (int x = 0; x < 150; ++x) {
      if (x >= backing.DeviceX(21) && x < backing.DeviceX(62) && y >= backing.DeviceY(15) && y < backing.DeviceY(48))
        continue;
      ASSERT_EQ(backing.Pixel(x, y) & 0xFFFFFF, made.Pixel(x, y)) << x << "," << y;
    }
  // The ring at the circle's device size over the picture under it, copied 1:1.
  ASSERT_TRUE(circle->Prepared());
  const auto under = DeviceCropAt(backing, circle->BoundsRect());
  TBitmap expected;
  expected.SetSize(under->Width(), under->Height());
  for (int y = 0; y < under->Height(); ++y)
    for (int x = 0; x < under->Width(); ++x)
      expected.ScanLine(y)[x] = made.Pixel(backing.DeviceX(21) + x, backing.DeviceY(15) + y);
  TBoardHighlight::RenderRing(expected, expected.Width() - 1, expected.Height() - 1, circle->PlainStrength(),
                              circle->RingColor(), false);
  EXPECT_EQ(circle->PlainLook().DeviceWidth(), under->Width());
  EXPECT_TRUE(SameDevicePixels(*under, expected));
}
