// The bitmap and its BMP reader and writer, the smooth enlargement, and the
// picture that holds a graphic.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Graphics.h"
#include "GraphicsPrivate.h"
#include "PixelMemory.h"

using graphics_detail::DeviceCoord;
using graphics_detail::FillRun;

// ---------------------------------------------------------------- TGraphic

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

void TGraphic::SetTransparent(bool Value) {
  // Setting the value already held returns before Changed, so OnChange fires for a real change
  // alone.
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

// ---------------------------------------------------------------- TBitmap

namespace {

constexpr uint32_t kWhitePixel = 0x00FFFFFFu;
// Far beyond any picture here; keeps a wrong size from eating the memory.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;
// 16384 x 16384 is exactly 2^28 pixels, so a file that passes this limit also stays within
// kMaxBitmapPixels.
constexpr int kMaxBmpDimension = 16384;

[[noreturn]] void BadBitmap(const std::string& What) { throw EInvalidGraphic("Bitmap image is not valid: " + What); }

// Built from single bytes, low byte first, so the result depends neither on the host's byte order
// nor on the alignment of p. Callers check the length beforehand.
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

// Pixel storage is drawn from AllocatePixelMemory and must go back through FreePixelMemory with
// the same byte count, so change these two specialisations together.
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

// Takes logical sizes and derives the device size from density and grid offset. Negative sizes
// count as zero. The top-left part that old and new share is kept, and new area is white.
void TBitmap::SetSize(int W, int H) {
  W = std::max(0, W);
  H = std::max(0, H);
  const int64_t dw = DeviceX(W), dh = DeviceY(H);
  // The device size is compared too, because another grid offset can round the same logical size
  // to a different number of device pixels.
  if (W == FLogicalWidth && H == FLogicalHeight && dw == FWidth && dh == FHeight) return;
  // Testing the sides before the product bounds both factors. At four bytes a pixel the limit is 1
  // GiB.
  if (dw > kMaxBitmapPixels || dh > kMaxBitmapPixels || dw * dh > kMaxBitmapPixels)
    throw EOutOfResources("Out of system resources");
  const int DW = static_cast<int>(dw), DH = static_cast<int>(dh);
  // The new block is built before a member changes, so a failed allocation leaves the bitmap as it
  // was.
  TPixelVector pixels(static_cast<size_t>(DW) * DH);
  FillRun(pixels.data(), pixels.data() + pixels.size(), kWhitePixel);
  int cw = std::min(DW, FWidth), ch = std::min(DH, FHeight);
  // The rows are copied one by one because the old and new strides differ. The test on cw keeps
  // the loop from indexing an empty vector.
  for (int y = 0; cw > 0 && y < ch; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * DW], &FData[static_cast<size_t>(y) * FWidth], cw * sizeof(uint32_t));
  FPixels.swap(pixels);
  // FData must follow the swap, as the old storage dies with the local vector. A bitmap on
  // attached or lent memory moves to its own storage here and no longer touches that memory.
  FData = FPixels.data();
  FLent = false;
  FWidth = DW;
  FHeight = DH;
  FLogicalWidth = W;
  FLogicalHeight = H;
  Changed();
}

int TBitmap::DeviceX(int64_t X) const {
  if (FPixelsPerInch == 96) return DeviceCoord(X, 96);
  // A length is the distance between two rounded grid positions, not a rounded length. DeviceX(0)
  // is therefore 0 at whatever offset, and adjoining spans meet without gap or overlap.
  return DeviceCoord(X + FGridOffset.X, FPixelsPerInch) - DeviceCoord(FGridOffset.X, FPixelsPerInch);
}

int TBitmap::DeviceY(int64_t Y) const {
  if (FPixelsPerInch == 96) return DeviceCoord(Y, 96);
  return DeviceCoord(Y + FGridOffset.Y, FPixelsPerInch) - DeviceCoord(FGridOffset.Y, FPixelsPerInch);
}

// A scale of 2 gives 192 and the top scale of 8 gives 768, which is also the upper limit in
// SetPixelsPerInch.
void TBitmap::SetScale(int Value) { SetPixelsPerInch(96 * std::clamp(Value, 1, 8)); }

void TBitmap::SetPixelsPerInch(int Value) {
  Value = std::clamp(Value, 96, 768);
  if (Value == FPixelsPerInch) return;
  // The logical size is saved first because Assign(nullptr) zeroes it. SetSize then finds no old
  // pixels to carry over, so the bitmap comes back white at the new density.
  const int w = FLogicalWidth, h = FLogicalHeight;
  // Old pixels mean nothing at the new density.
  Assign(nullptr);
  FPixelsPerInch = Value;
  SetSize(w, h);
}

// Works directly on the caller's block without copying it, so the block must outlive its use here,
// and writes go straight into it. W and H are device pixels. A null block, or one smaller than a
// single logical pixel, leaves the bitmap empty.
void TBitmap::AttachPixels(uint32_t* Data, int W, int H, int Scale) {
  Scale = std::clamp(Scale, 1, 8);
  if (!Data || W < Scale || H < Scale) {
    Assign(nullptr);
    return;
  }
  // Swapping with a temporary gives the old storage back at once, where clear() would keep its
  // capacity.
  TPixelVector().swap(FPixels);
  FData = Data;
  // Attached memory is meant to be written, so it is not marked as lent and OwnPixels leaves it in
  // place.
  FLent = false;
  FWidth = W;
  FHeight = H;
  FPixelsPerInch = 96 * Scale;
  FGridOffset = TPoint{};
  // A ragged edge of device pixels beyond the last whole logical pixel stays unused.
  FLogicalWidth = W / Scale;
  // With H = 101 and Scale = 2 there are 50 logical rows, while FHeight stays 101. FWidth likewise
  // stays the full row length, since it serves as the stride.
  FLogicalHeight = H / Scale;
  Changed();
}

// Row counts device rows, not logical ones. The pointer is good until the storage is replaced, as
// by a resize, a load or an Assign.
uint32_t* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  // Lent pixels are copied before a writable pointer leaves the bitmap, and the address must be
  // worked out afterwards because FData may move.
  OwnPixels();
  return FData + static_cast<size_t>(Row) * FWidth;
}

