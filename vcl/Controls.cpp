/*
 * Keeps a tree of controls and carries changes of place, size, look and visibility through it. A
 * parent's FControls list gives the children's drawing order, and each child's FParent points
 * back; InsertControl and RemoveControl keep the two in step. A new size passes through SetBounds
 * to BoundsChanged, and in a windowed control on to ClientSizeChanged, which moves anchored
 * children and then places aligned ones. Windowed controls paint through their own FWindow, made
 * by HandleNeeded, while window-less ones are drawn by their parent's PaintWindow. Fonts and
 * colours flow down to the children that still follow their parent.
 */
#include "Controls.h"

#include <algorithm>

#include "Forms.h"
#include "Input.h"

// ---------------------------------------------------------------- constraints

void TSizeConstraints::SetMinWidth(int Value) {
  if (Value == FMinWidth) return;
  // A negative limit is stored as 0, which Apply treats as no limit.
  FMinWidth = std::max(0, Value);
  Changed();
}
void TSizeConstraints::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = std::max(0, Value);
  Changed();
}
void TSizeConstraints::SetMaxWidth(int Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = std::max(0, Value);
  Changed();
}
void TSizeConstraints::SetMaxHeight(int Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = std::max(0, Value);
  Changed();
}

void TSizeConstraints::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TSizeConstraints*>(Source)) {
    // The fields are copied directly rather than through the setters, so OnChange fires once, when
    // all four limits are in place, and not with a half-copied set.
    FMinWidth = src->FMinWidth;
    FMinHeight = src->FMinHeight;
    FMaxWidth = src->FMaxWidth;
    FMaxHeight = src->FMaxHeight;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// The minimum is applied after the maximum and so wins when the two conflict: with a maximum of 50
// and a minimum of 100, a width of 70 becomes 50 and then 100.
void TSizeConstraints::Apply(int& Width, int& Height) const {
  if (FMaxWidth > 0 && Width > FMaxWidth) Width = FMaxWidth;
  if (FMaxHeight > 0 && Height > FMaxHeight) Height = FMaxHeight;
  if (FMinWidth > 0 && Width < FMinWidth) Width = FMinWidth;
  if (FMinHeight > 0 && Height < FMinHeight) Height = FMinHeight;
}

void TSizeConstraints::Changed() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FConstraints(std::make_unique<TSizeConstraints>()), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChangedHandler);
  FConstraints->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
}

TControl::~TControl() {
  // The derived parts are already destroyed here, so virtual calls on this object reach TControl's
  // own versions and a cast to TWinControl yields null.
  AccessibleChanged(acDestroyed);
  FFont->OnChange.Clear();
  FConstraints->OnChange.Clear();
  ForgetPointer(this);
  // A child deleted by its parent's destructor has been unlinked before and skips this; one
  // deleted on its own must leave the parent's list, or a dangling pointer would stay there.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // A tab order is a place among the old parent's children: a control that
  // moves takes its place in the new parent from its position there.
  if (FParent)
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->FTabOrderValue = -1;
  // The old parent has to let go first: InsertControl does not take the control out of another
  // parent's list, and it would then stand in both.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
  AccessibleChanged(acParent);
}

void TControl::SetParentComponent(TComponent* Value) {
  // A null or non-windowed value fails the cast and leaves the present parent unchanged.
  if (auto* parent = dynamic_cast<TWinControl*>(Value)) SetParent(parent);
}

// All position and size setters end here. The size is clamped to zero or more and fitted to the
// constraints before the comparison, so a request that the limits turn back into the present
// bounds does nothing and raises no event.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  FConstraints->Apply(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const TRect old = BoundsRect();
  // The old place must be redrawn by the parent as well as the new one.
  if (!dynamic_cast<TWinControl*>(this) && FParent && FVisible) Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // From here on the fields hold the new bounds, which the hooks below read; the old ones reach
  // them only through the argument.
  UpdateAnchorRules();
  BoundsChanged(old);
  // OnResize is raised for a change of size only, not for a plain move.
  if (old.Width() != FWidth || old.Height() != FHeight) Resize();
  RequestAlign();
}

