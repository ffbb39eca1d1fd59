/*
 * Draws a bevelled panel with an optional caption and keeps the settings that shape it. Each
 * setter returns early on an equal value, otherwise stores it and invalidates, so the new look
 * appears at the next paint. Painting works from the outside in on one rectangle, which each frame
 * shrinks until the remainder is filled and holds the caption.
 */
#include "ExtCtrls.h"

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csSetCaption | csOpaque);
  SetColor(clBtnFace);
  SetParentColor(false);
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
  if (Value == FBevelWidth) return;
  FBevelWidth = Value < 1 ? 1 : Value;
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  if (Value == FBorderWidth) return;
  FBorderWidth = Value < 0 ? 0 : Value;
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

namespace {
// A bevel: light on the top and left edges, dark on the bottom and right.
void Frame3D(TCanvas& C, TRect& R, TColor TopLeft, TColor BottomRight, int Width) {
  // Each pass draws a one-pixel ring and shrinks R for the caller: 10 by 10 at Width 2 leaves 6 by
  // 6. Width 0 leaves R alone.
  for (int i = 0; i < Width; ++i) {
    if (R.IsEmpty()) return;
    C.Pen()->SetColor(TopLeft);
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Left, R.Top);
    C.LineTo(R.Right - 1, R.Top);
    C.Pen()->SetColor(BottomRight);
    C.LineTo(R.Right - 1, R.Bottom - 1);
    C.LineTo(R.Left - 1, R.Bottom - 1);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
}
}  // namespace

void TCustomPanel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  c.Pen()->SetStyle(psSolid);
  c.Pen()->SetWidth(1);
  if (FBorderStyle == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    const TColor light = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor dark = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    // A space bevel takes up its width in the panel's own colour, so it shows no edge.
    if (cut == bvSpace)
      Frame3D(c, r, Color(), Color(), FBevelWidth);
    else
      Frame3D(c, r, light, dark, FBevelWidth);
  };
  bevel(FBevelOuter);
  Frame3D(c, r, Color(), Color(), FBorderWidth);
  bevel(FBevelInner);
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(r);
  if (!Caption().empty()) {
    // The fill needed a solid brush; a clear one keeps the text from painting a box behind itself.
    c.Brush()->SetStyle(bsClear);
    c.Font()->Assign(Font());
    const int tw = c.TextWidth(Caption()), th = c.TextHeight(Caption());
    int x = r.Left;
    // Left 2, width 181 and text 61 give x = 62; wider text overhangs both sides.
    if (FAlignment == taCenter) x = r.Left + (r.Width() - tw) / 2;
    if (FAlignment == taRightJustify) x = r.Right - tw;
    c.TextOut(x, r.Top + (r.Height() - th) / 2, Caption());
  }
}