const uint32_t* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  // Reading needs no copy, so lent pixels stay lent through this overload.
  return FData + static_cast<size_t>(Row) * FWidth;
}

uint32_t TBitmap::Pixel(int X, int Y) const {
  // A point outside reads as 0, which a caller can't tell from a black pixel.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return FData[static_cast<size_t>(Y) * FWidth + X];
}

void TBitmap::SetPixel(int X, int Y, uint32_t P) {
  // Points outside are ignored. A write inside does not call Changed, so a caller who wants
  // listeners told must see to that.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  OwnPixels();
  FData[static_cast<size_t>(Y) * FWidth + X] = P;
}

TCanvas* TBitmap::Canvas() {
  // A canvas writes the pixels.
  OwnPixels();
  // Created on first use and then kept. TCanvas::BlitFrom writes through FData without calling
  // OwnPixels, which is why LoadFromLastingBytes never lends memory to a bitmap that has a canvas.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return FCanvas.get();
}

// What a BMP file's headers say of its pixels, checked against its size.
struct TBmpLayout {
  // Rows is the positive count; the sign of the stored height ends up in TopDown.
  int32_t Width = 0, Rows = 0;
  bool TopDown = false;
  uint16_t BitCount = 0;
  // Points into the caller's bytes, so a layout is usable only while they exist.
  const uint8_t* Base = nullptr;  // the first stored row
  uint64_t Stride = 0;
};