void TControl::BoundsChanged(const TRect&) {
  if (FParent && FVisible) Invalidate();
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

// The difference between outer and client width is the frame, which is kept: a control 308 wide
// with a client width of 300, asked for 400, becomes 408 wide.
void TControl::SetClientWidth(int Value) { SetWidth(Value + (FWidth - ClientWidth())); }
void TControl::SetClientHeight(int Value) { SetHeight(Value + (FHeight - ClientHeight())); }

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  // Hiding must invalidate before the flag changes, since TControl's Invalidate ignores a hidden
  // control; showing does it afterwards for the same reason.
  if (!Value && FParent) Invalidate();
  FVisible = Value;
  VisibleChanged();
  if (Value && FParent) Invalidate();
  RequestAlign();
  AccessibleChanged(acState);
}

void TControl::VisibleChanged() {}

bool TControl::Showing() const {
  if (!FVisible) return false;
  if (FParent) return FParent->Showing();
  // The topmost ancestor has to be a form: a visible control whose chain of parents ends in
  // anything else is not showing.
  return dynamic_cast<const TCustomForm*>(this) != nullptr;
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Invalidate();
  AccessibleChanged(acState);
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (Value == FAnchors) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  if (!FParent) return;
  FAnchorRight = FParent->ClientWidth() - (FLeft + FWidth);
  FAnchorBottom = FParent->ClientHeight() - (FTop + FHeight);
}

// Turns the parent's growth into a move or a stretch, each axis on its own. When the parent widens
// from 300 to 340, a control anchored left and right grows by 40, one anchored right only moves by
// 40, and one with neither moves by 20. Left alone changes nothing.
void TControl::ParentResized(int OldWidth, int OldHeight, int NewWidth, int NewHeight) {
  if (FAlign != alNone) return;  // aligned controls are placed by AlignControls
  int left = FLeft, top = FTop, width = FWidth, height = FHeight;
  const int dw = NewWidth - OldWidth, dh = NewHeight - OldHeight;
  if (FAnchors & akRight) {
    if (FAnchors & akLeft)
      width += dw;
    else
      left += dw;
  } else if (!(FAnchors & akLeft)) {
    left += dw / 2;  // neither side: stays centred
  }
  if (FAnchors & akBottom) {
    if (FAnchors & akTop)
      height += dh;
    else
      top += dh;
  } else if (!(FAnchors & akTop)) {
    top += dh / 2;
  }
  if (left != FLeft || top != FTop || width != FWidth || height != FHeight) SetBounds(left, top, width, height);
}

void TControl::RequestAlign() {
  // Only an aligned control takes space from its siblings, so a change to an alNone control needs
  // no new layout.
  if (FParent && FAlign != alNone) FParent->AlignControls();
}

void TControl::SetColor(TColor Value) {
  // Cleared before the comparison, so setting the colour the control already has still detaches it
  // from its parent's colour.
  FParentColor = false;
  if (Value == FColor) return;
  FColor = Value;
  ColorChanged();
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  if (Value && FParent) {
    FColor = FParent->Color();
    ColorChanged();
  }
}

// Passes the colour down by recursion. A child with a colour of its own stops it, and the controls
// below that child keep theirs even if they follow their parent.
void TControl::ColorChanged() {
  Invalidate();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* c : self->FControls)
      if (c->FParentColor) {
        c->FColor = FColor;
        c->ColorChanged();
      }
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value && FParent) {
    FFont->Assign(FParent->Font());
    // The Assign above runs without FInheritingFont, so a change notice from the font makes
    // FontChangedHandler clear the flag; it is set again here.
    FParentFont = true;
  }
}

void TControl::FontChangedHandler(TObject*) {
  // A font set on this control itself no longer follows the parent.
  if (!FInheritingFont) FParentFont = false;
  FontChanged();
}

