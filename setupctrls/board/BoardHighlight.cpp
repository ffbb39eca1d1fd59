#include "BoardHighlight.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BoardImage.h"
#include "PopupForm.h"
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

bool IsAsciiLetter(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

// Stem plus the smallest number from 1 that no component of Owner uses as its name.
std::string FreeName(const TComponent* Owner, const std::string& Stem) {
  for (int n = 1;; ++n) {
    const std::string name = Stem + std::to_string(n);
    if (!Owner || !Owner->FindComponent(name)) return name;
  }
}

// A type menu goes before the first top-level item with one of these
// captions, so that the type menus keep their order and all stand before Help.
std::vector<std::string> StopCaptions(THighlightType Type) {
  switch (Type) {
    case htSettings: return {"&Calibration", "&Options", "&Help"};
    case htCalibration: return {"&Options", "&Help"};
    case htOptions:
    default: return {"&Help"};
  }
}

// The name stem of an entry whose title has no letter or "_" to make one of.
constexpr const char* kBareEntryStem = "MenuItem";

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

TBoardHighlight::~TBoardHighlight() {
  EndTravel();
  if (FTravelWindow) DeallocateHWnd(FTravelWindow);
  // The popup goes with this circle, its owner; from here on it must not call back.
  if (FPopup) FPopup->SetHighlight(nullptr);
}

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
  AccessibleChanged(acName);
}

void TBoardHighlight::SetRadioPanel(TRadioPanel* Value) {
  if (Value == FRadioPanel) return;
  if (!Value) {
    LinkRadioPanel(nullptr);
    return;
  }
  // A panel travels into one popup, so only one linked group may use it.
  // A circle without a parent has no siblings to share with.
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (c == this || !c->ClassNameIs("TBoardHighlight")) continue;
      auto* other = dynamic_cast<TBoardHighlight*>(c);
      if (!other || other->FRadioPanel != Value) continue;
      if (other->FTitle == FTitle && other->FHighlightType == FHighlightType) continue;
      if (parent->IsDesigning())
        Application->MessageBox(Value->Name() + " has already been assigned to " + other->Name() + ".", "",
                                MB_OK | MB_ICONERROR);
      return;
    }
  }
  LinkRadioPanel(Value);
  if (!IsDesigning() || IsLoading()) return;
  TBoardImage* board = BoardParent();
  if (!board) return;
  auto alive = WeakRef();
  for (int i = 0; i < board->ControlCount(); ++i) {
    auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (member == this || !InGroup(member) || member->FRadioPanel == Value) continue;
    const int answer = Application->MessageBox(
        Name() + "'s RadioPanel property changed. Synchronize linked component " + member->Name() + "?", "",
        MB_YESNO | MB_ICONQUESTION);
    if (alive.expired()) return;
    if (answer == IDYES) member->LinkRadioPanel(Value);
  }
}

void TBoardHighlight::LinkRadioPanel(TRadioPanel* Value) {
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
  if (AComponent == FPopup) FPopup = nullptr;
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
  // Each member acts once; that is what ends the spreading. An entered state
  // whose popup is not showing (the window system hid or minimised it without
  // a close) is stale, and this entry counts afresh.
  if (FEntered) {
    TPopupForm* popup = GroupPopup();
    if (!popup || (popup->Visible() && popup->WindowState() != wsMinimized)) {
      // Back on a circle of the group on the way to the popup: it is entered
      // again, and nothing is to close.
      if (TBoardHighlight* owner = popup ? PopupOwner() : nullptr) owner->EndTravel();
      return;
    }
  }
  FEntered = true;
  Invalidate();
  AccessibleChanged(acState);
  auto alive = WeakRef();
  if (FCreatePopup) ShowPopup();
  if (alive.expired() || Message.WParam == 1) return;
  SpreadToGroup(CM_MOUSEENTER);
}

void TBoardHighlight::MouseLeaveMessage(TMessage& Message) {
  if (!FEntered) return;
  // Leaving never clears the entered state: only the closing of the group's
  // popup does (its close handler).
  if (FPopup && !FPinned) {
    auto alive = WeakRef();
    TPopupForm* popup = FPopup;
    if (PointerOverForm(popup)) {
      // From the circle into its popup: it stays until the pointer leaves it.
      popup->SetCloseOnLeave(true);
      PinGroup();
    } else if (!FTravel && !StartTravel(popup)) {
      popup->Close();
    }
    if (alive.expired()) return;
  }
  if (Message.WParam == 1) return;
  SpreadToGroup(CM_MOUSELEAVE);
}

