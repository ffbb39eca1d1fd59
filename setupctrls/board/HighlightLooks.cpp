#include "HighlightLooks.h"

#include <algorithm>
#include <cmath>

#include "Windows.h"

namespace {

struct TTypeLook {
  TColor Ring;
  float Plain, Lit, Bright;
};

TTypeLook LookOf(THighlightType Type) {
  switch (Type) {
    case htOptions: return {0xFF0000, 0.25f, 0.5f, 1.0f};
    case htCalibration: return {0x0000FF, 0.5f, 0.75f, 1.0f};
    case htSettings:
    default: return {0x00FFFF, 0.5f, 0.75f, 1.0f};
  }
}

// Nearest integer, halves to the even neighbour, kept within a channel.
// Adding and taking away 1.5 * 2^52 leaves no fraction bits, and the
// hardware's default rounding of that sum is to nearest, halves to even:
// exact for every value a channel mix can give (far below 2^51).
uint32_t RoundChannel(double V) {
  constexpr double kShift = 6755399441055744.0;
  const double n = (V + kShift) - kShift;
  return n <= 0 ? 0 : n >= 255 ? 255 : static_cast<uint32_t>(n);
}

// The inner disc's limit, radius 0.77: a float D lies below the extended
// 0.5929 exactly when it lies below the first float above that value, which
// spares an extended-precision comparison per pixel.
float InnerDiscLimit() {
  const float nearest = static_cast<float>(0.5929L);
  return static_cast<long double>(nearest) > 0.5929L ? nearest : std::nextafter(nearest, 1.0f);
}

}  // namespace

THighlightLooks::THighlightLooks()
    : FPicture(std::make_unique<TBitmap>()),
      FPlainBitmap(std::make_unique<TBitmap>()),
      FLitBitmap(std::make_unique<TBitmap>()),
      FBrightBitmap(std::make_unique<TBitmap>()) {
  for (TBitmap* b : {FPicture.get(), FPlainBitmap.get(), FLitBitmap.get(), FBrightBitmap.get()})
    b->SetPixelFormat(pf32bit);
}

THighlightLooks::~THighlightLooks() = default;

void THighlightLooks::SetType(THighlightType Type) {
  const TTypeLook look = LookOf(Type);
  FRingColor = look.Ring;
  FPlainStrength = look.Plain;
  FLitStrength = look.Lit;
  FBrightStrength = look.Bright;
}

void THighlightLooks::Build(TCanvas* Surface, int Width, int Height) {
  // As dense as the surface, on its device pixels: the ring is rendered over them.
  const int density = Surface ? Surface->PixelsPerInch() : 96;
  const TPoint place = Surface ? Surface->SurfacePlace() : TPoint{};
  FPicture->SetPixelsPerInch(density);
  FPicture->SetGridOffset(place);
  FPicture->SetSize(Width, Height);
  BitBlt(FPicture->Canvas(), 0, 0, Width, Height, Surface, 0, 0, SRCCOPY);
  FLitMade = FBrightMade = false;
  bool plain = false;
  Made(*FPlainBitmap, FPlainStrength, false, plain);
}

TBitmap& THighlightLooks::Made(TBitmap& Look, float Strength, bool WhiteCore, bool& Done) const {
  if (Done) return Look;
  Done = true;
  Look.SetPixelsPerInch(FPicture->PixelsPerInch());
  Look.SetGridOffset(FPicture->GridOffset());
  Look.SetSize(FPicture->Width(), FPicture->Height());
  BitBlt(Look.Canvas(), 0, 0, FPicture->Width(), FPicture->Height(), FPicture->Canvas(), 0, 0, SRCCOPY);
  RenderRing(Look, Look.DeviceWidth() - 1, Look.DeviceHeight() - 1, Strength, FRingColor, WhiteCore);
  return Look;
}

TBitmap& THighlightLooks::For(bool Entered, bool PopupActive) const {
  if (Entered != PopupActive) return Made(*FLitBitmap, FLitStrength, false, FLitMade);
  return Entered ? Made(*FBrightBitmap, FBrightStrength, true, FBrightMade) : *FPlainBitmap;
}

void THighlightLooks::RenderRing(TBitmap& Bitmap, int XMax, int YMax, float Strength, TColor Color, bool WhiteCore) {
  // A circle one pixel wide or high has no step across it: it shows the
  // picture unchanged.
  if (XMax < 1 || YMax < 1) return;
  // Only pixels the bitmap has, whatever size the ellipse is given.
  const int lastX = std::min(XMax, Bitmap.DeviceWidth() - 1), lastY = std::min(YMax, Bitmap.DeviceHeight() - 1);
  const uint32_t rgb = ColorToRGB(Color);
  const double ringR = rgb & 0xFF, ringG = (rgb >> 8) & 0xFF, ringB = (rgb >> 16) & 0xFF;

  // Every named value is a float; each expression is worked out in double and
  // rounded when it is stored. Other roundings move pixels of the looks.
  const float SX = static_cast<float>(2.0 / XMax);
  const float SY = static_cast<float>(2.0 / YMax);
  static const float innerLimit = InnerDiscLimit();
  for (int Y = 0; Y <= lastY; ++Y) {
    uint32_t* row = Bitmap.ScanLine(Y);
    const float V = static_cast<float>(static_cast<double>(Y) * SY - 1.0);
    for (int X = 0; X <= lastX; ++X) {
      const float U = static_cast<float>(static_cast<double>(X) * SX - 1.0);
      const float D = static_cast<float>(static_cast<double>(U) * U + static_cast<double>(V) * V);
      if (D >= 1.0f) continue;
      uint32_t base = row[X];
      float W;
      if (D < innerLimit) {
        W = static_cast<float>(0.16L);
      } else {
        const float R = static_cast<float>(std::sqrt(static_cast<double>(D)));
        W = static_cast<float>(1.0 - 8.0 * std::fabs(static_cast<double>(R) - 0.875));
        if (WhiteCore) {
          W = static_cast<float>(2.0 * W);
          if (W > 1.0f) {
            base = 0x00FFFFFF;
            W = static_cast<float>(2.0 - W);
          }
        }
      }
      W = static_cast<float>(static_cast<double>(W) * Strength);
      const float M = static_cast<float>(1.0 - W);
      const uint32_t b = RoundChannel((base & 0xFF) * static_cast<double>(M) + ringB * W);
      const uint32_t g = RoundChannel(((base >> 8) & 0xFF) * static_cast<double>(M) + ringG * W);
      const uint32_t r = RoundChannel(((base >> 16) & 0xFF) * static_cast<double>(M) + ringR * W);
      row[X] = (base & 0xFF000000u) | r << 16 | g << 8 | b;
    }
  }
}