namespace {

// Validates the headers completely before a bitmap is touched. Whatever it returns has a width and
// row count of 1 to 16384 and pixel bytes that lie within Size, and ReadPixels relies on this
// without checking again.
TBmpLayout ReadBmpLayout(const uint8_t* Data, size_t Size) {
  if (!Data || Size < 14) BadBitmap("truncated file header");
  if (Data[0] != 'B' || Data[1] != 'M') BadBitmap("bad signature");
  // The header size field occupies bytes 14 to 17, so 18 bytes are needed before it can be read.
  if (Size < 18) BadBitmap("truncated info header");
  uint32_t infoSize = Get32(Data + 14);
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    BadBitmap("unsupported header size " + std::to_string(infoSize));
  // Size is at least 18 here, so the subtraction can't wrap.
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
    // After a 40-byte header the masks are 12 further bytes. In the longer headers they lie
    // inside, at the same offset of 40, so headersEnd already covers them.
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
  // The lowest 32-bit value has no positive counterpart, so it is refused before the negation
  // below.
  if (height == 0 || height == std::numeric_limits<int32_t>::min()) BadBitmap("bad height " + std::to_string(height));
  bool topDown = height < 0;
  int32_t rows = topDown ? -height : height;
  if (width > kMaxBmpDimension || rows > kMaxBmpDimension)
    BadBitmap("dimensions too large (" + std::to_string(width) + " x " + std::to_string(rows) + ")");

  uint32_t offBits = Get32(Data + 10);
  if (offBits < headersEnd) BadBitmap("bad pixel data offset");
  const uint64_t bytesPerPixel = bitCount / 8u;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * bytesPerPixel;
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and a stride of
  // 12.
  const uint64_t stride = (rowBytes + 3) & ~uint64_t{3};
  // The last row may come without its padding. For 3 x 2 pixels at 24 bits that is 12 * 1 + 9 = 21
  // bytes, not 24.
  const uint64_t need = stride * static_cast<uint64_t>(rows - 1) + rowBytes;
  // The offset is compared first so that Size - offBits can't wrap around.
  if (offBits > Size || Size - offBits < need) BadBitmap("pixel data truncated");

  return {width, rows, topDown, bitCount, Data + offBits, stride};
}

}  // namespace

// The layout is checked in full first, so a bad file throws while the old picture is still whole.
void TBitmap::LoadFromBytes(const uint8_t* Data, size_t Size) { ReadPixels(ReadBmpLayout(Data, Size)); }

void TBitmap::ReadPixels(const TBmpLayout& bmp) {
  const int32_t width = bmp.Width, rows = bmp.Rows;
  const bool topDown = bmp.TopDown;
  const uint64_t bytesPerPixel = bmp.BitCount / 8u, stride = bmp.Stride;
  TPixelVector pixels(static_cast<size_t>(width) * rows);
  const uint8_t* base = bmp.Base;
  for (int32_t y = 0; y < rows; ++y) {
    // A bottom-up file stores its last row first, so with 10 rows y = 0 reads stored row 9.
    const uint8_t* src = base + stride * static_cast<uint64_t>(topDown ? y : rows - 1 - y);
    uint32_t* dst = &pixels[static_cast<size_t>(y) * width];
    if (bytesPerPixel == 4) {
      for (int32_t x = 0; x < width; ++x, src += 4) dst[x] = Get32(src) & 0xFFFFFFu;
    } else {
      // Four bytes at a time where a fourth one follows in the row; the
      // row's last pixel takes its three alone.
      int32_t x = 0;
      // Get32 takes one byte of the next pixel along, which the mask drops. On the last pixel of
      // the last row that byte could lie past the end of the data, hence the separate step below.
      for (; x + 1 < width; ++x, src += 3) dst[x] = Get32(src) & 0xFFFFFFu;
      dst[x] =
          static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) | (static_cast<uint32_t>(src[2]) << 16);
    }
  }
  FPixels.swap(pixels);
  FData = FPixels.data();
  FLent = false;
  FWidth = FLogicalWidth = width;
  FHeight = FLogicalHeight = rows;
  FPixelsPerInch = 96;  // a picture file is 96-dpi
  // Records the depth of the file; in memory the pixels take 32 bits either way.
  FPixelFormat = bmp.BitCount == 24 ? pf24bit : pf32bit;
  Changed();
}

