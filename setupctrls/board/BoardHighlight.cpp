#include "BoardHighlight.h"

#include <algorithm>
#include <cmath>

#include "BoardImage.h"
#include "RadioPanel.h"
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
uint32_t RoundChannel(double V) {
  const double f = std::floor(V);
  const double rest = V - f;
  auto i = static_cast<long long>(f);
  if (rest > 0.5 || (rest == 0.5 && (i & 1) != 0)) ++i;
  return static_cast<uint32_t>(i < 0 ? 0 : i > 255 ? 255 : i);
}

bool IsAsciiLetter(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

}  // namespace

TBoardHighlight::TBoardHighlight(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FPlainBitmap(std::make_unique<TBitmap>()),
      FLitBitmap(std::make_unique<TBitmap>()),
      FBrightBitmap(std::make_unique<TBitmap>()) {
  SetBounds(Left(), Top(), 65, 65);
  FCreatePopup = true;
  for (TBitmap* b : {FPlainBitmap.get(), FLitBitmap.get(), FBrightBitmap.get()}) b->SetPixelFormat(pf32bit);
  SetHighlightType(htSettings);
}

TBoardHighlight::~TBoardHighlight() = default;

void TBoardHighlight::SetHighlightType(THighlightType Value) {
  if (Value == FHighlightType) return;
  FHighlightType = Value;
  const TTypeLook look = LookOf(Value);
  FRingColor = look.Ring;
  FPlainStrength = look.Plain;
  FLitStrength = look.Lit;
  FBrightStrength = look.Bright;
  // A circle already shown takes the new colour at its next paint.
  if (FPrepared) FLooksStale = true;
  Invalidate();
}

void TBoardHighlight::SetTitle(const std::string& Value) {
  if (Value == FTitle) return;
  FTitle = Value;
  FPlainTitle = StripAmpersands(Value);
  FTitleIdent = MakeIdent(Value);
}

void TBoardHighlight::SetRadioPanel(TRadioPanel* Value) {
  if (Value == FRadioPanel) return;
  if (FRadioPanel) FRadioPanel->RemoveFreeNotification(this);
  FRadioPanel = Value;
  if (FRadioPanel) FRadioPanel->FreeNotification(this);
}

void TBoardHighlight::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FRadioPanel) FRadioPanel = nullptr;
  if (AComponent == FBoardMenu) FBoardMenu = nullptr;
}

void TBoardHighlight::BoundsChanged(const TRect& Old) {
  TGraphicControl::BoundsChanged(Old);
  // The looks hold the picture under the old rectangle.
  if (FPrepared && Old != BoundsRect()) FLooksStale = true;
}

std::string TBoardHighlight::StripAmpersands(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S)
    if (c != '&') out += c;
  return out;
}

std::string TBoardHighlight::MakeIdent(const std::string& S) {
  size_t start = 0;
  while (start < S.size() && !IsAsciiLetter(static_cast<unsigned char>(S[start])) && S[start] != '_') ++start;
  std::string out;
  for (size_t i = start; i < S.size(); ++i) {
    const auto c = static_cast<unsigned char>(S[i]);
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_') out += static_cast<char>(c);
  }
  return out;
}

