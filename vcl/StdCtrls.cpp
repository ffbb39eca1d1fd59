#include "StdCtrls.h"

#include "Forms.h"

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 17);
  SetControlStyle(ControlStyle() | csReplicatable);
  SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TLabel::CaptionChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TLabel::ParentChanged() {
  TGraphicControl::ParentChanged();
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize || IsLoading()) return;
  // Measured on a scratch canvas: the label has no surface of its own until it paints.
  static TBitmap scratch;
  TCanvas& c = *scratch.Canvas();
  c.Font()->Assign(Font());
  const std::string text = Caption().empty() ? std::string(" ") : Caption();
  const int w = Caption().empty() ? 0 : c.TextWidth(text);
  const int h = c.TextHeight(text);
  // A right-justified label keeps its right edge, a centred one its middle.
  int left = Left();
  if (FAlignment == taRightJustify) left = Left() + Width() - w;
  if (FAlignment == taCenter) left = Left() + (Width() - w) / 2;
  SetBounds(left, Top(), w, h);
}

void TLabel::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  if (!FTransparent) {
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(r);
  }
  c.Brush()->SetStyle(bsClear);
  c.Font()->Assign(Font());
  if (!Enabled()) c.Font()->SetColor(clGrayText);
  const int tw = c.TextWidth(Caption());
  int x = 0;
  if (FAlignment == taRightJustify) x = r.Width() - tw;
  if (FAlignment == taCenter) x = (r.Width() - tw) / 2;
  c.TextRect(r, x, 0, Caption());
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetControlStyle(ControlStyle() & ~csSetCaption);
}

std::unique_ptr<TControlWindow> TButton::CreateControlWindow() { return WindowSystem().CreateButton(this); }
