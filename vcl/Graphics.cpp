#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

#include "PixelMemory.h"
#include "WindowSystem.h"

// ---------------------------------------------------------------- colours

namespace {

// Pixel runs are most of what a paint writes (a form's face alone is several
// megabytes); the C library's wide fill is vectorised where a plain loop at
// this build's optimisation level is not. wchar_t is 32 bits on this platform.
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "pixel runs are filled as wide characters");
inline void FillRun(uint32_t* From, uint32_t* To, uint32_t Pixel) {
  if (To > From) wmemset(reinterpret_cast<wchar_t*>(From), static_cast<wchar_t>(Pixel), static_cast<size_t>(To - From));
}

// The classic values of the system colours ($00BBGGRR), fixed so that every
// picture comes out the same whatever the desktop theme.
constexpr uint32_t kSystemColors[] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 info text
    0xE1FFFF,  // 24 info background
    0xB5B5B5,  // 25 (unused)
    0xCC6600,  // 26 hot light
    0xEAD1B9,  // 27 gradient active caption
    0xF2E4D7,  // 28 gradient inactive caption
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

}  // namespace

uint32_t ColorToRGB(TColor Color) {
  uint32_t c = static_cast<uint32_t>(Color);
  if ((c & 0xFF000000u) == 0x80000000u) {
    uint32_t index = c & 0xFFu;
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0u;
  }
  if (Color == clDefault) return kSystemColors[5];
  return c;
}

uint32_t ColorToPixel(TColor Color) {
  uint32_t c = ColorToRGB(Color);
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

TColor PixelToColor(uint32_t Pixel) {
  return static_cast<TColor>(((Pixel & 0xFFu) << 16) | (Pixel & 0xFF00u) | ((Pixel >> 16) & 0xFFu));
}

// ---------------------------------------------------------------- font, pen, brush

namespace {

// GDI's MulDiv: the product is exact and the quotient rounds half away from zero.
int MulDiv(int A, int B, int C) {
  int64_t n = static_cast<int64_t>(A) * B;
  int64_t q = (std::llabs(n) + C / 2) / C;
  return static_cast<int>(n < 0 ? -q : q);
}

constexpr int kPixelsPerInch = 96;

}  // namespace

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& Value) {
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

int TFont::Size() const { return -MulDiv(FHeight, 72, kPixelsPerInch); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, kPixelsPerInch, 72)); }

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(const TFontStyles& Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

bool TFont::SameAs(const TFont& Other) const {
  return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle &&
         FCharset == Other.FCharset;
}

void TFont::Assign(const TPersistent* Source) {
  if (auto* f = dynamic_cast<const TFont*>(Source)) {
    if (f == this || SameAs(*f)) return;
    FName = f->FName;
    FHeight = f->FHeight;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FCharset = f->FCharset;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  Value = std::max(1, Value);
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::Assign(const TPersistent* Source) {
  if (auto* p = dynamic_cast<const TPen*>(Source)) {
    if (p == this || (p->FColor == FColor && p->FWidth == FWidth && p->FStyle == FStyle)) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}

void TBrush::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TBrush::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBrush*>(Source)) {
    if (b == this || (b->FColor == FColor && b->FStyle == FStyle)) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- TGraphic

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

// ---------------------------------------------------------------- TBitmap

namespace {

constexpr uint32_t kWhitePixel = 0x00FFFFFFu;
// Far beyond any picture here; keeps a wrong size from eating the memory.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;
constexpr int kMaxBmpDimension = 16384;

[[noreturn]] void BadBitmap(const std::string& What) { throw EInvalidGraphic("Bitmap image is not valid: " + What); }

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

}  // namespace

template <>
void* TPixelAllocator<uint32_t>::AllocatePixels(size_t Bytes) {
  return AllocatePixelMemory(Bytes);
}

template <>
void TPixelAllocator<uint32_t>::FreePixels(void* P, size_t Bytes) {
  FreePixelMemory(P, Bytes);
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int Value) { SetSize(Value, FHeight); }
void TBitmap::SetHeight(int Value) { SetSize(FWidth, Value); }

void TBitmap::SetSize(int W, int H) {
  W = std::max(0, W);
  H = std::max(0, H);
  const int64_t dw = static_cast<int64_t>(W) * FScale, dh = static_cast<int64_t>(H) * FScale;
  if (W == FLogicalWidth && H == FLogicalHeight && dw == FWidth && dh == FHeight) return;
  if (dw > kMaxBitmapPixels || dh > kMaxBitmapPixels || dw * dh > kMaxBitmapPixels)
    throw EOutOfResources("Out of system resources");
  const int DW = static_cast<int>(dw), DH = static_cast<int>(dh);
  TPixelVector pixels(static_cast<size_t>(DW) * DH);
  FillRun(pixels.data(), pixels.data() + pixels.size(), kWhitePixel);
  int cw = std::min(DW, FWidth), ch = std::min(DH, FHeight);
  for (int y = 0; cw > 0 && y < ch; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * DW], &FData[static_cast<size_t>(y) * FWidth], cw * sizeof(uint32_t));
  FPixels.swap(pixels);
  FData = FPixels.data();
  FWidth = DW;
  FHeight = DH;
  FLogicalWidth = W;
  FLogicalHeight = H;
  Changed();
}

void TBitmap::SetScale(int Value) {
  Value = std::clamp(Value, 1, 8);
  if (Value == FScale) return;
  const int w = FLogicalWidth, h = FLogicalHeight;
  // Old pixels mean nothing at the new density.
  Assign(nullptr);
  FScale = Value;
  SetSize(w, h);
}

void TBitmap::AttachPixels(uint32_t* Data, int W, int H, int Scale) {
  Scale = std::clamp(Scale, 1, 8);
  if (!Data || W < Scale || H < Scale) {
    Assign(nullptr);
    return;
  }
  TPixelVector().swap(FPixels);
  FData = Data;
  FWidth = W;
  FHeight = H;
  FScale = Scale;
  // A ragged edge of device pixels beyond the last whole logical pixel stays unused.
  FLogicalWidth = W / Scale;
  FLogicalHeight = H / Scale;
  Changed();
}

uint32_t* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  return FData + static_cast<size_t>(Row) * FWidth;
}

const uint32_t* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  return FData + static_cast<size_t>(Row) * FWidth;
}

uint32_t TBitmap::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return FData[static_cast<size_t>(Y) * FWidth + X];
}

