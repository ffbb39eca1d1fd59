#include "BoardHighlight.h"

#include <algorithm>
#include <string>
#include <vector>

#include "BoardImage.h"
#include "PopupForm.h"
#include "RadioPanel.h"
#include "Windows.h"

namespace {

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

TBoardHighlight::TBoardHighlight(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 65, 65);
  FCreatePopup = true;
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
  FLooks.SetType(Value);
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
  auto alive = WeakRef();
  WalkGroup([&](TBoardHighlight& Member) {
    if (&Member == this || Member.FRadioPanel == Value) return false;
    const int answer = Application->MessageBox(
        Name() + "'s RadioPanel property changed. Synchronize linked component " + Member.Name() + "?", "",
        MB_YESNO | MB_ICONQUESTION);
    // The box runs a loop of its own, in which anything may have gone.
    if (alive.expired()) return true;
    if (answer == IDYES) Member.LinkRadioPanel(Value);
    return false;
  });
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

TBoardImage* TBoardHighlight::BoardParent() const {
  TWinControl* p = Parent();
  return p && p->ClassNameIs("TBoardImage") ? dynamic_cast<TBoardImage*>(p) : nullptr;
}

TBoardHighlight* TBoardHighlight::AsMember(TControl* Control) const {
  if (!Control || !Control->ClassNameIs("TBoardHighlight")) return nullptr;
  auto* other = dynamic_cast<TBoardHighlight*>(Control);
  return other && other->FTitle == FTitle && other->FHighlightType == FHighlightType ? other : nullptr;
}

TBoardHighlight* TBoardHighlight::WalkGroup(const std::function<bool(TBoardHighlight& Member)>& Visit) const {
  TBoardImage* board = BoardParent();
  if (!board) return nullptr;
  auto alive = WeakRef();
  auto boardAlive = board->WeakRef();
  for (int i = 0; i < board->ControlCount(); ++i) {
    TBoardHighlight* member = AsMember(board->Controls(i));
    if (!member) continue;
    if (Visit(*member)) return alive.expired() ? nullptr : member;
    if (alive.expired() || boardAlive.expired()) return nullptr;
  }
  return nullptr;
}

void TBoardHighlight::SpreadToGroup(uint32_t Msg) {
  WalkGroup([Msg](TBoardHighlight& Member) {
    Member.Perform(Msg, 1, 0);
    return false;
  });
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
    TBoardHighlight* owner = PopupOwner();
    TPopupForm* popup = owner ? owner->FPopup : nullptr;
    if (!popup || (popup->Visible() && popup->WindowState() != wsMinimized)) {
      // Back on a circle of the group on the way to the popup: it is entered
      // again, and nothing is to close.
      if (owner) owner->EndTravel();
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
  bool over = false, toward = false;
  WalkGroup([&](TBoardHighlight& Member) {
    const TPoint o = Member.ClientToScreen({0, 0});
    const TRect r = Bounds(o.X, o.Y, Member.Width(), Member.Height());
    // Still over the circle, the pointer did not leave it: a window came over it.
    over = r.Contains(p);
    toward = !over && TPointerCorridor::LeftToward(r, p, target);
    return over || toward;
  });
  if (over || !toward) return false;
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
  return WalkGroup([](const TBoardHighlight& Member) { return Member.FPopup != nullptr; });
}

TPopupForm* TBoardHighlight::GroupPopup() const {
  const TBoardHighlight* owner = PopupOwner();
  return owner ? owner->FPopup : nullptr;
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
  WalkGroup([](TBoardHighlight& Member) {
    Member.PinPopup();
    return false;
  });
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
    TBoardHighlight* c = AsMember(board->Controls(i));
    if (c && c != this) {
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
  const TBoardHighlight* owner = PopupOwner();
  return owner && owner->FPinned && owner->FPopup->Visible();
}

TAccessibleStates TBoardHighlight::AccessibleState() const {
  return asExpandable | (FEntered || GroupPinned() ? asPressed | asExpanded : 0);
}

void TBoardHighlight::GroupStateChanged() {
  AccessibleChanged(acState);
  WalkGroup([](TBoardHighlight& Member) {
    Member.AccessibleChanged(acState);
    return false;
  });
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

  FPopup = new TPopupForm(this);
  FPinned = false;
  FPopup->Build(this);
}

void TBoardHighlight::PopupClose(TObject*, TCloseAction&) {
  CheckMenuItem(false);
  if (FPopup) FPopup->SetCloseOnLeave(false);
  ClearEntered();
  WalkGroup([](TBoardHighlight& Member) {
    Member.ClearEntered();
    return false;
  });
}

void TBoardHighlight::DoneClick(TObject*) {
  if (FPopup) FPopup->Close();
}

void TBoardHighlight::PreviousClick(TObject*) { WalkMenu(-1); }

void TBoardHighlight::NextClick(TObject*) { WalkMenu(+1); }

void TBoardHighlight::WalkMenu(int Step) {
  const TMenuPlace place = FindMenuPlace();
  if (!place.EntryMenu) return;
  const int n = place.EntryMenu->Count();
  TMenuItem* target = place.EntryMenu->Items((place.Entry + Step + n) % n);
  auto targetAlive = target->WeakRef();
  auto alive = WeakRef();
  if (FPopup) FPopup->Close();
  if (alive.expired() || targetAlive.expired()) return;
  // A circle as the sender: the target opens its popup, whatever its mark.
  if (target->OnClick()) target->OnClick()(this);
}

TBoardHighlight::TMenuPlace TBoardHighlight::FindMenuPlace() const {
  TMenuPlace place;
  if (!FBoardMenu) return place;
  const std::string caption = TypeMenuCaption(FHighlightType);
  TMenuItem* root = FBoardMenu->Items();
  for (int i = 0; i < root->Count() && !place.EntryMenu; ++i) {
    TMenuItem* menu = root->Items(i);
    if (menu->Caption() != caption) continue;
    if (!place.TypeMenu) place.TypeMenu = menu;
    for (int j = 0; j < menu->Count(); ++j)
      if (menu->Items(j)->Caption() == FTitle) {
        place.EntryMenu = menu;
        place.Entry = j;
        break;
      }
  }
  return place;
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
  const TMenuPlace place = FindMenuPlace();
  auto newEntry = [&] {
    const std::string stem = FTitleIdent.empty() ? std::string(kBareEntryStem) : FTitleIdent;
    auto* entry = new TMenuItem(owner);
    entry->SetName(FreeName(owner, stem));
    entry->SetCaption(FTitle);
    entry->SetOnClick(TNotifyEvent(this, &TBoardHighlight::MenuItemClick));
    return entry;
  };
  if (place.TypeMenu) {
    // The group, or another circle of the same title and type, has its entry already.
    if (place.EntryMenu == place.TypeMenu) return;
    if (!FTitle.empty()) place.TypeMenu->Add(newEntry());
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
    // Taken first: closing a popup reorders the board's children.
    std::vector<std::weak_ptr<void>> alive;
    std::vector<TBoardHighlight*> owners;
    WalkGroup([&](TBoardHighlight& Member) {
      if (Member.FPopup) {
        owners.push_back(&Member);
        alive.push_back(Member.WeakRef());
      }
      return false;
    });
    for (size_t i = 0; i < owners.size(); ++i)
      if (!alive[i].expired()) owners[i]->MenuItemClick(Sender);
    return;
  }
  OpenPinned();
}

void TBoardHighlight::CheckMenuItem(bool Value) {
  const TMenuPlace place = FindMenuPlace();
  if (place.EntryMenu) place.EntryMenu->Items(place.Entry)->SetChecked(Value);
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
  // The surface holds what the board has just painted under the circle.
  FLooks.Build(Canvas(), Width(), Height());
}

void TBoardHighlight::Paint() {
  if (!FPrepared) {
    PrepareOnFirstPaint();
    FPrepared = true;
  } else if (FLooksStale || (Canvas() && !FLooks.PreparedFor(*Canvas()))) {
    // Also when the board's surface changed its density (another screen) or,
    // at a fractional one, the circle's place on its device pixels.
    BuildLooks();
  }
  FLooksStale = false;
  BitBlt(Canvas(), 0, 0, Width(), Height(), FLooks.For(FEntered, FPopupActive).Canvas(), 0, 0, SRCCOPY);
}
