// Block copies between bitmaps: plain, keyed and nearest-neighbour stretched.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Graphics.h"
#include "GraphicsPrivate.h"

using graphics_detail::DeviceCoord;

// ---------------------------------------------------------------- block copies

void TCanvas::BlitFrom(const TRect& Dest, const TBitmap& Src, const TRect& LogicalSrc, bool UseKey, uint32_t Key) {
  if (!FTarget) return;
  const TRect clip = DeviceClip();
  // Dest is in the canvas's logical coordinates; from here on d and clip are target device pixels.
  const TRect d =
      Scale() == 1 ? TRect{Dest.Left + FOrigin.X, Dest.Top + FOrigin.Y, Dest.Right + FOrigin.X, Dest.Bottom + FOrigin.Y}
                   : ToDevice(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
  // The source block in the source's device pixels; equal densities copy 1:1.
  const TRect SrcRect = Src.FPixelsPerInch == 96 ? LogicalSrc
                                                 : TRect{Src.DeviceX(LogicalSrc.Left), Src.DeviceY(LogicalSrc.Top),
                                                         Src.DeviceX(LogicalSrc.Right), Src.DeviceY(LogicalSrc.Bottom)};
  if (clip.IsEmpty() || d.IsEmpty() || SrcRect.IsEmpty()) return;
  // The part of the source block that really exists. Where the request reaches beyond the bitmap,
  // the target keeps its pixels.
  const TRect srcBounds = IntersectRect(SrcRect, TRect{0, 0, Src.FWidth, Src.FHeight});
  if (srcBounds.IsEmpty()) return;

  // Copying within one bitmap reads from a snapshot of the source block.
  const uint32_t* base = Src.FData;
  int stride = Src.FWidth;
  // view is the source area that base covers, so source pixel (x, y) lies at (y - view.Top) *
  // stride + x - view.Left. For a snapshot of columns 10 to 29 starting at row 5, pixel (12, 6) is
  // at 1 * 20 + 2 = 22.
  TRect view{0, 0, Src.FWidth, Src.FHeight};
  if (&Src == FTarget) {
    // Without the snapshot, overlapping blocks would read pixels this same call had already
    // overwritten.
    FScratch.resize(static_cast<size_t>(srcBounds.Width()) * srcBounds.Height());
    for (int y = srcBounds.Top; y < srcBounds.Bottom; ++y)
      std::memcpy(&FScratch[static_cast<size_t>(y - srcBounds.Top) * srcBounds.Width()],
                  &Src.FData[static_cast<size_t>(y) * Src.FWidth + srcBounds.Left],
                  srcBounds.Width() * sizeof(uint32_t));
    base = FScratch.data();
    stride = srcBounds.Width();
    view = srcBounds;
  }
  // The fourth byte takes no part in key comparisons, here or in the pixels tested below.
  const uint32_t key = Key & 0x00FFFFFFu;
  const int w = FTarget->FWidth;

  if (d.Width() == SrcRect.Width() && d.Height() == SrcRect.Height()) {
    // Offsets from source to target pixels: a block at column 4 going to column 10 has ox = 6.
    // Adding them moves the source limits into target space, and subtracting them finds the pixel
    // to read.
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

  // Nearest neighbour, sampling each target pixel's centre. A block of the
  // same logical size at the same density lies on another rounding of the
  // device grid: it goes 1:1 from its top-left, its last row and column
  // standing in for the device pixel it may lack, so that nothing is resampled.
  const TRect r = IntersectRect(d, clip);
  if (r.IsEmpty()) return;
  const bool regrid = Src.FPixelsPerInch == FTarget->FPixelsPerInch && Dest.Width() == LogicalSrc.Width() &&
                      Dest.Height() == LogicalSrc.Height();
  const int64_t dw = d.Width(), dh = d.Height(), sw = SrcRect.Width(), sh = SrcRect.Height();
  auto sample = [regrid](int64_t From, int64_t At, int64_t To, int64_t SrcFrom, int64_t SrcLength) {
    if (regrid) return SrcFrom + std::min(At - From, SrcLength - 1);
    // Doubling keeps the half-pixel centre in whole numbers. From 2 source pixels to 4, the
    // offsets come out as 2/8, 6/8, 10/8 and 14/8, that is 0, 0, 1, 1.
    return SrcFrom + ((2 * (At - From) + 1) * SrcLength) / (2 * (To - From));
  };
  FScratchX.resize(r.Width());
  // The source columns are the same for all rows, so they are worked out once. Measuring from d
  // and not from the clipped r keeps a partial repaint in step with a full one.
  for (int x = r.Left; x < r.Right; ++x)
    FScratchX[x - r.Left] = static_cast<int>(sample(d.Left, x, d.Left + dw, SrcRect.Left, sw));
  for (int y = r.Top; y < r.Bottom; ++y) {
    const int64_t sy = sample(d.Top, y, d.Top + dh, SrcRect.Top, sh);
    // A row outside the bitmap is skipped, not clamped, so the target row stays as it is.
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
  // BlitFrom applies the origin of its own canvas to Dest but takes the source block relative to
  // the bitmap, so the source canvas's origin is added here.
  const TRect s{Src.Left + Source.FOrigin.X, Src.Top + Source.FOrigin.Y, Src.Right + Source.FOrigin.X,
                Src.Bottom + Source.FOrigin.Y};
  BlitFrom(Dest, *Source.FTarget, s);
}

void TCanvas::Draw(int X, int Y, const TGraphic* G) {
  // Draws at the graphic's logical size and leaves the work to its own Draw; a TBitmap comes back
  // from there into BlitFrom. Null draws nothing.
  if (G) G->Draw(*this, TRect{X, Y, X + G->Width(), Y + G->Height()});
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* G) {
  if (G) G->Draw(*this, R);
}

void BitBltCanvas(TCanvas& Dest, int X, int Y, int W, int H, TCanvas& Src, int SX, int SY) {
  // Both rectangles have the same logical size, so between canvases of equal density the pixels
  // are never resampled. Dest and Src may be the same canvas, as BlitFrom then takes its snapshot.
  Dest.CopyRect(TRect{X, Y, X + W, Y + H}, Src, TRect{SX, SY, SX + W, SY + H});
}