// Uses the caller's bytes in place when their layout fits, and otherwise reads a copy as
// LoadFromBytes does. Data must stay valid and unchanged until the bitmap copies, replaces or
// drops its pixels.
void TBitmap::LoadFromLastingBytes(const uint8_t* Data, size_t Size) {
  const TBmpLayout bmp = ReadBmpLayout(Data, Size);
  // Rows of 32 bits, top-down, each pixel's fourth byte zero, on a 4-byte
  // boundary: the bitmap's own layout.
  bool asStored = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && bmp.BitCount == 32 && bmp.TopDown && !FCanvas &&
                  reinterpret_cast<uintptr_t>(bmp.Base) % alignof(uint32_t) == 0;
  const auto* pixels = reinterpret_cast<const uint32_t*>(bmp.Base);
  const size_t count = static_cast<size_t>(bmp.Width) * bmp.Rows;
  // Stops at the first pixel with a nonzero fourth byte. asStored already being false for
  // misaligned data keeps the pointer from being read through at all.
  for (size_t i = 0; asStored && i < count; ++i) asStored = (pixels[i] & 0xFF000000u) == 0;
  if (!asStored) {
    ReadPixels(bmp);
    return;
  }
  TPixelVector().swap(FPixels);
  // The const is cast away only to fit the member. While FLent is set, ScanLine, SetPixel and
  // Canvas call OwnPixels before giving write access.
  FData = const_cast<uint32_t*>(pixels);
  FLent = true;
  FWidth = FLogicalWidth = bmp.Width;
  FHeight = FLogicalHeight = bmp.Rows;
  FPixelsPerInch = 96;
  FPixelFormat = pf32bit;
  Changed();
}

void TBitmap::OwnPixels() {
  if (!FLent) return;
  // The copy has to be complete before FData is pointed at it, because FData is its source.
  FPixels.assign(FData, FData + static_cast<size_t>(FWidth) * FHeight);
  FData = FPixels.data();
  FLent = false;
}