void TControl::FontChanged() {
  Invalidate();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* c : self->FControls)
      if (c->FParentFont) {
        // Marks the copy as inherited, so that the child's FontChangedHandler leaves FParentFont
        // set. That handler also calls the child's own FontChanged, which takes the font on to the
        // next level.
        c->FInheritingFont = true;
        c->FFont->Assign(FFont.get());
        c->FInheritingFont = false;
      }
}

void TControl::ConstraintsChanged(TObject*) {
  // Sending the present bounds through SetBounds again makes it apply the new limits. A size cut
  // down this way is not remembered, so lifting the limit later does not bring it back.
  SetBounds(FLeft, FTop, FWidth, FHeight);
  SizeLimitsChanged();
}

void TControl::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  CaptionChanged();
  AccessibleChanged(acName);
}

void TControl::SetHint(const std::string& Value) {
  if (Value == FHint) return;
  FHint = Value;
  AccessibleChanged(acDescription);
}

std::string TControl::AccessibleName() const {
  // "&&" stands for one "&"; a lone "&" only marks the shortcut.
  std::string name;
  for (size_t i = 0; i < FCaption.size(); ++i) {
    // At an "&" the index moves on to the next character, which is taken as it is: "Save && E&xit"
    // gives "Save & Exit". An "&" at the very end has nothing after it and is dropped.
    if (FCaption[i] == '&' && ++i == FCaption.size()) break;
    name += FCaption[i];
  }
  return name;
}

void TControl::AccessibleChanged(TAccessibleChange What) {
  if (TWindowSystem* system = CurrentWindowSystem()) system->AccessibleChanged(this, What);
}

void TControl::CaptionChanged() { Invalidate(); }

void TControl::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

bool TControl::CanAutoSize(int&, int&) { return false; }

// Does nothing while loading or before there is a window; a window-less control goes by its
// parent's window. A CanAutoSize that returns false, as the base one does, leaves the size alone.
void TControl::AdjustSize() {
  if (!FAutoSize || IsLoading()) return;
  const TWinControl* host = dynamic_cast<const TWinControl*>(this);
  if (!host) host = FParent;
  if (!host || !host->HandleAllocated()) return;
  int w = FWidth, h = FHeight;
  if (CanAutoSize(w, h)) SetBounds(FLeft, FTop, w, h);
}

void TControl::SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

void TControl::Invalidate() {
  if (!FParent || !FVisible) return;
  FParent->InvalidateRect(BoundsRect());
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// Flushes the nearest ancestor that has a window; the control's own window is used only when no
// ancestor has one.
void TControl::Update() {
  for (TWinControl* p = FParent; p; p = p->Parent())
    if (p->HandleAllocated()) {
      p->Window()->Flush();
      return;
    }
  if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated()) self->Window()->Flush();
}

void TControl::BringToFront() {
  if (!FParent) return;
  // The list order is more than drawing order: ControlAtPos searches it from the end,
  // AlignControls places children of equal alignment by it, and TabOrder counts along it. Moving a
  // control therefore affects all of these.
  auto& list = FParent->FControls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated()) self->Window()->Raise();
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The front of the list is drawn first and so lies beneath the siblings.
  list.insert(list.begin(), this);
  if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated()) self->Window()->Lower();
  Invalidate();
}

intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage message{Msg, WParam, LParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& Message) { DefaultHandler(Message); }

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // The parent hears the pointer cross any of its children.
      if (FParent)
        FParent->Perform(Message.Msg, Message.WParam,
                         Message.LParam ? Message.LParam : reinterpret_cast<intptr_t>(this));
      break;
    default: break;
  }
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

