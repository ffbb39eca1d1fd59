// The pictograms, the circles and the board photo on a surface with two
// device pixels per logical pixel: outlines as thick as two device pixels
// with nothing blended, the circles' looks built from the device pixels under
// them, the photo enlarged smoothly once.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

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