namespace {
// The pointer on its way to the popup is looked at this often, and must
// arrive within the limit: time for a hand to cross the board between a
// circle and its popup (under 200 px), not for a pause on the way.
constexpr uint32_t kTravelLook = 16;
constexpr uint32_t kTravelLimit = 700;
constexpr uintptr_t kTravelLookTimer = 1, kTravelLimitTimer = 2;
}  // namespace

bool TBoardHighlight::StartTravel(TPopupForm* Popup) {
  TPoint p{};
  if (!Popup->Visible() || !GetCursorPos(p)) return false;
  const TRect target = Popup->ScreenBoundsRect();
  // Left on the popup's side of any circle of the group.
  bool toward = false;
  if (TBoardImage* board = BoardParent()) {
    for (int i = 0; i < board->ControlCount() && !toward; ++i) {
      auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
      if (!InGroup(member)) continue;
      const TPoint o = member->ClientToScreen({0, 0});
      const TRect r = Bounds(o.X, o.Y, member->Width(), member->Height());
      // Still over the circle, the pointer did not leave it: a window came over it.
      if (r.Contains(p)) return false;
      toward = TPointerCorridor::LeftToward(r, p, target);
    }
  }
  if (!toward) return false;
  if (!FTravelWindow) FTravelWindow = AllocateHWnd([this](TMessage& M) { TravelTick(M); });
  if (!SetTimer(FTravelWindow, kTravelLookTimer, kTravelLook) ||
      !SetTimer(FTravelWindow, kTravelLimitTimer, kTravelLimit)) {
    EndTravel();
    return false;
  }
  FTravel = std::make_unique<TPointerCorridor>(p, target);
  return true;
}

void TBoardHighlight::EndTravel() {
  FTravel.reset();
  if (!FTravelWindow) return;
  KillTimer(FTravelWindow, kTravelLookTimer);
  KillTimer(FTravelWindow, kTravelLimitTimer);
}

void TBoardHighlight::TravelTick(TMessage& Message) {
  if (Message.Msg != WM_TIMER || !FTravel) return;
  TPopupForm* popup = FPopup;
  if (!popup || !popup->Visible() || FPinned) {
    EndTravel();
    return;
  }
  if (PointerOverForm(popup)) {
    // Arrived: as if it had gone straight from the circle into the popup.
    EndTravel();
    popup->SetCloseOnLeave(true);
    PinGroup();
    return;
  }
  TPoint p{};
  const bool placed = GetCursorPos(p);
  if (Message.WParam == kTravelLimitTimer || (placed && !FTravel->Holds(p))) {
    EndTravel();
    popup->Close();
  }
}

void TBoardHighlight::Click() {
  auto alive = WeakRef();
  TGraphicControl::Click();
  if (alive.expired()) return;
  // The group's popup was closed while the pointer stayed on the circle (from
  // the keyboard, say), so nothing has entered the group since and a hidden
  // window cannot take the focus: open it as its menu entry would.
  if (TPopupForm* popup = GroupPopup(); popup && !popup->Visible()) {
    OpenPinned();
    return;
  }
  PinGroup();
}

TBoardHighlight* TBoardHighlight::PopupOwner() const {
  if (FPopup) return const_cast<TBoardHighlight*>(this);
  TBoardImage* board = BoardParent();
  for (int i = 0; board && i < board->ControlCount(); ++i) {
    auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (InGroup(member) && member->FPopup) return member;
  }
  return nullptr;
}

TPopupForm* TBoardHighlight::GroupPopup() const {
  if (FPopup) return FPopup;
  TBoardImage* board = BoardParent();
  if (!board) return nullptr;
  for (int i = 0; i < board->ControlCount(); ++i) {
    auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (InGroup(member) && member->FPopup) return member->FPopup;
  }
  return nullptr;
}

void TBoardHighlight::OpenPinned() {
  auto alive = WeakRef();
  Perform(CM_MOUSEENTER, 0, 0);
  if (alive.expired()) return;
  PinGroup();
  if (alive.expired()) return;
  Perform(CM_MOUSELEAVE, 0, 0);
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
  GroupStateChanged();
  CheckMenuItem(true);
  FPopup->SetFocus();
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
  AccessibleChanged(acState);
}

