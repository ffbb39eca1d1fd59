// The canvas's state and its shapes: clip and origin, fills, hatches, pens,
// rectangles, ellipses, rounded rectangles and lines, each pixel by integer rules.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Graphics.h"
#include "GraphicsPrivate.h"

using graphics_detail::DeviceCoord;
using graphics_detail::FillRun;

// ---------------------------------------------------------------- TCanvas

TCanvas::TCanvas(TBitmap* Target) : FTarget(Target), FText(std::make_unique<TTextCache>()) {}
TCanvas::~TCanvas() = default;

void TCanvas::SetOrigin(int X, int Y) { FOrigin = {X, Y}; }

TPoint TCanvas::SurfacePlace() const {
  const TPoint grid = FTarget ? FTarget->GridOffset() : TPoint{};
  return TPoint{grid.X + FOrigin.X, grid.Y + FOrigin.Y};
}

void TCanvas::SetClipRect(const TRect& R) {
  FClip = R;
  FHasClip = true;
}

TRect TCanvas::ToDevice(int64_t L, int64_t T, int64_t R, int64_t B) const {
  return TRect{FTarget->DeviceX(L + FOrigin.X), FTarget->DeviceY(T + FOrigin.Y), FTarget->DeviceX(R + FOrigin.X),
               FTarget->DeviceY(B + FOrigin.Y)};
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
  const int k = FTarget->FPixelsPerInch;
  for (int x = X0; x <= X1; ++x)
    if (HatchHit(s, x * 96 / k, Y * 96 / k)) row[x] = px;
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
void TCanvas::DrawShape(int L, int T, int W, int H, int CornerW, int CornerH, bool IsEllipse, int ShortW, int ShortH) {
  const TRect clip = DeviceClip();
  if (clip.IsEmpty()) return;
  const bool pen = FPen.Style() != psClear;
  if (!pen) {
    // Without an outline the fill stops one (logical) pixel short of the
    // right and bottom edges.
    W -= ShortW;
    H -= ShortH;
  }
  if (W <= 0 || H <= 0) return;
  // A pen is a whole number of device pixels wide, at least one.
  const int k = pen ? std::max(1, DeviceCoord(std::max(1, FPen.Width()), FTarget->FPixelsPerInch)) : 0;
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

void TCanvas::DrawBox(int L, int T, int R, int B, int CornerW, int CornerH, bool IsEllipse) {
  if (!FTarget) return;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (Scale() == 1) {
    DrawShape(L + FOrigin.X, T + FOrigin.Y, R - L, B - T, CornerW, CornerH, IsEllipse);
    return;
  }
  // Rasterised at the device size, corners included, not enlarged.
  const int ppi = PixelsPerInch();
  const TRect d = ToDevice(L, T, R, B);
  const TRect shorter = ToDevice(L, T, R - 1, B - 1);
  DrawShape(d.Left, d.Top, d.Width(), d.Height(), DeviceCoord(CornerW, ppi), DeviceCoord(CornerH, ppi), IsEllipse,
            d.Right - shorter.Right, d.Bottom - shorter.Bottom);
}

void TCanvas::Rectangle(int L, int T, int R, int B) { DrawBox(L, T, R, B, 0, 0, false); }

void TCanvas::RoundRect(int L, int T, int R, int B, int CornerW, int CornerH) {
  DrawBox(L, T, R, B, CornerW, CornerH, false);
}

void TCanvas::Ellipse(int L, int T, int R, int B) { DrawBox(L, T, R, B, 0, 0, true); }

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
  // As thick as a one-pixel pen.
  const int s = DeviceCoord(1, PixelsPerInch());
  TRect d{R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y};
  if (s != 1 || PixelsPerInch() != 96) d = ToDevice(R.Left, R.Top, R.Right, R.Bottom);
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
  const int ppi = FTarget->FPixelsPerInch;
  const bool dense = ppi != 96;
  // Device lengths of logical ones: dashes, the pen, a logical pixel.
  auto device = [ppi](int Logical) { return DeviceCoord(Logical, ppi); };
  const int scale = device(1);
  int segment = 0, left = pattern ? device(pattern[0]) : 0;

  // A logical pixel is a block of device pixels; a line that runs towards
  // smaller coordinates starts and ends at the far side of its blocks.
  const bool backX = X < from.X, backY = Y < from.Y;
  const int ox = backX ? scale - 1 : 0, oy = backY ? scale - 1 : 0;
  auto atX = [&](int64_t V) { return backX ? FTarget->DeviceX(V + 1) - 1 : FTarget->DeviceX(V); };
  auto atY = [&](int64_t V) { return backY ? FTarget->DeviceY(V + 1) - 1 : FTarget->DeviceY(V); };
  int64_t x0 = atX(static_cast<int64_t>(from.X) + FOrigin.X), y0 = atY(static_cast<int64_t>(from.Y) + FOrigin.Y);
  const int64_t x1 = atX(static_cast<int64_t>(X) + FOrigin.X), y1 = atY(static_cast<int64_t>(Y) + FOrigin.Y);
  const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int64_t steps = std::max(dx, -dy);
  // On a dense bitmap each step puts down a run across the line as wide as
  // the pen, one pixel along it, so that dashes and the left-out end point
  // stay where the logical line has them; the two ends overhang as the
  // logical pen square does.
  const bool xMajor = dx >= -dy;
  const int back = device((FPen.Width() - 1) / 2);
  const int across = std::max(1, device(FPen.Width()));
  const int ahead = std::max(0, across - back - scale);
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
  const int margin = across;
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
        left = device(pattern[segment]);
      }
    }
    if (dense) {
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

uint32_t TCanvas::Pixel(int X, int Y) const {
  const TRect clip = DeviceClip();
  // A logical pixel reads as its top-left device pixel.
  const TPoint p = Scale() == 1 ? TPoint{X + FOrigin.X, Y + FOrigin.Y}
                                : TPoint{FTarget->DeviceX(static_cast<int64_t>(X) + FOrigin.X),
                                         FTarget->DeviceY(static_cast<int64_t>(Y) + FOrigin.Y)};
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