// Adds up the positions along the chain of parents: a form at (100, 50), a panel at (10, 20) and a
// button at (5, 5) give (115, 75) for the button. A subclass can override its own step.
TPoint TControl::ClientOrigin() const {
  if (!FParent) return {FLeft, FTop};
  const TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) const {
  const TPoint o = ClientOrigin();
  return {P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) const {
  const TPoint o = ClientOrigin();
  return {P.X - o.X, P.Y - o.Y};
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) FLButtonDown = true;
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Read before the flag is cleared and before the handler runs, as both would otherwise lose
  // whether the press began on this control.
  const bool wasDown = FLButtonDown && Button == mbLeft;
  if (Button == mbLeft) FLButtonDown = false;
  // The handler may destroy this control: hold a weak reference.
  auto alive = WeakRef();
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
  if (alive.expired()) return;
  // A click is a press and a release over the control.
  if (wasDown && (FControlStyle & csClickEvents) && X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) Click();
}

void TControl::PaintTo(TCanvas&) {}

void TControl::ParentChanged() {}

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintTo(TCanvas& ACanvas) {
  // The canvas is borrowed for the length of Paint only; the pointer is cleared on an exception
  // too, so Canvas() never hands out a stale one.
  FCanvas = &ACanvas;
  try {
    Paint();
  } catch (...) {
    FCanvas = nullptr;
    throw;
  }
  FCanvas = nullptr;
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Children first, last one first, each leaving this list as it goes.
  while (!FControls.empty()) {
    TControl* child = FControls.back();
    // Unlinking first leaves the child without a parent, so its destructor does not reach back
    // into this list. It also shortens the list, which ends the loop.
    RemoveControl(child);
    delete child;
  }
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() { FWindow.reset(); }

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FControls[Index];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  // A control placed inside its own descendant would close a ring, and the walks up the parents
  // would never end. ContainsControl counts the control itself as well.
  if (auto* win = dynamic_cast<TWinControl*>(AControl); win && win->ContainsControl(this))
    throw EInvalidOperation("A control cannot be placed inside one of its own children");
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (AControl->FParentFont) {
    // The font is inherited, not set by the program, so the flag keeps FParentFont from being
    // cleared.
    AControl->FInheritingFont = true;
    AControl->FFont->Assign(Font());
    AControl->FInheritingFont = false;
  }
  if (AControl->FParentColor) AControl->FColor = Color();
  AControl->UpdateAnchorRules();
  AControl->ParentChanged();
  AControl->Invalidate();
  if (AControl->FAlign != alNone) AlignControls();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  // Must come before the unlinking: a window-less control finds the surface to redraw through
  // FParent.
  AControl->Invalidate();
  FControls.erase(it);
  AControl->FParent = nullptr;
  if (!IsDestroying()) AControl->ParentChanged();
  // The space an aligned control leaves is shared out anew among the remaining ones.
  if (AControl->FAlign != alNone) AlignControls();
}

bool TWinControl::ContainsControl(const TControl* AControl) const {
  for (const TControl* c = AControl; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& P, bool AllowDisabled) const {
  // Backwards through the list, since the last child is drawn on top. Disabled controls are passed
  // over unless asked for, so a point on one can find a sibling beneath it.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (c->FVisible && (AllowDisabled || c->FEnabled) && c->BoundsRect().Contains(P)) return c;
  }
  return nullptr;
}

// Makes the window once, ancestors first. The visibility test below covers the children only: a
// direct call makes a window for a hidden control as well.
void TWinControl::HandleNeeded() {
  if (FWindow) return;
  if (FParent) {
    FParent->HandleNeeded();
    // The parent makes its children's windows with its own, this one's
    // included: a second window would take the first one's children along.
    if (FWindow) return;
  }
  FWindow = CreateControlWindow();
  // A window made after some of its siblings' comes out on top of them: the
  // ones after it in the list go back above it.
  if (FParent) {
    auto copy = FParent->FControls;
    auto self = std::find(copy.begin(), copy.end(), this);
    for (auto it = self == copy.end() ? self : self + 1; it != copy.end(); ++it)
      if (auto* w = dynamic_cast<TWinControl*>(*it); w && w->FWindow) w->FWindow->Raise();
  }
  // A window of its own may give the control another client size (a frame, a menu bar).
  ClientSizeChanged();
  // Windowed children get their widgets with their parent's; a hidden one,
  // when it first shows, as the original framework does: the program's
  // hidden option panels then cost nothing at start-up.
  auto copy = FControls;
  TWinControl* ordered = nullptr;
  for (TControl* c : copy)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FVisible) {
      w->HandleNeeded();
      if (w->FTabOrderValue >= 0 && w->FWindow) ordered = w;
    }
  // A tab order stored before the windows existed takes effect now, among
  // the children and, for a control placed later, among its siblings.
  if (ordered) ordered->FWindow->TabOrderChanged();
  if (FTabOrderValue >= 0 && FWindow) FWindow->TabOrderChanged();
}