void TBitmap::SetPixel(int X, int Y, uint32_t P) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  FData[static_cast<size_t>(Y) * FWidth + X] = P;
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return FCanvas.get();
}

void TBitmap::LoadFromBytes(const uint8_t* Data, size_t Size) {
  if (!Data || Size < 14) BadBitmap("truncated file header");
  if (Data[0] != 'B' || Data[1] != 'M') BadBitmap("bad signature");
  if (Size < 18) BadBitmap("truncated info header");
  uint32_t infoSize = Get32(Data + 14);
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    BadBitmap("unsupported header size " + std::to_string(infoSize));
  if (Size - 14 < infoSize) BadBitmap("truncated info header");
  const uint8_t* info = Data + 14;
  int32_t width = static_cast<int32_t>(Get32(info + 4));
  int32_t height = static_cast<int32_t>(Get32(info + 8));
  uint16_t planes = Get16(info + 12);
  uint16_t bitCount = Get16(info + 14);
  uint32_t compression = Get32(info + 16);
  if (planes != 1) BadBitmap("bad plane count " + std::to_string(planes));
  if (bitCount != 24 && bitCount != 32) BadBitmap("unsupported bit count " + std::to_string(bitCount));
  size_t headersEnd = 14 + static_cast<size_t>(infoSize);
  if (compression == 3 && bitCount == 32) {
    // Bit fields are accepted when they describe the plain B, G, R, X layout.
    const uint8_t* masks = info + 40;
    if (infoSize == 40) {
      if (Size - headersEnd < 12) BadBitmap("truncated colour masks");
      headersEnd += 12;
    }
    if (Get32(masks) != 0x00FF0000u || Get32(masks + 4) != 0x0000FF00u || Get32(masks + 8) != 0x000000FFu)
      BadBitmap("unsupported colour masks");
  } else if (compression != 0) {
    BadBitmap("compressed bitmaps are not supported (compression " + std::to_string(compression) + ")");
  }
  if (width <= 0) BadBitmap("bad width " + std::to_string(width));
  if (height == 0 || height == std::numeric_limits<int32_t>::min()) BadBitmap("bad height " + std::to_string(height));
  bool topDown = height < 0;
  int32_t rows = topDown ? -height : height;
  if (width > kMaxBmpDimension || rows > kMaxBmpDimension)
    BadBitmap("dimensions too large (" + std::to_string(width) + " x " + std::to_string(rows) + ")");

  uint32_t offBits = Get32(Data + 10);
  if (offBits < headersEnd) BadBitmap("bad pixel data offset");
  const uint64_t bytesPerPixel = bitCount / 8u;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * bytesPerPixel;
  const uint64_t stride = (rowBytes + 3) & ~uint64_t{3};
  const uint64_t need = stride * static_cast<uint64_t>(rows - 1) + rowBytes;
  if (offBits > Size || Size - offBits < need) BadBitmap("pixel data truncated");

  TPixelVector pixels(static_cast<size_t>(width) * rows);
  const uint8_t* base = Data + offBits;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* src = base + stride * static_cast<uint64_t>(topDown ? y : rows - 1 - y);
    uint32_t* dst = &pixels[static_cast<size_t>(y) * width];
    if (bytesPerPixel == 4) {
      for (int32_t x = 0; x < width; ++x, src += 4) dst[x] = Get32(src) & 0xFFFFFFu;
    } else {
      // Four bytes at a time where a fourth one follows in the row; the
      // row's last pixel takes its three alone.
      int32_t x = 0;
      for (; x + 1 < width; ++x, src += 3) dst[x] = Get32(src) & 0xFFFFFFu;
      dst[x] =
          static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) | (static_cast<uint32_t>(src[2]) << 16);
    }
  }
  FPixels.swap(pixels);
  FData = FPixels.data();
  FWidth = FLogicalWidth = width;
  FHeight = FLogicalHeight = rows;
  FScale = 1;  // a picture file is 96-dpi
  FPixelFormat = bitCount == 24 ? pf24bit : pf32bit;
  Changed();
}

std::vector<uint8_t> TBitmap::SaveToBytes24() const {
  const size_t stride = (static_cast<size_t>(FWidth) * 3 + 3) & ~size_t{3};
  const size_t imageSize = stride * FHeight;
  std::vector<uint8_t> out(54 + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(FWidth));
  Put32(out, 22, static_cast<uint32_t>(FHeight));
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, static_cast<uint32_t>(imageSize));
  Put32(out, 38, 3779);  // 96 dots per inch
  Put32(out, 42, 3779);
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* dst = &out[54 + stride * (FHeight - 1 - y)];
    const uint32_t* src = &FData[static_cast<size_t>(y) * FWidth];
    for (int x = 0; x < FWidth; ++x) {
      *dst++ = static_cast<uint8_t>(src[x]);
      *dst++ = static_cast<uint8_t>(src[x] >> 8);
      *dst++ = static_cast<uint8_t>(src[x] >> 16);
    }
  }
  return out;
}

