#include "BaseAddress.h"

#include <algorithm>

TBaseAddress::TBaseAddress(TComponent* AOwner) : TPictogram(AOwner) { SetBounds(Left(), Top(), 102, 61); }

TBaseAddress::~TBaseAddress() = default;

void TBaseAddress::SetSwitchColor(TColor Value) {
  if (Value == FSwitchColor) return;
  FSwitchColor = Value;
  Invalidate();
}

void TBaseAddress::SetOnIsOne(bool Value) {
  if (Value == FOnIsOne) return;
  FOnIsOne = Value;
  Invalidate();
  AccessibleChanged(acDescription);
}

void TBaseAddress::SetLeftToRight(bool Value) {
  if (Value == FLeftToRight) return;
  FLeftToRight = Value;
  Invalidate();
}

void TBaseAddress::SetNumSwitches(int Value) {
  // No switch would divide the geometry by zero; more than ten would show bits below 0.
  const auto n = static_cast<uint8_t>(std::clamp(Value, 1, 10));
  if (n == FNumSwitches) return;
  FNumSwitches = n;
  Invalidate();
  AccessibleChanged(acDescription);
}

int32_t TBaseAddress::SwitchMask() const { return ((1 << FNumSwitches) - 1) << (10 - FNumSwitches); }

void TBaseAddress::SetBaseAddressStr(const std::string& Value) {
  std::string digits;
  for (char ch : UpperCase(Value))
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) digits += ch;
  if (digits.empty()) return;
  // Eight digits with the top bit set read as negative; the mask makes that harmless.
  const int32_t bits = StrToInt("$" + digits) & SwitchMask();
  if (bits == FAddressBits) return;
  FAddressBits = bits;
  FBaseAddressStr = IntToHex(static_cast<uint32_t>(bits));
  Invalidate();
  AccessibleChanged(acDescription);
}

std::string TBaseAddress::AccessibleDescription() const {
  std::string text = "Address " + FBaseAddressStr + ":";
  for (int bit = 10 - FNumSwitches; bit <= 9; ++bit) {
    // The same rule as the paint: a switch whose bit matches OnIsOne is drawn up.
    const bool on = (((FAddressBits >> bit) & 1) != 0) == FOnIsOne;
    text += (bit == 10 - FNumSwitches ? " A" : ", A") + IntToStr(bit) + (on ? " on" : " off");
  }
  return text;
}

namespace {
// The pixel height of a font's characters: a negative Height gives it
// directly; a positive one is the cell height, taken as is.
int CharHeight(const TFont& F) { return F.Height() < 0 ? -F.Height() : F.Height(); }
}  // namespace

void TBaseAddress::Paint() {
  const int W = UprightWidth(), H = UprightHeight();
  TCanvas& c = BeginUpright();

  // The font of the previous paint, or the default font at the first: the
  // same face and size either way.
  const int fh = CharHeight(*c.Font());
  const int B = H - (2 * fh + 1);  // bottom of the switch body, top of the label strip

  c.Pen()->SetStyle(psSolid);
  c.Pen()->SetWidth(1);
  c.Pen()->SetColor(clBlack);
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(clBlack);
  c.Rectangle(0, 0, W, B);
  c.Brush()->SetColor(clGreen);
  c.FillRect(Rect(0, B, W, H));

  c.Font()->SetName("MS Sans Serif");
  c.Font()->SetSize(8);
  c.Font()->SetColor(clWhite);
  c.Brush()->SetStyle(bsClear);
  c.TextOut(0, 0, "ON");  // the top edge is the ON side

  const int N = FNumSwitches;
  const int SB = B - 3;
  const int SH = (B - 3 - 13) / 2;
  const int k = 17 * SH / 20;  // SH * 0.85 truncated toward zero, without rounding error
  const int sw = (W - 3) / (N + 1);
  const int g = (W - 3 - N * sw) / N + 1;
  const int p = sw + g - 1;

  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(clGray);
  for (int i = 0; i < N; ++i) c.Rectangle(i * p + g, 13, i * p + g + sw, SB);

  const int t = c.TextWidth("A");
  for (int i = 0; i < N; ++i) {
    const int x = i * p + g;
    const int bit = FLeftToRight ? 9 - i : i + 10 - N;
    // The label names the bit that the switch shows, in either direction.
    const int lx = x + sw / 2 - t / 2;
    c.Brush()->SetStyle(bsClear);
    c.TextOut(lx, B, "A");
    c.TextOut(lx, B + fh - 1, IntToStr(bit));

    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(FSwitchColor);
    const bool set = ((FAddressBits >> bit) & 1) != 0;
    if (set == FOnIsOne)
      c.Rectangle(x, 13, x + sw, 13 + k);
    else
      c.Rectangle(x, SB - k, x + sw, SB);
  }

  FinishPaint();
}