std::unique_ptr<TControlWindow> TWinControl::CreateControlWindow() { return WindowSystem().CreateSurface(this); }

void TWinControl::ParentChanged() {
  // An existing window is told about the move. Otherwise one is made only if the control is
  // visible and its new parent already has its own; after a removal there is no parent and nothing
  // happens.
  if (FWindow)
    FWindow->ParentChanged();
  else if (FVisible && Parent() && Parent()->HandleAllocated())
    HandleNeeded();
}

void TWinControl::BoundsChanged(const TRect& Old) {
  if (FWindow) FWindow->BoundsChanged();
  if (Old.Width() != Width() || Old.Height() != Height()) ClientSizeChanged();
}

void TWinControl::ClientSizeChanged() {
  const int w = ClientWidth(), h = ClientHeight();
  // The first call only records the size, so it counts as no change and the children stay where
  // they are.
  if (FClientW < 0) {
    FClientW = w;
    FClientH = h;
  }
  const int oldW = FClientW, oldH = FClientH;
  // Stored before the children are told, so a nested call compares against the new size and does
  // not pass on the same change twice.
  FClientW = w;
  FClientH = h;
  if (oldW == w && oldH == h) return;
  // Works on a copy, because resizing a child can run handlers that change FControls.
  auto copy = FControls;
  for (TControl* c : copy) c->ParentResized(oldW, oldH, w, h);
  AlignControls();
  RedrawAfterResize();
}