void TBitmap::Draw(TCanvas& ACanvas, const TRect& Dest) const {
  if (Empty()) return;
  // A transparent bitmap takes its bottom-left pixel's colour as the see-through one.
  uint32_t key = FData[static_cast<size_t>(FHeight - 1) * FWidth];
  ACanvas.BlitFrom(Dest, *this, TRect{0, 0, FLogicalWidth, FLogicalHeight}, Transparent(), key);
}

void TBitmap::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    FPixels.clear();
    FData = nullptr;
    FWidth = FHeight = FLogicalWidth = FLogicalHeight = 0;
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    FPixels.assign(b->FData, b->FData + static_cast<size_t>(b->FWidth) * b->FHeight);
    FData = FPixels.data();
    FWidth = b->FWidth;
    FHeight = b->FHeight;
    FLogicalWidth = b->FLogicalWidth;
    FLogicalHeight = b->FLogicalHeight;
    FScale = b->FScale;
    FPixelFormat = b->FPixelFormat;
    if (Transparent() != b->Transparent()) TGraphic::SetTransparent(b->Transparent());
    Changed();
    return;
  }
  if (auto* p = dynamic_cast<const TPicture*>(Source)) {
    if (!p->Graphic()) {
      Assign(nullptr);
      return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(p->Graphic())) {
      Assign(b);
      return;
    }
  }
  TPersistent::Assign(Source);
}