void TBoardHighlight::RenderRing(TBitmap& Bitmap, int XMax, int YMax, float Strength, TColor Color, bool WhiteCore) {
  // A circle one pixel wide or high has no step across it: it shows the
  // picture unchanged.
  if (XMax < 1 || YMax < 1) return;
  // Only pixels the bitmap has, whatever size the ellipse is given.
  const int lastX = std::min(XMax, Bitmap.Width() - 1), lastY = std::min(YMax, Bitmap.Height() - 1);
  const uint32_t rgb = ColorToRGB(Color);
  const double ringR = rgb & 0xFF, ringG = (rgb >> 8) & 0xFF, ringB = (rgb >> 16) & 0xFF;

  // Every named value is a float; each expression is worked out in double and
  // rounded when it is stored. Other roundings move pixels of the looks.
  const float SX = static_cast<float>(2.0 / XMax);
  const float SY = static_cast<float>(2.0 / YMax);
  for (int Y = 0; Y <= lastY; ++Y) {
    uint32_t* row = Bitmap.ScanLine(Y);
    const float V = static_cast<float>(static_cast<double>(Y) * SY - 1.0);
    for (int X = 0; X <= lastX; ++X) {
      const float U = static_cast<float>(static_cast<double>(X) * SX - 1.0);
      const float D = static_cast<float>(static_cast<double>(U) * U + static_cast<double>(V) * V);
      if (D >= 1.0f) continue;
      uint32_t base = row[X];
      float W;
      // The inner disc's limit (radius 0.77) is compared at extended precision.
      if (static_cast<long double>(D) < 0.5929L) {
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

TBoardImage* TBoardHighlight::BoardParent() const {
  TWinControl* p = Parent();
  return p && p->ClassNameIs("TBoardImage") ? dynamic_cast<TBoardImage*>(p) : nullptr;
}

bool TBoardHighlight::InGroup(const TControl* Control) const {
  if (!Control || !Control->ClassNameIs("TBoardHighlight")) return false;
  const auto* other = dynamic_cast<const TBoardHighlight*>(Control);
  return other && other->FTitle == FTitle && other->FHighlightType == FHighlightType;
}

void TBoardHighlight::SpreadToGroup(uint32_t Msg) {
  TBoardImage* board = BoardParent();
  if (!board) return;
  // A member's handler may change or destroy the board's children: walk by
  // index against the current list and stop if this circle or the board goes.
  auto alive = WeakRef();
  auto boardAlive = board->WeakRef();
  for (int i = 0; i < board->ControlCount(); ++i) {
    TControl* c = board->Controls(i);
    if (!InGroup(c)) continue;
    c->Perform(Msg, 1, 0);
    if (alive.expired() || boardAlive.expired()) return;
  }
}

void TBoardHighlight::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // The notifications stop here: the board does not hear its circles.
    case CM_MOUSEENTER: MouseEnterMessage(Message); return;
    case CM_MOUSELEAVE: MouseLeaveMessage(Message); return;
    default: TGraphicControl::WndProc(Message); return;
  }
}

void TBoardHighlight::MouseEnterMessage(TMessage& Message) {
  // Each member acts once; that is what ends the spreading.
  if (FEntered) return;
  FEntered = true;
  Invalidate();
  auto alive = WeakRef();
  if (FCreatePopup) ShowPopup();
  if (alive.expired() || Message.WParam == 1) return;
  SpreadToGroup(CM_MOUSEENTER);
}

void TBoardHighlight::MouseLeaveMessage(TMessage& Message) {
  if (!FEntered) return;
  // Leaving never clears the entered state: only the closing of the group's
  // popup does, and without a popup there is nothing to close.
  if (Message.WParam == 1) return;
  SpreadToGroup(CM_MOUSELEAVE);
}

void TBoardHighlight::Click() {
  auto alive = WeakRef();
  TGraphicControl::Click();
  if (!alive.expired()) PinGroup();
}

void TBoardHighlight::PinGroup() {
  if (FPopup) {
    FPinned = true;
    CheckMenuItem(true);
  }
  TBoardImage* board = BoardParent();
  if (!board) return;
  auto alive = WeakRef();
  auto boardAlive = board->WeakRef();
  for (int i = 0; i < board->ControlCount(); ++i) {
    auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (!InGroup(member)) continue;
    member->PinPopup();
    if (alive.expired() || boardAlive.expired()) return;
  }
}

void TBoardHighlight::PinPopup() {
  if (!FPopup) return;
  FPinned = true;
  CheckMenuItem(true);
}

void TBoardHighlight::SetPopupActive(bool Value, bool Propagate) {
  FPopupActive = Value;
  BringToFront();  // which also repaints it
  TBoardImage* board = Propagate ? BoardParent() : nullptr;
  if (!board) return;
  // Bringing a member to the front moves it to the end of the list, so the
  // next child then sits at the same index and the bound shrinks by one: each
  // child is looked at once although the walk reorders the list.
  int i = 0, n = board->ControlCount();
  while (i < n && i < board->ControlCount()) {
    auto* c = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (c != this && InGroup(c)) {
      c->SetPopupActive(Value, false);
      --n;
    } else {
      ++i;
    }
  }
}

void TBoardHighlight::ClearEntered() {
  FEntered = false;
  Invalidate();
}

void TBoardHighlight::ShowPopup() {}

void TBoardHighlight::AddMenuItem() {}

void TBoardHighlight::CheckMenuItem(bool) {}

void TBoardHighlight::PrepareOnFirstPaint() {
  BuildLooks();
  if (TBoardImage* board = BoardParent()) {
    FBoardMenu = board->Menu();
    if (FBoardMenu) FBoardMenu->FreeNotification(this);
    AddMenuItem();
  } else {
    FBoardMenu = nullptr;
  }
}

void TBoardHighlight::BuildLooks() {
  const int w = Width(), h = Height();
  struct {
    TBitmap* Look;
    float Strength;
    bool WhiteCore;
  } const looks[] = {{FPlainBitmap.get(), FPlainStrength, false},
                     {FBrightBitmap.get(), FBrightStrength, true},
                     {FLitBitmap.get(), FLitStrength, false}};
  for (const auto& l : looks) {
    l.Look->SetSize(w, h);
    // The surface holds what the board has just painted under the circle.
    BitBlt(l.Look->Canvas(), 0, 0, w, h, Canvas(), 0, 0, SRCCOPY);
    RenderRing(*l.Look, w - 1, h - 1, l.Strength, FRingColor, l.WhiteCore);
  }
}

void TBoardHighlight::Paint() {
  if (!FPrepared) {
    PrepareOnFirstPaint();
    FPrepared = true;
  } else if (FLooksStale) {
    BuildLooks();
  }
  FLooksStale = false;
  TBitmap* look = FEntered == FPopupActive ? (FEntered ? FBrightBitmap.get() : FPlainBitmap.get()) : FLitBitmap.get();
  BitBlt(Canvas(), 0, 0, Width(), Height(), look->Canvas(), 0, 0, SRCCOPY);
}