void TWinControl::InvalidateTree() {
  Invalidate();
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->InvalidateTree();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Records the client size before the first change of bounds; otherwise ClientSizeChanged would
  // take the new size as its starting point and the anchors would miss that change.
  if (FClientW < 0) {
    FClientW = ClientWidth();
    FClientH = ClientHeight();
  }
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::SetVisible(bool Value) {
  TControl::SetVisible(Value);
  if (FWindow)
    FWindow->VisibleChanged();
  else if (Value && FParent && FParent->HandleAllocated())
    HandleNeeded();
}

void TWinControl::SetEnabled(bool Value) {
  TControl::SetEnabled(Value);
  if (FWindow) FWindow->EnabledChanged();
}

void TWinControl::Invalidate() {
  // Goes to the control's own window, not to the parent as for a window-less control; before the
  // window exists there is nothing to repaint.
  if (FWindow) FWindow->Invalidate(ClientRect());
}

void TWinControl::InvalidateRect(const TRect& R) {
  if (FWindow) FWindow->Invalidate(R);
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  if (FWindow) FWindow->FontChanged();
}

void TWinControl::CaptionChanged() {
  TControl::CaptionChanged();
  if (FWindow) FWindow->TextChanged();
}

// Each placed child cuts its strip off the free area, and the next gets what is left. In a 200 by
// 100 client area, a top child 20 high gets the full width, a left child 50 wide then gets (0, 20)
// with height 80, and a client child gets the remaining 150 by 80. Controls set to alCustom are
// placed neither here nor by ParentResized.
void TWinControl::AlignControls() {
  TRect area = ClientRect();
  area = Rect(0, 0, area.Width(), area.Height());
  auto place = [&](TAlign which) {
    for (TControl* c : FControls) {
      if (!c->FVisible || c->FAlign != which) continue;
      switch (which) {
        case alTop:
          c->SetBounds(area.Left, area.Top, area.Width(), c->FHeight);
          area.Top += c->FHeight;
          break;
        case alBottom:
          c->SetBounds(area.Left, area.Bottom - c->FHeight, area.Width(), c->FHeight);
          area.Bottom -= c->FHeight;
          break;
        case alLeft:
          c->SetBounds(area.Left, area.Top, c->FWidth, area.Height());
          area.Left += c->FWidth;
          break;
        case alRight:
          c->SetBounds(area.Right - c->FWidth, area.Top, c->FWidth, area.Height());
          area.Right -= c->FWidth;
          break;
        case alClient: c->SetBounds(area.Left, area.Top, area.Width(), area.Height()); break;
        default: break;
      }
    }
  };
  // Placing a child calls its RequestAlign, which leads back here; the flag ends that recursion.
  if (FAligning) return;
  FAligning = true;
  // The order decides who gets the corners: top and bottom span the full width, left and right fit
  // between them, and alClient takes the rest.
  place(alTop);
  place(alBottom);
  place(alLeft);
  place(alRight);
  place(alClient);
  FAligning = false;
}

void TWinControl::AutoFit() {
  int right = 0, bottom = 0, left = -1, top = -1;
  // What the controls aligned to the near edges take up.
  int takenLeft = 0, takenTop = 0;
  for (TControl* c : FControls) {
    if (!c->FVisible) continue;
    right = std::max(right, c->FLeft + c->FWidth);
    bottom = std::max(bottom, c->FTop + c->FHeight);
    if (c->FAlign == alNone) {
      left = left < 0 ? c->FLeft : std::min(left, c->FLeft);
      top = top < 0 ? c->FTop : std::min(top, c->FTop);
    }
    if (c->FAlign == alTop) takenTop += c->FHeight;
    if (c->FAlign == alLeft) takenLeft += c->FWidth;
  }
  // The same margin on the far sides as on the near ones, where the near
  // margin starts after the controls aligned to that edge: a caption across
  // the top is no margin.
  SetClientWidth(right + std::max(0, left - takenLeft));
  // For example, with a caption 20 high aligned to the top and a button 25 high at top 28, the
  // extent is 53 and the margin 28 - 20 = 8, which gives a client height of 61.
  SetClientHeight(bottom + std::max(0, top - takenTop));
}

bool TWinControl::Focused() const { return FWindow && FWindow->HasFocus(); }

// One hidden or disabled ancestor is enough to refuse the focus, and so is a topmost parent that
// is not a form. Whether a window exists yet does not matter, as SetFocus makes it.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return GetParentForm(this) != nullptr;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TCustomForm* form = GetParentForm(this);
  if (form && form != this) {
    // The form learns its active control before it takes the focus itself; only a form goes on to
    // focus its own window below.
    form->SetActiveControl(this);
    form->SetFocus();
    return;
  }
  HandleNeeded();
  FWindow->SetFocus();
}

// Counts the windowed siblings ahead of this control in the list; window-less ones do not count.
// The value stored by SetTabOrder is not consulted here.
int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  int index = 0;
  for (TControl* c : FParent->FControls) {
    if (c == this) return index;
    if (dynamic_cast<TWinControl*>(c)) ++index;
  }
  return -1;
}

void TWinControl::SetTabOrder(int Value) {
  FTabOrderValue = Value;
  if (FWindow) FWindow->TabOrderChanged();
}

std::vector<TWinControl*> TWinControl::TabOrderedChildren() const {
  struct Place {
    TWinControl* Control;
    int Order;
    bool Implicit;
  };
  std::vector<Place> places;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      const int stored = w->FTabOrderValue;
      // A child without a stored order uses its index among the windowed children. With A and C
      // unset and B stored as 0, the places are A 0, B 0 and C 2, and the result is B, A, C.
      places.push_back({w, stored >= 0 ? stored : static_cast<int>(places.size()), stored < 0});
    }
  // On equal places, one given that place explicitly goes first.
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.Order != b.Order ? a.Order < b.Order : (!a.Implicit && b.Implicit);
  });
  std::vector<TWinControl*> out;
  out.reserve(places.size());
  for (const Place& p : places) out.push_back(p.Control);
  return out;
}