void SmoothStretch(const TBitmap& Src, TBitmap& Dest) {
  const int sw = Src.DeviceWidth(), sh = Src.DeviceHeight();
  const int dw = Dest.DeviceWidth(), dh = Dest.DeviceHeight();
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // Each target pixel's centre mapped into the source, weights in 1/256.
  struct TTap {
    int A, B, W;  // neighbours and the weight of B
  };
  auto taps = [](int From, int To) {
    std::vector<TTap> t(static_cast<size_t>(To));
    for (int i = 0; i < To; ++i) {
      const double pos = (i + 0.5) * From / To - 0.5;
      const double c = std::clamp(pos, 0.0, static_cast<double>(From - 1));
      const int a = static_cast<int>(std::floor(c));
      const int b = std::min(a + 1, From - 1);
      t[static_cast<size_t>(i)] = {a, b, static_cast<int>(std::lround((c - a) * 256))};
    }
    return t;
  };
  const std::vector<TTap> xs = taps(sw, dw), ys = taps(sh, dh);
  auto mix = [](uint32_t P, uint32_t Q, int W) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int p = static_cast<int>((P >> shift) & 0xFF), q = static_cast<int>((Q >> shift) & 0xFF);
      out |= static_cast<uint32_t>((p * (256 - W) + q * W + 128) >> 8) << shift;
    }
    return out;
  };
  for (int y = 0; y < dh; ++y) {
    const TTap ty = ys[static_cast<size_t>(y)];
    const uint32_t* r0 = Src.ScanLine(ty.A);
    const uint32_t* r1 = Src.ScanLine(ty.B);
    uint32_t* out = Dest.ScanLine(y);
    for (int x = 0; x < dw; ++x) {
      const TTap tx = xs[static_cast<size_t>(x)];
      out[x] = mix(mix(r0[tx.A], r0[tx.B], tx.W), mix(r1[tx.A], r1[tx.B], tx.W), ty.W);
    }
  }
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() {
  if (FGraphic) FGraphic->OnChange.Clear();
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::GraphicChanged(TObject*) { Changed(); }

void TPicture::Adopt(std::unique_ptr<TGraphic> G) {
  FGraphic = std::move(G);
  if (FGraphic) FGraphic->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
  Changed();
}

void TPicture::SetGraphic(TGraphic* G) {
  if (G && G == FGraphic.get()) return;
  if (!G) {
    if (FGraphic) Adopt(nullptr);
    return;
  }
  auto copy = std::make_unique<TBitmap>();
  if (auto* b = dynamic_cast<TBitmap*>(G)) {
    copy->Assign(b);
  } else {
    // Any other kind of picture is kept as its image.
    copy->SetSize(G->Width(), G->Height());
    G->Draw(*copy->Canvas(), TRect{0, 0, G->Width(), G->Height()});
    copy->SetTransparent(G->Transparent());
  }
  Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  if (auto* b = dynamic_cast<TBitmap*>(FGraphic.get())) return b;
  Adopt(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromBytes(const uint8_t* Data, size_t Size) {
  if (!Data || Size < 2 || Data[0] != 'B' || Data[1] != 'M') throw EInvalidGraphic("Unknown picture format");
  auto b = std::make_unique<TBitmap>();
  b->LoadFromBytes(Data, Size);
  Adopt(std::move(b));
}

void TPicture::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* p = dynamic_cast<const TPicture*>(Source)) {
    SetGraphic(p->Graphic());
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(const_cast<TGraphic*>(g));
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- TCanvas

struct TCanvas::TTextCache {
  std::string Name;
  int Height = 0;
  int Scale = 1;
  TFontStyles Style;
  // Weak: the window system owns its faces and lets them go when it stops,
  // even while a canvas still lives.
  std::weak_ptr<const TTextFace> Entry;
  std::vector<uint8_t> SavedX;  // the fourth pixel bytes under a text, which the face may overwrite

  // The face for F at S device pixels per logical one.
  std::shared_ptr<const TTextFace> For(const TFont& F, int S) {
    std::shared_ptr<const TTextFace> e = Entry.lock();
    if (!e || F.Height() != Height || S != Scale || !(F.Style() == Style) || F.Name() != Name) {
      TWindowSystem& system = WindowSystem();
      if (!system.Started()) throw EInvalidOperation("Text needs the application to be initialised");
      if (S == 1) {
        e = system.TextFace(F);
      } else {
        // The same font asked for at the device's pixel size; 0 means the default 11.
        TFont dense;
        dense.Assign(&F);
        dense.SetHeight((F.Height() != 0 ? F.Height() : -11) * S);
        e = system.TextFace(dense);
      }
      Entry = e;
      Name = F.Name();
      Height = F.Height();
      Scale = S;
      Style = F.Style();
    }
    return e;
  }
};

TCanvas::TCanvas(TBitmap* Target) : FTarget(Target), FText(std::make_unique<TTextCache>()) {}
TCanvas::~TCanvas() = default;

void TCanvas::SetOrigin(int X, int Y) { FOrigin = {X, Y}; }

void TCanvas::SetClipRect(const TRect& R) {
  FClip = R;
  FHasClip = true;
}

namespace {

// A logical coordinate in device pixels, kept inside int: whatever lies that
// far out is off every bitmap anyway.
int DeviceCoord(int64_t Logical, int Scale) {
  const int64_t d = Logical * Scale;
  constexpr int64_t kFar = int64_t{1} << 30;
  if (Scale == 1) return static_cast<int>(Logical);
  return static_cast<int>(std::clamp(d, -kFar, kFar));
}

}  // namespace

TRect TCanvas::ToDevice(int64_t L, int64_t T, int64_t R, int64_t B) const {
  const int s = Scale();
  return TRect{DeviceCoord(L + FOrigin.X, s), DeviceCoord(T + FOrigin.Y, s), DeviceCoord(R + FOrigin.X, s),
               DeviceCoord(B + FOrigin.Y, s)};
}

TRect TCanvas::DeviceClip() const {
  if (!FTarget) return TRect{};
  TRect r{0, 0, FTarget->FWidth, FTarget->FHeight};
  if (FHasClip) {
    if (Scale() == 1)
      r = IntersectRect(
          r, TRect{FClip.Left + FOrigin.X, FClip.Top + FOrigin.Y, FClip.Right + FOrigin.X, FClip.Bottom + FOrigin.Y});
    else
      r = IntersectRect(r, ToDevice(FClip.Left, FClip.Top, FClip.Right, FClip.Bottom));
  }
  return r.IsEmpty() ? TRect{} : r;
}

TRect TCanvas::ClipRect() const {
  if (!FTarget) return TRect{};
  // In logical pixels, against the bitmap's logical size.
  TRect r{0, 0, FTarget->FLogicalWidth, FTarget->FLogicalHeight};
  if (FHasClip)
    r = IntersectRect(
        r, TRect{FClip.Left + FOrigin.X, FClip.Top + FOrigin.Y, FClip.Right + FOrigin.X, FClip.Bottom + FOrigin.Y});
  if (r.IsEmpty()) return TRect{};
  return TRect{r.Left - FOrigin.X, r.Top - FOrigin.Y, r.Right - FOrigin.X, r.Bottom - FOrigin.Y};
}

void TCanvas::FillDeviceRect(const TRect& R, uint32_t Pixel, const TRect& Clip) {
  TRect r = IntersectRect(R, Clip);
  if (r.IsEmpty()) return;
  const int w = FTarget->FWidth;
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint32_t* row = &FTarget->FData[static_cast<size_t>(y) * w];
    FillRun(row + r.Left, row + r.Right, Pixel);
  }
}

namespace {

// 8 x 8 hatches aligned to the bitmap's own corner.
bool HatchHit(TBrushStyle S, int X, int Y) {
  switch (S) {
    case bsHorizontal: return (Y & 7) == 0;
    case bsVertical: return (X & 7) == 0;
    case bsFDiagonal: return ((X - Y) & 7) == 0;
    case bsBDiagonal: return ((X + Y) & 7) == 0;
    case bsCross: return (X & 7) == 0 || (Y & 7) == 0;
    case bsDiagCross: return ((X - Y) & 7) == 0 || ((X + Y) & 7) == 0;
    default: return true;
  }
}

}  // namespace

void TCanvas::BrushSpan(int Y, int X0, int X1, const TRect& Clip) {
  // X0..X1 inclusive, device coordinates.
  TBrushStyle s = FBrush.Style();
  if (s == bsClear || Y < Clip.Top || Y >= Clip.Bottom) return;
  X0 = std::max(X0, Clip.Left);
  X1 = std::min(X1, Clip.Right - 1);
  if (X0 > X1) return;
  const uint32_t px = ColorToPixel(FBrush.Color());
  uint32_t* row = &FTarget->FData[static_cast<size_t>(Y) * FTarget->FWidth];
  if (s == bsSolid) {
    FillRun(row + X0, row + X1 + 1, px);
    return;
  }
  // Hatches are drawn transparently: only the lines are painted. On a dense
  // bitmap they keep their logical spacing and grow as thick as a pen.
  const int k = FTarget->FScale;
  for (int x = X0; x <= X1; ++x)
    if (HatchHit(s, x / k, Y / k)) row[x] = px;
}

void TCanvas::BrushDeviceRect(const TRect& R, const TRect& Clip) {
  TRect r = IntersectRect(R, Clip);
  if (r.IsEmpty()) return;
  for (int y = r.Top; y < r.Bottom; ++y) BrushSpan(y, r.Left, r.Right - 1, Clip);
}

void TCanvas::PlotPen(int X, int Y, uint32_t Pixel, const TRect& Clip) {
  int k = FPen.Width();
  if (k <= 1) {
    if (X >= Clip.Left && X < Clip.Right && Y >= Clip.Top && Y < Clip.Bottom)
      FTarget->FData[static_cast<size_t>(Y) * FTarget->FWidth + X] = Pixel;
    return;
  }
  int l = X - (k - 1) / 2, t = Y - (k - 1) / 2;
  FillDeviceRect(TRect{l, t, l + k, t + k}, Pixel, Clip);
}

namespace {

__extension__ typedef __int128 Int128;

// The span of row Y of the ellipse inscribed in a W x H cell block: the pixel
// centres inside the ellipse through the block's outer edges. Computed with exact integers
// on doubled coordinates about the block's centre, so that the shape is
// mirror-symmetric both ways.
void EllipseRow(int W, int H, int Y, int& L, int& R) {
  const int64_t dy2 = 2 * static_cast<int64_t>(Y) - (H - 1);
  const Int128 w2 = static_cast<Int128>(W) * W, h2 = static_cast<Int128>(H) * H;
  const Int128 rhs = w2 * (h2 - static_cast<Int128>(dy2) * dy2);  // dx2^2 * H^2 <= rhs
  int64_t t = static_cast<int64_t>(std::sqrt(static_cast<double>(rhs) / static_cast<double>(h2)));
  while (static_cast<Int128>(t + 1) * (t + 1) * h2 <= rhs) ++t;
  while (t > 0 && static_cast<Int128>(t) * t * h2 > rhs) --t;
  t = std::min<int64_t>(t, W - 1);
  if (((t - (W - 1)) & 1) != 0) --t;  // dx2 has the parity of W - 1
  // Like GDI's, the shape touches all four sides of its box, also when it is
  // so thin or flat that no pixel centre of the outer rows or columns is inside.
  if (t < 0) t = (W - 1) & 1;
  if (dy2 >= -1 && dy2 <= 1) t = W - 1;
  L = static_cast<int>((W - 1 - t) / 2);
  R = static_cast<int>((W - 1 + t) / 2);
}

}  // namespace

// The shape of a W x H box at device (L, T): a rectangle, an ellipse or a
// rectangle with CornerW x CornerH elliptic corners. Only the rows near the
// clip are computed.
void TCanvas::DrawShape(int L, int T, int W, int H, int CornerW, int CornerH, bool IsEllipse) {
  const TRect clip = DeviceClip();
  if (clip.IsEmpty()) return;
  const bool pen = FPen.Style() != psClear;
  const int s = FTarget->FScale;
  if (!pen) {
    // Without an outline the fill stops one (logical) pixel short of the
    // right and bottom edges.
    W -= s;
    H -= s;
  }
  if (W <= 0 || H <= 0) return;
  const int k = pen ? std::max(1, FPen.Width()) * s : 0;
  const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(clip.Top) - T - k);
  const int64_t y1 = std::min<int64_t>(H, static_cast<int64_t>(clip.Bottom) - T + k);
  if (y0 >= y1) return;
  const int rows = static_cast<int>(y1 - y0);

  if (IsEllipse) {
    CornerW = W;
    CornerH = H;
  } else {
    CornerW = std::min(std::abs(CornerW), W);
    CornerH = std::min(std::abs(CornerH), H);
    if (CornerW <= 0 || CornerH <= 0) CornerW = CornerH = 0;
  }
  const int half = CornerH / 2;  // rows at top and bottom that take their inset from the corner ellipse
  FOuter.resize(rows);
  for (int i = 0; i < rows; ++i) {
    const int y = static_cast<int>(y0) + i;
    if (IsEllipse) {
      EllipseRow(W, H, y, FOuter[i].L, FOuter[i].R);
      continue;
    }
    int ey = -1;
    if (y < half)
      ey = y;
    else if (y >= H - half)
      ey = CornerH - (H - y);
    int inset = 0;
    if (ey >= 0) {
      int l, r;
      EllipseRow(CornerW, CornerH, ey, l, r);
      inset = l <= r ? l : W;
    }
    FOuter[i] = {inset, W - 1 - inset};
  }

  auto outer = [&](int64_t y) -> TSpan {
    if (y < y0 || y >= y1) return {0, -1};
    return FOuter[static_cast<size_t>(y - y0)];
  };

  const uint32_t penPx = ColorToPixel(FPen.Color());
  for (int64_t y = std::max<int64_t>(y0, clip.Top - static_cast<int64_t>(T));
       y < std::min<int64_t>(y1, clip.Bottom - static_cast<int64_t>(T)); ++y) {
    const int dy = static_cast<int>(y) + T;
    TSpan o = outer(y);
    if (o.L > o.R) continue;
    if (!pen) {
      BrushSpan(dy, L + o.L, L + o.R, clip);
      continue;
    }
    // The inside is what remains after eroding the shape by the pen width
    // (a diamond of radius k): the outline is exactly k pixels thick.
    TSpan in{o.L + k, o.R - k};
    for (int d = 1; d <= k && in.L <= in.R; ++d) {
      for (int64_t ny : {y - d, y + d}) {
        TSpan n = outer(ny);
        in.L = std::max(in.L, n.L + (k - d));
        in.R = std::min(in.R, n.R - (k - d));
      }
    }
    if (in.L <= in.R) {
      BrushSpan(dy, L + in.L, L + in.R, clip);
    } else {
      in = {o.R + 1, o.R};  // all outline
    }
    uint32_t* row = &FTarget->FData[static_cast<size_t>(dy) * FTarget->FWidth];
    auto penRun = [&](int a, int b) {
      a = std::max(a + L, clip.Left);
      b = std::min(b + L, clip.Right - 1);
      if (a <= b) FillRun(row + a, row + b + 1, penPx);
    };
    penRun(o.L, in.L - 1);
    penRun(in.R + 1, o.R);
  }
}

void TCanvas::Rectangle(int L, int T, int R, int B) {
  if (!FTarget) return;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (Scale() == 1) {
    DrawShape(L + FOrigin.X, T + FOrigin.Y, R - L, B - T, 0, 0, false);
    return;
  }
  const TRect d = ToDevice(L, T, R, B);
  DrawShape(d.Left, d.Top, d.Width(), d.Height(), 0, 0, false);
}

void TCanvas::RoundRect(int L, int T, int R, int B, int CornerW, int CornerH) {
  if (!FTarget) return;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (Scale() == 1) {
    DrawShape(L + FOrigin.X, T + FOrigin.Y, R - L, B - T, CornerW, CornerH, false);
    return;
  }
  // The corners are rasterised at the device size, not enlarged.
  const int s = Scale();
  const TRect d = ToDevice(L, T, R, B);
  DrawShape(d.Left, d.Top, d.Width(), d.Height(), DeviceCoord(CornerW, s), DeviceCoord(CornerH, s), false);
}

void TCanvas::Ellipse(int L, int T, int R, int B) {
  if (!FTarget) return;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (Scale() == 1) {
    DrawShape(L + FOrigin.X, T + FOrigin.Y, R - L, B - T, 0, 0, true);
    return;
  }
  const TRect d = ToDevice(L, T, R, B);
  DrawShape(d.Left, d.Top, d.Width(), d.Height(), 0, 0, true);
}

void TCanvas::FillRect(const TRect& R) {
  if (!FTarget) return;
  if (Scale() == 1) {
    BrushDeviceRect(TRect{R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y},
                    DeviceClip());
    return;
  }
  BrushDeviceRect(ToDevice(R.Left, R.Top, R.Right, R.Bottom), DeviceClip());
}

void TCanvas::FrameRect(const TRect& R) {
  if (!FTarget || R.IsEmpty() || FBrush.Style() == bsClear) return;
  const TRect clip = DeviceClip();
  const uint32_t px = ColorToPixel(FBrush.Color());
  const int s = Scale();
  TRect d{R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y};
  if (s != 1) d = ToDevice(R.Left, R.Top, R.Right, R.Bottom);
  const int l = d.Left, t = d.Top, r = d.Right, b = d.Bottom;
  FillDeviceRect(TRect{l, t, r, t + s}, px, clip);
  FillDeviceRect(TRect{l, b - s, r, b}, px, clip);
  FillDeviceRect(TRect{l, t, l + s, b}, px, clip);
  FillDeviceRect(TRect{r - s, t, r, b}, px, clip);
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int X, int Y) {
  const TPoint from = FPenPos;
  FPenPos = {X, Y};
  if (!FTarget || FPen.Style() == psClear) return;
  const TRect clip = DeviceClip();
  if (clip.IsEmpty()) return;
  // Dash patterns in pixels, on and off alternately; gaps take the brush
  // colour behind a solid brush and stay untouched otherwise.
  static const int kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6}, kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const int* pattern = nullptr;
  int patternLen = 0;
  switch (FPen.Style()) {
    case psDash: pattern = kDash, patternLen = 2; break;
    case psDot: pattern = kDot, patternLen = 2; break;
    case psDashDot: pattern = kDashDot, patternLen = 4; break;
    case psDashDotDot: pattern = kDashDotDot, patternLen = 6; break;
    default: break;
  }
  const uint32_t penPx = ColorToPixel(FPen.Color());
  const bool gapFill = FBrush.Style() == bsSolid;
  const uint32_t gapPx = ColorToPixel(FBrush.Color());
  // On a dense bitmap the line runs through device pixels, with dashes and
  // pen as long and wide as their logical ones.
  const int scale = FTarget->FScale;
  int segment = 0, left = pattern ? pattern[0] * scale : 0;

  // A logical pixel is a block of device pixels; a line that runs towards
  // smaller coordinates starts and ends at the far side of its blocks.
  const int ox = X < from.X ? scale - 1 : 0, oy = Y < from.Y ? scale - 1 : 0;
  int64_t x0 = (static_cast<int64_t>(from.X) + FOrigin.X) * scale + ox,
          y0 = (static_cast<int64_t>(from.Y) + FOrigin.Y) * scale + oy;
  const int64_t x1 = (static_cast<int64_t>(X) + FOrigin.X) * scale + ox,
                y1 = (static_cast<int64_t>(Y) + FOrigin.Y) * scale + oy;
  const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int64_t steps = std::max(dx, -dy);
  // On a dense bitmap each step puts down a run across the line as wide as
  // the pen, one pixel along it, so that dashes and the left-out end point
  // stay where the logical line has them; the two ends overhang as the
  // logical pen square does.
  const bool xMajor = dx >= -dy;
  const int back = scale * ((FPen.Width() - 1) / 2);
  const int across = scale * FPen.Width();
  const int ahead = across - back - scale;
  auto plotDense = [&](int64_t Px, int64_t Py, int64_t Step, uint32_t Pixel) {
    int64_t a0 = xMajor ? Px : Py, a1 = a0 + 1;
    const int64_t c0 = (xMajor ? Py - oy : Px - ox) - back, c1 = c0 + across;
    // The low end overhangs as far as the pen's square reaches back, the high end as far as it reaches ahead.
    const bool up = (xMajor ? sx : sy) > 0;
    if (Step == 0) (up ? a0 : a1) += up ? -back : ahead;
    if (Step == steps - 1) (up ? a1 : a0) += up ? ahead : -back;
    auto fit = [](int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
    const TRect r = xMajor ? TRect{fit(a0), fit(c0), fit(a1), fit(c1)} : TRect{fit(c0), fit(a0), fit(c1), fit(a1)};
    FillDeviceRect(r, Pixel, clip);
  };
  // A line far outside cannot touch the bitmap once both ends lie beyond one side.
  const int margin = FPen.Width() * scale;
  if ((x0 < clip.Left - margin && x1 < clip.Left - margin) || (y0 < clip.Top - margin && y1 < clip.Top - margin) ||
      (x0 >= clip.Right + margin && x1 >= clip.Right + margin) ||
      (y0 >= clip.Bottom + margin && y1 >= clip.Bottom + margin))
    return;
  int64_t err = dx + dy;
  for (int64_t step = 0; x0 != x1 || y0 != y1; ++step) {
    bool on = true;
    if (pattern) {
      on = (segment & 1) == 0;
      if (--left == 0) {
        segment = (segment + 1) % patternLen;
        left = pattern[segment] * scale;
      }
    }
    if (scale > 1) {
      if (on)
        plotDense(x0, y0, step, penPx);
      else if (gapFill)
        plotDense(x0, y0, step, gapPx);
    } else if (x0 >= INT32_MIN && x0 <= INT32_MAX && y0 >= INT32_MIN && y0 <= INT32_MAX) {
      if (on)
        PlotPen(static_cast<int>(x0), static_cast<int>(y0), penPx, clip);
      else if (gapFill)
        PlotPen(static_cast<int>(x0), static_cast<int>(y0), gapPx, clip);
    }
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// ---------------------------------------------------------------- text

namespace {
// A device measure in logical pixels, rounded up so that a cell covers its text.
int ToLogical(int Device, int Scale) { return Scale == 1 ? Device : (Device + Scale - 1) / Scale; }
}  // namespace

int TCanvas::TextWidth(const std::string& Text) {
  return ToLogical(FText->For(FFont, Scale())->TextWidth(Text), Scale());
}

int TCanvas::TextHeight(const std::string&) { return ToLogical(FText->For(FFont, Scale())->Height(), Scale()); }

TPoint TCanvas::TextExtent(const std::string& Text) { return {TextWidth(Text), TextHeight(Text)}; }

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  // As with GDI's updating text alignment, the pen moves on to the end of the text.
  FPenPos = {X + DrawText(X, Y, Text, nullptr), Y};
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  if (!FTarget) return;
  const TRect dev = Scale() == 1
                        ? TRect{R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y}
                        : ToDevice(R.Left, R.Top, R.Right, R.Bottom);
  if (FBrush.Style() != bsClear) FillDeviceRect(dev, ColorToPixel(FBrush.Color()), DeviceClip());
  DrawText(X, Y, Text, &dev);
}

int TCanvas::DrawText(int X, int Y, const std::string& Text, const TRect* Clip) {
  const int scale = Scale();
  const std::shared_ptr<const TTextFace> entry = FText->For(FFont, scale);
  const TTextFace& font = *entry;
  // Device pixels below; the caller gets the logical width.
  const int dw = font.TextWidth(Text);
  const int width = ToLogical(dw, scale);
  TRect clip = DeviceClip();
  if (Clip) clip = IntersectRect(clip, *Clip);
  if (!FTarget || clip.IsEmpty()) return width;
  const int x = scale == 1 ? X + FOrigin.X : DeviceCoord(static_cast<int64_t>(X) + FOrigin.X, scale);
  const int y = scale == 1 ? Y + FOrigin.Y : DeviceCoord(static_cast<int64_t>(Y) + FOrigin.Y, scale);
  // The cell covers whole logical pixels, as its logical measures say.
  const TRect cell{x, y, x + width * scale, y + ToLogical(font.Height(), scale) * scale};
  // TextRect fills its whole rectangle itself; TextOut fills the text cell.
  if (!Clip && FBrush.Style() != bsClear) FillDeviceRect(cell, ColorToPixel(FBrush.Color()), clip);
  if (Text.empty()) return width;

  // Glyphs may overhang their cell (italics, accents); the face may write into
  // the fourth byte of every pixel it touches, and that byte is ours: keep it.
  const int margin = font.Height();
  const TRect touched =
      IntersectRect(TRect{cell.Left - margin, cell.Top - margin, cell.Right + margin, cell.Bottom + margin}, clip);
  if (touched.IsEmpty()) return width;
  const int w = FTarget->FWidth;
  auto& saved = FText->SavedX;
  saved.resize(static_cast<size_t>(touched.Width()) * touched.Height());
  size_t i = 0;
  for (int yy = touched.Top; yy < touched.Bottom; ++yy) {
    const uint32_t* row = &FTarget->FData[static_cast<size_t>(yy) * w];
    for (int xx = touched.Left; xx < touched.Right; ++xx) saved[i++] = static_cast<uint8_t>(row[xx] >> 24);
  }
  font.DrawText(*FTarget, x, y, touched, ColorToRGB(FFont.Color()), Text);
  i = 0;
  for (int yy = touched.Top; yy < touched.Bottom; ++yy) {
    uint32_t* row = &FTarget->FData[static_cast<size_t>(yy) * w];
    for (int xx = touched.Left; xx < touched.Right; ++xx)
      row[xx] = (row[xx] & 0x00FFFFFFu) | (static_cast<uint32_t>(saved[i++]) << 24);
  }
  return width;
}

// ---------------------------------------------------------------- block copies

void TCanvas::BlitFrom(const TRect& Dest, const TBitmap& Src, const TRect& LogicalSrc, bool UseKey, uint32_t Key) {
  if (!FTarget) return;
  const TRect clip = DeviceClip();
  const TRect d =
      Scale() == 1 ? TRect{Dest.Left + FOrigin.X, Dest.Top + FOrigin.Y, Dest.Right + FOrigin.X, Dest.Bottom + FOrigin.Y}
                   : ToDevice(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
  // The source block in the source's device pixels; equal densities copy 1:1.
  const int ss = Src.FScale;
  const TRect SrcRect = ss == 1 ? LogicalSrc
                                : TRect{DeviceCoord(LogicalSrc.Left, ss), DeviceCoord(LogicalSrc.Top, ss),
                                        DeviceCoord(LogicalSrc.Right, ss), DeviceCoord(LogicalSrc.Bottom, ss)};
  if (clip.IsEmpty() || d.IsEmpty() || SrcRect.IsEmpty()) return;
  const TRect srcBounds = IntersectRect(SrcRect, TRect{0, 0, Src.FWidth, Src.FHeight});
  if (srcBounds.IsEmpty()) return;

  // Copying within one bitmap reads from a snapshot of the source block.
  const uint32_t* base = Src.FData;
  int stride = Src.FWidth;
  TRect view{0, 0, Src.FWidth, Src.FHeight};
  if (&Src == FTarget) {
    FScratch.resize(static_cast<size_t>(srcBounds.Width()) * srcBounds.Height());
    for (int y = srcBounds.Top; y < srcBounds.Bottom; ++y)
      std::memcpy(&FScratch[static_cast<size_t>(y - srcBounds.Top) * srcBounds.Width()],
                  &Src.FData[static_cast<size_t>(y) * Src.FWidth + srcBounds.Left],
                  srcBounds.Width() * sizeof(uint32_t));
    base = FScratch.data();
    stride = srcBounds.Width();
    view = srcBounds;
  }
  const uint32_t key = Key & 0x00FFFFFFu;
  const int w = FTarget->FWidth;

  if (d.Width() == SrcRect.Width() && d.Height() == SrcRect.Height()) {
    const int ox = d.Left - SrcRect.Left, oy = d.Top - SrcRect.Top;
    TRect r = IntersectRect(TRect{srcBounds.Left + ox, srcBounds.Top + oy, srcBounds.Right + ox, srcBounds.Bottom + oy},
                            IntersectRect(d, clip));
    if (r.IsEmpty()) return;
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint32_t* s = base + static_cast<size_t>(y - oy - view.Top) * stride + (r.Left - ox - view.Left);
      uint32_t* t = &FTarget->FData[static_cast<size_t>(y) * w + r.Left];
      if (!UseKey) {
        std::memcpy(t, s, r.Width() * sizeof(uint32_t));
      } else {
        for (int x = 0; x < r.Width(); ++x)
          if ((s[x] & 0x00FFFFFFu) != key) t[x] = s[x];
      }
    }
    return;
  }

  // Nearest neighbour, sampling each target pixel's centre.
  const TRect r = IntersectRect(d, clip);
  if (r.IsEmpty()) return;
  const int64_t dw = d.Width(), dh = d.Height(), sw = SrcRect.Width(), sh = SrcRect.Height();
  FScratchX.resize(r.Width());
  for (int x = r.Left; x < r.Right; ++x)
    FScratchX[x - r.Left] = static_cast<int>(SrcRect.Left + ((2 * (x - d.Left) + 1) * sw) / (2 * dw));
  for (int y = r.Top; y < r.Bottom; ++y) {
    const int64_t sy = SrcRect.Top + ((2 * (y - d.Top) + 1) * sh) / (2 * dh);
    if (sy < srcBounds.Top || sy >= srcBounds.Bottom) continue;
    const uint32_t* s = base + static_cast<size_t>(sy - view.Top) * stride;
    uint32_t* t = &FTarget->FData[static_cast<size_t>(y) * w];
    for (int x = r.Left; x < r.Right; ++x) {
      const int sx = FScratchX[x - r.Left];
      if (sx < srcBounds.Left || sx >= srcBounds.Right) continue;
      const uint32_t p = s[sx - view.Left];
      if (!UseKey || (p & 0x00FFFFFFu) != key) t[x] = p;
    }
  }
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& Src) {
  if (!Source.FTarget) return;
  const TRect s{Src.Left + Source.FOrigin.X, Src.Top + Source.FOrigin.Y, Src.Right + Source.FOrigin.X,
                Src.Bottom + Source.FOrigin.Y};
  BlitFrom(Dest, *Source.FTarget, s);
}

void TCanvas::Draw(int X, int Y, const TGraphic* G) {
  if (G) G->Draw(*this, TRect{X, Y, X + G->Width(), Y + G->Height()});
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* G) {
  if (G) G->Draw(*this, R);
}

uint32_t TCanvas::Pixel(int X, int Y) const {
  const TRect clip = DeviceClip();
  const int s = Scale();
  // A logical pixel reads as its top-left device pixel.
  const TPoint p = s == 1 ? TPoint{X + FOrigin.X, Y + FOrigin.Y}
                          : TPoint{DeviceCoord(static_cast<int64_t>(X) + FOrigin.X, s),
                                   DeviceCoord(static_cast<int64_t>(Y) + FOrigin.Y, s)};
  if (!clip.Contains(p)) return 0;
  return static_cast<uint32_t>(PixelToColor(FTarget->FData[static_cast<size_t>(p.Y) * FTarget->FWidth + p.X]));
}

void TCanvas::SetPixel(int X, int Y, TColor C) {
  const TRect clip = DeviceClip();
  if (Scale() != 1) {
    FillDeviceRect(ToDevice(X, Y, int64_t{X} + 1, int64_t{Y} + 1), ColorToPixel(C), clip);
    return;
  }
  const TPoint p{X + FOrigin.X, Y + FOrigin.Y};
  if (!clip.Contains(p)) return;
  FTarget->FData[static_cast<size_t>(p.Y) * FTarget->FWidth + p.X] = ColorToPixel(C);
}

void BitBltCanvas(TCanvas& Dest, int X, int Y, int W, int H, TCanvas& Src, int SX, int SY) {
  Dest.CopyRect(TRect{X, Y, X + W, Y + H}, Src, TRect{SX, SY, SX + W, SY + H});
}