// Writes device pixels and not the density: a 100 x 100 bitmap at 192 dpi is saved as 200 x 200
// and loads again as a 96-dpi picture.
std::vector<uint8_t> TBitmap::SaveToBytes24() const {
  const size_t stride = (static_cast<size_t>(FWidth) * 3 + 3) & ~size_t{3};
  const size_t imageSize = stride * FHeight;
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also supplies the
  // row padding and the header fields not set below.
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
    // The positive height above means bottom-up, so the top row goes to the end of the file.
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

std::vector<uint8_t> TBitmap::SaveToBytes32() const {
  // The headers (file, info, the three colour masks) padded to 80 bytes.
  constexpr size_t kPixelsAt = 80;
  // Rows of four-byte pixels are multiples of four already and need no padding.
  const size_t imageSize = static_cast<size_t>(FWidth) * FHeight * 4;
  std::vector<uint8_t> out(kPixelsAt + imageSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  // The headers end at 14 + 40 + 12 = 66. Starting at 80 puts the pixels on a 4-byte boundary when
  // the buffer starts on one, so LoadFromLastingBytes can use them in place.
  Put32(out, 10, kPixelsAt);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(FWidth));
  Put32(out, 22, static_cast<uint32_t>(-FHeight));  // top-down
  Put16(out, 26, 1);
  Put16(out, 28, 32);
  Put32(out, 30, 3);  // bit fields
  Put32(out, 34, static_cast<uint32_t>(imageSize));
  Put32(out, 38, 3779);  // 96 dots per inch
  Put32(out, 42, 3779);
  // Offset 54 is right behind the 40-byte header, where ReadBmpLayout looks for the masks.
  Put32(out, 54, 0x00FF0000u);
  Put32(out, 58, 0x0000FF00u);
  Put32(out, 62, 0x000000FFu);
  // Clearing the fourth byte matters: one nonzero value makes LoadFromLastingBytes fall back to
  // copying.
  for (size_t i = 0; i < static_cast<size_t>(FWidth) * FHeight; ++i)
    Put32(out, kPixelsAt + 4 * i, FData[i] & 0xFFFFFFu);
  return out;
}

void TBitmap::Draw(TCanvas& ACanvas, const TRect& Dest) const {
  // Without this the key pixel's row would be -1 for an empty bitmap.
  if (Empty()) return;
  // A transparent bitmap takes its bottom-left pixel's colour as the see-through one.
  uint32_t key = FData[static_cast<size_t>(FHeight - 1) * FWidth];
  ACanvas.BlitFrom(Dest, *this, TRect{0, 0, FLogicalWidth, FLogicalHeight}, Transparent(), key);
}

void TBitmap::Assign(const TPersistent* Source) {
  if (Source == this) return;
  // Null empties the bitmap but keeps its density, grid offset and transparency, which
  // SetPixelsPerInch counts on.
  if (!Source) {
    FPixels.clear();
    FData = nullptr;
    FLent = false;
    FWidth = FHeight = FLogicalWidth = FLogicalHeight = 0;
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    // The pixels are copied even when the source's are lent or attached, so the result does not
    // depend on how long that memory lasts.
    FPixels.assign(b->FData, b->FData + static_cast<size_t>(b->FWidth) * b->FHeight);
    FData = FPixels.data();
    FLent = false;
    FWidth = b->FWidth;
    FHeight = b->FHeight;
    FLogicalWidth = b->FLogicalWidth;
    FLogicalHeight = b->FLogicalHeight;
    FPixelsPerInch = b->FPixelsPerInch;
    FGridOffset = b->FGridOffset;
    FPixelFormat = b->FPixelFormat;
    // SetTransparent notifies as well, so a differing flag fires OnChange twice. It comes after
    // the pixels and sizes so that a handler sees a consistent bitmap.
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

// Blends up to four neighbouring source pixels into each target pixel. The caller sizes Dest
// first, and both bitmaps are measured in device pixels, whatever their densities.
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
      // Going from 2 pixels to 4, the centres fall at -0.25, 0.25, 0.75 and 1.25. The outer two
      // are clamped to the edge pixels, and the inner two give B weights of 64 and 192.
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
      // The weights add up to 256, so a channel can't exceed 255, and 128 rounds to nearest.
      // Mixing 0 and 255 with W = 64 gives 16448 >> 8 = 64.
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
      // Blends along both source rows first and then between the two results.
      out[x] = mix(mix(r0[tx.A], r0[tx.B], tx.W), mix(r1[tx.A], r1[tx.B], tx.W), ty.W);
    }
  }
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() {
  // The graphic is destroyed after this body runs, so its handler is cut first and can't call back
  // into a picture being torn down.
  if (FGraphic) FGraphic->OnChange.Clear();
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::GraphicChanged(TObject*) { Changed(); }

// Takes ownership and destroys the former graphic, so pointers to it go stale. The dense variants
// belonged to that graphic and go with it.
void TPicture::Adopt(std::unique_ptr<TGraphic> G) {
  FVariants.clear();
  FGraphic = std::move(G);
  if (FGraphic) FGraphic->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
  Changed();
}

void TPicture::SetGraphic(TGraphic* G) {
  // Setting the picture's own graphic again must not reach Adopt, which would drop the dense
  // variants.
  if (G && G == FGraphic.get()) return;
  if (!G) {
    if (FGraphic) Adopt(nullptr);
    return;
  }
  // The picture keeps a copy of its own, so G stays the caller's and later changes to it don't
  // show here.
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
  // With no bitmap held, asking for one installs an empty one, which also drops the variants and
  // fires OnChange.
  Adopt(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromBytes(const uint8_t* Data, size_t Size) {
  if (!Data || Size < 2 || Data[0] != 'B' || Data[1] != 'M') throw EInvalidGraphic("Unknown picture format");
  auto b = std::make_unique<TBitmap>();
  // Loading into a fresh bitmap means that a throw here leaves the present graphic and its
  // variants alone.
  b->LoadFromBytes(Data, Size);
  Adopt(std::move(b));
}

void TPicture::LoadFromLastingBytes(const uint8_t* Data, size_t Size) {
  if (!Data || Size < 2 || Data[0] != 'B' || Data[1] != 'M') throw EInvalidGraphic("Unknown picture format");
  auto b = std::make_unique<TBitmap>();
  // The graphic may go on using Data in place, so the bytes must last as long as it does.
  b->LoadFromLastingBytes(Data, Size);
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
    // This has to follow SetGraphic, since Adopt clears the list. The variants' bytes are shared
    // by pointer, and this picture decodes them for itself when asked.
    if (FGraphic)
      for (const TVariant& v : p->FVariants) AddDenseVariant(v.PixelsPerInch, v.Data, v.Size);
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(const_cast<TGraphic*>(g));
    return;
  }
  TPersistent::Assign(Source);
}

// Stores the pointer without reading or checking the bytes, which must stay valid until
// DenseVariant has used them. Adding a density that is already present replaces its entry and
// frees the bitmap read for it.
void TPicture::AddDenseVariant(int PixelsPerInch, const uint8_t* Data, size_t Size) {
  for (TVariant& v : FVariants)
    if (v.PixelsPerInch == PixelsPerInch) {
      v = TVariant{PixelsPerInch, Data, Size, nullptr};
      return;
    }
  FVariants.push_back(TVariant{PixelsPerInch, Data, Size, nullptr});
}

std::vector<int> TPicture::DenseVariants() const {
  std::vector<int> out;
  for (const TVariant& v : FVariants) out.push_back(v.PixelsPerInch);
  return out;
}

// Decodes a variant on first request and keeps the result. Null means an unknown density, bad data
// or a size that doesn't match. The picture owns the bitmap returned.
const TBitmap* TPicture::DenseVariant(int PixelsPerInch) {
  for (TVariant& v : FVariants) {
    if (v.PixelsPerInch != PixelsPerInch) continue;
    if (!v.Tried) {
      // Set before reading so that a variant that fails is not decoded again; later calls return
      // the null in Read.
      v.Tried = true;
      // Read at 96 dpi, then laid onto a bitmap of the graphic's logical size
      // at the variant's density; a file of another size is no variant of it.
      TBitmap file;
      try {
        file.LoadFromBytes(v.Data, v.Size);
      } catch (const EInvalidGraphic&) {
        return nullptr;
      }
      auto dense = std::make_unique<TBitmap>();
      dense->SetPixelsPerInch(PixelsPerInch);
      dense->SetSize(Width(), Height());
      // SetPixelsPerInch clamps to 96..768, so comparing the density rejects a variant outside
      // that range. At 192 dpi a 100 x 50 graphic needs a file of 200 x 100.
      if (dense->Empty() || dense->PixelsPerInch() != PixelsPerInch || dense->DeviceWidth() != file.Width() ||
          dense->DeviceHeight() != file.Height())
        return nullptr;
      for (int y = 0; y < file.Height(); ++y)
        std::memcpy(dense->ScanLine(y), file.ScanLine(y), sizeof(uint32_t) * static_cast<size_t>(file.Width()));
      v.Read = std::move(dense);
    }
    return v.Read.get();
  }
  return nullptr;
}
