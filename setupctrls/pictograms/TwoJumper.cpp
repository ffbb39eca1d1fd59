/*
 * Draws a two-pin jumper and switches it between open and closed. The setters and Click store a
 * value and ask for a repaint; Paint later reads the fields, draws the upright picture between
 * BeginUpright and FinishPaint, and leaves turning and copying to the base class. The parent is
 * looked up at each use, for the background colour, the radio behaviour and the accessible name.
 */
#include "TwoJumper.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Forms.h"
#include "StdCtrls.h"

TTwoJumper::TTwoJumper(TComponent* AOwner) : TPictogram(AOwner) { SetBounds(Left(), Top(), 34, 18); }

TTwoJumper::~TTwoJumper() = default;

void TTwoJumper::SetClosed(bool Value) {
  if (Value == FClosed) return;
  FClosed = Value;
  Invalidate();
  AccessibleChanged(acState);
}

void TTwoJumper::SetBaseColor(TColor Value) {
  if (Value == FBaseColor) return;
  FBaseColor = Value;
  Invalidate();
}

void TTwoJumper::SetPinColor(TColor Value) {
  if (Value == FPinColor) return;
  FPinColor = Value;
  Invalidate();
}

void TTwoJumper::SetJumperColor(TColor Value) {
  if (Value == FJumperColor) return;
  FJumperColor = Value;
  Invalidate();
}

void TTwoJumper::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  Invalidate();
}

TWinControl* TTwoJumper::RadioPanelParent() const {
  TWinControl* p = Parent();
  return p && std::strcmp(p->ClassName(), "TRadioPanel") == 0 ? p : nullptr;
}

void TTwoJumper::Click() {
  // Always a change, so no comparison: straight to the field.
  FClosed = !FClosed;
  Invalidate();
  AccessibleChanged(acState);
  // Runs after the toggle, so a selector that closes its jumper also closes one this click has
  // just opened. With no radio panel the cast gets null and gives null.
  if (auto* selector = dynamic_cast<IJumperSelector*>(RadioPanelParent()); selector && selector->RadioEnabled())
    selector->SelectJumper(this);
  TPictogram::Click();
}

std::string TTwoJumper::AccessibleName() const {
  const TWinControl* p = Parent();
  if (!p) return {};
  // Labels sit beside their jumper, one per row: the closest centre wins.
  const TLabel* nearest = nullptr;
  long best = std::numeric_limits<long>::max();
  const long cx = 2L * Left() + Width(), cy = 2L * Top() + Height();  // doubled, to stay whole
  for (int i = 0; i < p->ControlCount(); ++i) {
    const auto* label = dynamic_cast<const TLabel*>(p->Controls(i));
    if (!label || !label->Visible() || label->AccessibleName().empty()) continue;
    const long dx = 2L * label->Left() + label->Width() - cx, dy = 2L * label->Top() + label->Height() - cy;
    // Squared distances suffice for comparing. The strict test keeps the earlier label on a tie.
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = label;
    }
  }
  return nearest ? nearest->AccessibleName() : PanelName(this);
}

void TTwoJumper::Paint() {
  const int W = UprightWidth(), H = UprightHeight();
  TCanvas& c = BeginUpright();

  const TWinControl* panel = RadioPanelParent();
  const TColor back = panel ? panel->Color() : clBtnFace;
  c.Pen()->SetStyle(psSolid);
  c.Pen()->SetWidth(1);
  c.Pen()->SetColor(back);
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(back);
  // Pen and brush share the panel's colour, so the corners outside the rounded base blend in.
  c.Rectangle(0, 0, W, H);

  const TColor fill = FClosed ? FJumperColor : FBaseColor;
  // Without a border the outline takes the fill colour, which hides it.
  c.Pen()->SetColor(FBorderStyle != bsNone ? clBlack : fill);
  c.Brush()->SetColor(fill);
  if (FClosed)
    c.Rectangle(0, 0, W, H);
  else
    c.RoundRect(1, 1, W - 1, H - 1, H / 2, H / 2);

  // At 34 x 18: a = 10, cx = 11, r = min(3, 4) = 3 and cy = 9, so the pins span 8 to 14 and 20 to
  // 26 across.
  const int a = RoundHalfEven(W / 3.5);
  const int cx = a + 1;
  const int r = std::min(a / 3, RoundHalfEven(H / 4.0));
  const int cy = H / 2;
  c.Pen()->SetStyle(psClear);
  c.Brush()->SetColor(FPinColor);
  c.Ellipse(cx - r, cy - r, cx + r, cy + r);
  c.Ellipse(W - cx - r, cy - r, W - cx + r, cy + r);

  FinishPaint();
}