bool TBoardHighlight::GroupPinned() const {
  if (FPopup) return FPinned && FPopup->Visible();
  TBoardImage* board = BoardParent();
  if (!board) return false;
  for (int i = 0; i < board->ControlCount(); ++i) {
    auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (InGroup(member) && member->FPopup) return member->FPinned && member->FPopup->Visible();
  }
  return false;
}

TAccessibleStates TBoardHighlight::AccessibleState() const {
  return asExpandable | (FEntered || GroupPinned() ? asPressed | asExpanded : 0);
}

void TBoardHighlight::GroupStateChanged() {
  AccessibleChanged(acState);
  TBoardImage* board = BoardParent();
  if (!board) return;
  for (int i = 0; i < board->ControlCount(); ++i)
    if (auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i)); InGroup(member))
      member->AccessibleChanged(acState);
}

void TBoardHighlight::ShowPopup() {
  if (FPopup) {
    // A re-shown popup keeps its last place and size; it is pinned again only
    // by a click, the menu or the pointer moving into it.
    const bool hidden = !FPopup->Visible();
    if (hidden || FPopup->WindowState() == wsMinimized) FPinned = false;
    // Minimised by the window system, it comes back as it was.
    if (FPopup->WindowState() == wsMinimized) FPopup->SetWindowState(wsNormal);
    auto alive = WeakRef();
    FPopup->Show();
    if (alive.expired()) return;
    // Shown again with the keyboard outside the panel (on a button last
    // pressed), it goes where it went at first: to the panel's first control.
    TWinControl* active = FPopup->ActiveControl();
    if (hidden && FRadioPanel && FRadioPanel->Parent() == FPopup && !(active && FRadioPanel->ContainsControl(active)))
      if (TWinControl* first = FRadioPanel->FirstTabStop()) FPopup->FocusControl(first);
    if (alive.expired()) return;
    GroupStateChanged();
    return;
  }
  // A form with this caption and type is the group's popup, built by the
  // member entered first.
  for (int i = 0; i < Screen->FormCount(); ++i) {
    const TCustomForm* form = Screen->Forms(i);
    if (form->Caption() == FPlainTitle && form->Tag() == FHighlightType) return;
  }

  auto* popup = new TPopupForm(this);
  FPopup = popup;
  popup->SetHighlight(this);
  popup->SetAutoScroll(false);
  popup->SetBorderStyle(bsSizeToolWin);
  popup->SetFormStyle(fsStayOnTop);
  FPinned = false;

  TRadioPanel* panel = FRadioPanel;
  int memoHeight = 58, l0 = 0, t0 = 0;
  if (panel) {
    memoHeight = panel->MemoHeight();
    popup->SetOnActivate(panel->OnActivate());
    popup->SetOnDeactivate(panel->OnDeactivate());
    l0 = panel->Left();
    t0 = panel->Top();
    panel->SetBounds(0, 0, panel->Width(), panel->Height());
    panel->SetVisible(true);
    panel->FitToText();
    // Below the panel: 1 pixel, the memo, 6, the buttons (25) and the status bar (19).
    popup->SetFirstSize(true, panel->Width(), panel->Height() + memoHeight + 51, memoHeight);
    popup->SizeToFirstSize();
    panel->SetParent(popup);
    panel->SetAnchors(panel->FinalAnchors());
    panel->MarkInPopup();
  } else {
    popup->SetFirstSize(false, 194, memoHeight + 64 + 19, memoHeight);
    popup->SizeToFirstSize();
  }
  popup->SetCaption(FPlainTitle);
  popup->ApplySizeFloor();
  popup->SetTag(FHighlightType);
  popup->SetPosition(poDesigned);

  // Where the panel lay on the main window, moved as far as the board has
  // moved since its first paint; without a panel, below the board. These are
  // positions in the main window's client area, taken as screen positions.
  TWinControl* parent = Parent();
  int dx = 0, dy = 0;
  if (const TBoardImage* board = BoardParent()) {
    dx = board->LayoutLeft - l0;
    dy = board->LayoutTop - t0;
  }
  if (!panel) {
    dx = 0;
    dy = -((parent ? parent->Height() : 0) + 38);
  }
  const int parentLeft = parent ? parent->Left() : 0, parentTop = parent ? parent->Top() : 0;
  popup->SetBounds(parentLeft - dx, parentTop - dy, popup->Width(), popup->Height());

  popup->SetOnClose(TCloseEvent(this, &TBoardHighlight::PopupClose));

  auto* status = new TStatusBar(popup);
  popup->PopupStatus = status;
  status->SetName("PopupStatus");
  status->SetAlign(alNone);
  status->SetAnchors(akLeft | akRight | akBottom);
  status->SetParent(popup);
  status->Panels()->Add()->SetBevel(pbNone);

  struct {
    const char* Name;
    const char* Caption;
    void (TBoardHighlight::*Click)(TObject*);
    TAnchors Anchors;
  } const buttons[] = {{"PreviousButton", "Previous", &TBoardHighlight::PreviousClick, akLeft | akBottom},
                       // Neither left nor right: it stays centred.
                       {"NextButton", "Next", &TBoardHighlight::NextClick, akBottom},
                       {"DoneButton", "Done", &TBoardHighlight::DoneClick, akRight | akBottom}};
  TButton* done = nullptr;
  for (const auto& b : buttons) {
    auto* button = new TButton(popup);
    button->SetName(b.Name);
    button->SetCaption(b.Caption);
    button->SetOnClick(TNotifyEvent(this, b.Click));
    button->SetParent(popup);
    button->SetAnchors(b.Anchors);
    done = button;
  }
  // Escape closes the popup as Done does, like any tool window.
  done->SetCancel(true);

  auto* memo = new TMemo(popup);
  memo->SetName("StatusMemo");
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetText("");
  memo->SetParent(popup);
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  popup->PlaceChildren();
  if (panel) {
    // The memo keeps this copy; later changes of the panel's lines stay there.
    memo->Lines()->Assign(panel->Lines());
    panel->SetStatusMemo(memo);
  }
  popup->FitMemoToText();

  popup->KeepOnScreen();
  auto alive = popup->WeakRef();
  popup->Show();
  if (alive.expired()) return;
  // The panel's OnEnter runs when it takes the focus; the main window's
  // handlers rely on that.
  popup->FocusControl(panel ? static_cast<TWinControl*>(panel) : done);
}