TWinControl* TWinControl::FirstTabStop() const {
  for (TWinControl* c : TabOrderedChildren()) {
    if (c->FTabStop && c->CanFocus()) return c;
    // A child that is no stop itself may still contain one. Hidden or disabled containers give
    // nothing, since CanFocus checks every ancestor.
    if (TWinControl* inner = c->FirstTabStop()) return inner;
  }
  return nullptr;
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::KeyPress(char& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TWinControl::PaintFace(TCanvas&) {}

void TWinControl::PaintWindow(TBitmap& Backing) { PaintWindow(Backing, Rect(0, 0, Backing.Width(), Backing.Height())); }

void TWinControl::PaintWindow(TBitmap& Backing, const TRect& Clip) { PaintWindow(Backing, Clip, TPoint{}); }

void TWinControl::PaintWindow(TBitmap& Target, const TRect& Clip, const TPoint& Origin) {
  TCanvas& canvas = *Target.Canvas();
  // The part of the client area the bitmap holds, in client coordinates: a bitmap 100 wide with an
  // origin at 200 covers 200 to 300.
  const TRect held = Bounds(Origin.X, Origin.Y, Target.Width(), Target.Height());
  const TRect whole = IntersectRect(Clip, held);
  if (whole.IsEmpty()) return;
  // Shifts the canvas so that PaintFace can draw in client coordinates whichever part the bitmap
  // holds.
  canvas.SetOrigin(-Origin.X, -Origin.Y);
  canvas.SetClipRect(whole);
  PaintFace(canvas);
  // Window-less children in list order, each on its own rectangle.
  auto copy = FControls;
  for (TControl* c : copy) {
    // Windowed children are left out, as they paint through their own windows.
    if (!c->FVisible || dynamic_cast<TWinControl*>(c)) continue;
    const TRect r = IntersectRect(c->BoundsRect(), whole);
    if (r.IsEmpty()) continue;
    canvas.SetOrigin(c->FLeft - Origin.X, c->FTop - Origin.Y);
    // The clip is given in the child's coordinates. With the bitmap covering 200 to 300, a child
    // at 220 that is 100 wide has its origin at 20 and may draw from 0 to 80.
    canvas.SetClipRect(Rect(r.Left - c->FLeft, r.Top - c->FTop, r.Right - c->FLeft, r.Bottom - c->FTop));
    c->PaintTo(canvas);
  }
  // Hands the canvas back with its origin at the corner and the whole bitmap open, so the next
  // user does not inherit the last child's clip.
  canvas.SetOrigin(0, 0);
  canvas.SetClipRect(Rect(0, 0, Target.Width(), Target.Height()));
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomControl::Paint() {}

void TCustomControl::PaintFace(TCanvas& ACanvas) {
  FCanvas = &ACanvas;
  // The destructor clears FCanvas on every way out, including an exception from Paint.
  struct Reset {
    TCanvas*& c;
    ~Reset() { c = nullptr; }
  } reset{FCanvas};
  ACanvas.Font()->Assign(Font());
  // A csOpaque control gets no background fill, so its Paint has to cover the whole client area
  // itself.
  if (!(ControlStyle() & csOpaque)) {
    ACanvas.Brush()->SetColor(Color());
    ACanvas.Brush()->SetStyle(bsSolid);
    ACanvas.FillRect(ClientRect());
  }
  Paint();
}

// ---------------------------------------------------------------- helpers

TCustomForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  // Only the topmost ancestor is tested, so a form placed inside another parent is not returned
  // for its children. A null control gives null.
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}