void TBoardHighlight::PopupClose(TObject*, TCloseAction&) {
  CheckMenuItem(false);
  if (FPopup) FPopup->SetCloseOnLeave(false);
  ClearEntered();
  TBoardImage* board = BoardParent();
  if (!board) return;
  for (int i = 0; i < board->ControlCount(); ++i) {
    auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
    if (InGroup(member)) member->ClearEntered();
  }
}

void TBoardHighlight::DoneClick(TObject*) {
  if (FPopup) FPopup->Close();
}

void TBoardHighlight::PreviousClick(TObject*) { WalkMenu(-1); }

void TBoardHighlight::NextClick(TObject*) { WalkMenu(+1); }

void TBoardHighlight::WalkMenu(int Step) {
  if (!FBoardMenu) return;
  const std::string caption = TypeMenuCaption(FHighlightType);
  TMenuItem* root = FBoardMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* menu = root->Items(i);
    if (menu->Caption() != caption) continue;
    const int n = menu->Count();
    for (int j = 0; j < n; ++j) {
      if (menu->Items(j)->Caption() != FTitle) continue;
      TMenuItem* target = menu->Items((j + Step + n) % n);
      auto targetAlive = target->WeakRef();
      auto alive = WeakRef();
      if (FPopup) FPopup->Close();
      if (alive.expired() || targetAlive.expired()) return;
      // A circle as the sender: the target opens its popup, whatever its mark.
      if (target->OnClick()) target->OnClick()(this);
      return;
    }
  }
}

const char* TBoardHighlight::TypeMenuCaption(THighlightType Type) {
  switch (Type) {
    case htOptions: return "&Options";
    case htCalibration: return "&Calibration";
    case htSettings:
    default: return "&Settings";
  }
}

void TBoardHighlight::AddMenuItem() {
  if (!FBoardMenu) return;
  const std::string caption = TypeMenuCaption(FHighlightType);
  TMenuItem* root = FBoardMenu->Items();
  TComponent* owner = FBoardMenu->Owner();
  auto newEntry = [&] {
    const std::string stem = FTitleIdent.empty() ? std::string(kBareEntryStem) : FTitleIdent;
    auto* entry = new TMenuItem(owner);
    entry->SetName(FreeName(owner, stem));
    entry->SetCaption(FTitle);
    entry->SetOnClick(TNotifyEvent(this, &TBoardHighlight::MenuItemClick));
    return entry;
  };
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* menu = root->Items(i);
    if (menu->Caption() != caption) continue;
    // The group, or another circle of the same title and type, has its entry already.
    for (int j = 0; j < menu->Count(); ++j)
      if (menu->Items(j)->Caption() == FTitle) return;
    if (!FTitle.empty()) menu->Add(newEntry());
    return;
  }
  const std::vector<std::string> stops = StopCaptions(FHighlightType);
  int at = root->Count();
  for (int i = 0; i < root->Count(); ++i)
    if (std::find(stops.begin(), stops.end(), root->Items(i)->Caption()) != stops.end()) {
      at = i;
      break;
    }
  auto* menu = new TMenuItem(owner);
  // The stem is the caption without its mark.
  menu->SetName(FreeName(owner, StripAmpersands(caption)));
  menu->SetCaption(caption);
  root->Insert(at, menu);
  if (!FTitle.empty()) menu->Add(newEntry());
}

void TBoardHighlight::MenuItemClick(TObject* Sender) {
  auto* item = Sender && Sender->ClassNameIs("TMenuItem") ? dynamic_cast<TMenuItem*>(Sender) : nullptr;
  if (item && item->Checked()) {
    // The mark says the group's popup is open and pinned: close it, through
    // the member that built it.
    if (FPopup) {
      FPopup->Close();
      return;
    }
    TBoardImage* board = BoardParent();
    if (!board) return;
    std::vector<std::weak_ptr<void>> alive;
    std::vector<TBoardHighlight*> owners;
    for (int i = 0; i < board->ControlCount(); ++i) {
      auto* member = dynamic_cast<TBoardHighlight*>(board->Controls(i));
      if (InGroup(member) && member->FPopup) {
        owners.push_back(member);
        alive.push_back(member->WeakRef());
      }
    }
    for (size_t i = 0; i < owners.size(); ++i)
      if (!alive[i].expired()) owners[i]->MenuItemClick(Sender);
    return;
  }
  OpenPinned();
}

void TBoardHighlight::CheckMenuItem(bool Value) {
  if (!FBoardMenu) return;
  const std::string caption = TypeMenuCaption(FHighlightType);
  TMenuItem* root = FBoardMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* menu = root->Items(i);
    if (menu->Caption() != caption) continue;
    for (int j = 0; j < menu->Count(); ++j)
      if (menu->Items(j)->Caption() == FTitle) {
        menu->Items(j)->SetChecked(Value);
        return;
      }
  }
}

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
  // As dense as the surface: the ring is rendered over its device pixels.
  const TCanvas* surface = Canvas();
  const int density = surface ? surface->PixelsPerInch() : 96;
  const TPoint place = surface ? surface->SurfacePlace() : TPoint{};
  struct {
    TBitmap* Look;
    float Strength;
    bool WhiteCore;
  } const looks[] = {{FPlainBitmap.get(), FPlainStrength, false},
                     {FBrightBitmap.get(), FBrightStrength, true},
                     {FLitBitmap.get(), FLitStrength, false}};
  for (const auto& l : looks) {
    l.Look->SetPixelsPerInch(density);
    l.Look->SetGridOffset(place);
    l.Look->SetSize(w, h);
    // The surface holds what the board has just painted under the circle.
    BitBlt(l.Look->Canvas(), 0, 0, w, h, Canvas(), 0, 0, SRCCOPY);
    RenderRing(*l.Look, l.Look->DeviceWidth() - 1, l.Look->DeviceHeight() - 1, l.Strength, FRingColor, l.WhiteCore);
  }
}

void TBoardHighlight::Paint() {
  if (!FPrepared) {
    PrepareOnFirstPaint();
    FPrepared = true;
  } else if (FLooksStale || (Canvas() && (Canvas()->PixelsPerInch() != FPlainBitmap->PixelsPerInch() ||
                                          (Canvas()->PixelsPerInch() % 96 != 0 &&
                                           !(Canvas()->SurfacePlace() == FPlainBitmap->GridOffset()))))) {
    // Also when the board's surface changed its density (another screen) or,
    // at a fractional one, the circle's place on its device pixels.
    BuildLooks();
  }
  FLooksStale = false;
  TBitmap* look = FEntered == FPopupActive ? (FEntered ? FBrightBitmap.get() : FPlainBitmap.get()) : FLitBitmap.get();
  BitBlt(Canvas(), 0, 0, Width(), Height(), look->Canvas(), 0, 0, SRCCOPY);
}
