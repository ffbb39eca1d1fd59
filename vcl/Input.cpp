#include "Input.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "FloatingPanel.h"
#include "Forms.h"
#include "WindowSystem.h"

// ---------------------------------------------------------------- the tracker

namespace {

// The control under the pointer, window-less ones included.
TControl* gPointerControl = nullptr;
std::weak_ptr<void> gPointerAlive;

// Where the window system cannot say where the pointer is: the window that
// last had it and the client point of the last event there.
TWinControl* gPointerWindow = nullptr;
std::weak_ptr<void> gPointerWindowAlive;
TPoint gPointerClient{};
// Between windows: a leave waits this long for the next window's enter.
// Wayland sends the leave and the enter together, so this is only a margin.
constexpr uint32_t kLeaveWaitMs = 250;
uintptr_t gLeaveTimer = 0;
// Counts what told the tracker where the pointer is: a leave that waits for
// the next turn of the loop sees whether news came meanwhile.
uint64_t gPointerNews = 0;

// The control that a button press went to holds the pointer until the release.
TControl* gCaptured = nullptr;
std::weak_ptr<void> gCapturedAlive;

void EndLeaveWait() {
  if (!gLeaveTimer) return;
  if (TWindowSystem* system = CurrentWindowSystem()) system->StopTimer(gLeaveTimer);
  gLeaveTimer = 0;
}

TWindowSystem* RunningSystem() {
  TWindowSystem* system = CurrentWindowSystem();
  return system && system->Started() ? system : nullptr;
}

// The topmost enabled window-less child at a client point of Window, else Window.
TControl* HitTest(TWinControl* Window, const TPoint& Client) {
  TControl* child = Window->ControlAtPos(Client);
  if (child && !dynamic_cast<TWinControl*>(child)) return child;
  return Window;
}

// A point of Window's client area in Target's.
TPoint Translate(const TWinControl* Window, const TControl* Target, const TPoint& Client) {
  if (Target == Window) return Client;
  return Target->ScreenToClient(Window->ClientToScreen(Client));
}

}  // namespace

void ForgetPointer(TControl* Control) {
  if (gPointerControl == Control) {
    gPointerControl = nullptr;
    gPointerAlive.reset();
  }
  if (gCaptured == Control) {
    gCaptured = nullptr;
    gCapturedAlive.reset();
  }
}

void PointerOver(TWinControl* Window, const TPoint& Client) {
  gPointerWindow = Window;
  gPointerWindowAlive = Window ? Window->WeakRef() : std::weak_ptr<void>();
  gPointerClient = Client;
}

void PointerLeftWindow() {
  gPointerWindow = nullptr;
  gPointerWindowAlive.reset();
  if (gLeaveTimer) return;
  // What the pointer was over hears its leave once the pointer's place is
  // known: at the next enter, which tells where it went, or when none comes
  // and it went off the program's windows.
  if (TWindowSystem* system = RunningSystem())
    gLeaveTimer = system->StartTimer(kLeaveWaitMs, [] {
      EndLeaveWait();
      PointerMovedTo(nullptr);
    });
  if (!gLeaveTimer) PointerMovedTo(nullptr);
}

bool TrackedPointer(TCustomForm*& Form, TPoint& Screen) {
  Form = nullptr;
  if (gPointerWindowAlive.expired()) return false;
  Form = GetParentForm(gPointerWindow);
  if (!Form) return false;
  Screen = gPointerWindow->ClientToScreen(gPointerClient);
  return true;
}

void PointerMovedTo(TControl* Control) {
  ++gPointerNews;
  EndLeaveWait();
  if (!Control) {
    gPointerWindow = nullptr;
    gPointerWindowAlive.reset();
  }
  TControl* old = gPointerAlive.expired() ? nullptr : gPointerControl;
  if (old == Control) return;
  gPointerControl = Control;
  gPointerAlive = Control ? Control->WeakRef() : std::weak_ptr<void>();
  if (old) GuardedCall([&] { old->Perform(CM_MOUSELEAVE, 0, 0); });
  // The leave handler may have moved the pointer's control on, or destroyed it.
  if (Control && gPointerControl == Control && !gPointerAlive.expired())
    GuardedCall([&] { Control->Perform(CM_MOUSEENTER, 0, 0); });
}

TControl* ControlAtScreen(const TPoint& Screen) {
  TWindowSystem* system = RunningSystem();
  TWinControl* window = system ? system->WindowAt(Screen) : nullptr;
  return window ? HitTest(window, window->ScreenToClient(Screen)) : nullptr;
}

// ---------------------------------------------------------------- the entries

void DeliverPointerEnter(TWinControl* Window, const std::optional<TPoint>& Client) {
  if (!Window) return;
  if (!Client) {
    PointerMovedTo(Window);
    return;
  }
  PointerOver(Window, *Client);
  PointerMovedTo(HitTest(Window, *Client));
}

void DeliverPointerMove(TWinControl* Window, const TPoint& Client, TShiftState Shift) {
  if (!Window) return;
  TControl* target = HitTest(Window, Client);
  PointerOver(Window, Client);
  auto alive = target->WeakRef();
  PointerMovedTo(target);
  if (alive.expired() || !target->Enabled()) return;
  const TPoint p = Translate(Window, target, Client);
  GuardedCall([&] { target->MouseMove(Shift, p.X, p.Y); });
}

void DeliverPointerLeave(TWinControl* Window) {
  (void)Window;
  TWindowSystem* system = RunningSystem();
  if (!system || !system->PointerPlaceable()) {
    PointerLeftWindow();
    return;
  }
  // Where the pointer went into another of the program's windows (a popup
  // that maps under it), that window's enter comes in the same batch of
  // events as this leave and tells where it is. Asking the system may cost
  // round trips to a display server, so it waits for the next turn of the
  // loop and is skipped when the enter, or any other news, came first.
  const uint64_t news = gPointerNews;
  system->PostCall([news] {
    if (gPointerNews != news) return;
    TPoint p{};
    TWindowSystem* now = RunningSystem();
    if (now && now->PointerPos(p))
      PointerMovedTo(ControlAtScreen(p));
    else
      PointerLeftWindow();
  });
}

void DeliverButtonDown(TWinControl* Window, TMouseButton Button, TShiftState Shift, const TPoint& Client, bool Double) {
  if (!Window) return;
  TControl* target = HitTest(Window, Client);
  if (!target->Enabled()) return;
  // A press in a panel, which shows no focus of its own, gives the keyboard
  // to the panel's first control unless it is inside the panel already.
  if (TCustomForm* form = GetParentForm(Window); form && Window != form && !Window->TabStop()) {
    TWinControl* focused = form->ActiveControl();
    if (!(focused && Window->ContainsControl(focused)))
      if (TWinControl* first = Window->FirstTabStop()) {
        auto alive = target->WeakRef();
        GuardedCall([&] { form->FocusControl(first); });
        if (alive.expired()) return;
      }
  }
  gCaptured = target;
  gCapturedAlive = target->WeakRef();
  const TPoint p = Translate(Window, target, Client);
  auto alive = target->WeakRef();
  // Without double clicks in its style a control takes the second press as a plain one.
  const bool asDouble = Double && (target->ControlStyle() & csDoubleClicks);
  GuardedCall([&] {
    target->MouseDown(Button, asDouble ? Shift | ssDouble : Shift, p.X, p.Y);
    if (asDouble && !alive.expired()) target->DblClick();
  });
}

void DeliverButtonUp(TWinControl* Window, TMouseButton Button, TShiftState Shift, const TPoint& Client) {
  TControl* target = gCapturedAlive.expired() ? nullptr : gCaptured;
  gCaptured = nullptr;
  gCapturedAlive.reset();
  if (!target || !Window) return;
  // In the captured control's coordinates, wherever the release happens.
  const TPoint p = Translate(Window, target, Client);
  GuardedCall([&] { target->MouseUp(Button, Shift, p.X, p.Y); });
}

TTypedKey DeliverKey(TWinControl* Window, char Key, TShiftState Shift) {
  if (!Window) return {};
  auto alive = Window->WeakRef();
  // Tab moves the focus; no control hears it as a character.
  if (Key == 9 && !(Shift & (ssAlt | ssCtrl))) {
    if (TCustomForm* form = GetParentForm(Window)) GuardedCall([&] { form->SelectNext(Window, !(Shift & ssShift)); });
    return {TKeyFate::Swallow, 0};
  }
  if ((Key == 13 || Key == 27) && !(Shift & (ssAlt | ssCtrl)) && !Window->WantsKey(Key)) {
    if (TCustomForm* form = GetParentForm(Window)) {
      bool handled = false;
      GuardedCall([&] { handled = form->DialogKey(Key); });
      if (handled || alive.expired()) return {TKeyFate::Swallow, 0};
    }
  }
  char key = Key;
  GuardedCall([&] { Window->KeyPress(key); });
  if (alive.expired() || key == 0) return {TKeyFate::Swallow, 0};
  if (key == Key) return {TKeyFate::Pass, Key};
  return {TKeyFate::Replace, key};
}

void DeliverFocus(TWinControl* Window) {
  if (!Window) return;
  if (TCustomForm* form = GetParentForm(Window)) GuardedCall([&] { form->FocusMovedTo(Window); });
}

void DeliverActivation(TCustomForm* Form, bool Active) {
  if (!Form) return;
  auto alive = Form->WeakRef();
  GuardedCall([&] { Form->Perform(WM_ACTIVATE, Active ? WA_ACTIVE : WA_INACTIVE, 0); });
  if (!alive.expired()) GuardedCall([&] { Form->ActiveChanged(Active); });
}

// ---------------------------------------------------------------- panel frames

namespace {

// The panel whose frame a press went to, and what the press began there.
TCustomForm* gFramePressed = nullptr;
std::weak_ptr<void> gFramePressedAlive;
std::optional<panel::TDrag> gFrameDrag;
bool gCloseBoxPressed = false;

// The window systems tell points of the host's client area; the panel's
// bounds, and so its moves, are screen points.
TPoint OnScreen(const TCustomForm* Panel, const TPoint& HostClient) {
  const TPoint o = Panel->Host()->ClientOrigin();
  return {HostClient.X + o.X, HostClient.Y + o.Y};
}

TPoint OuterPoint(const TCustomForm* Panel, const TPoint& HostClient) {
  const TPoint p = OnScreen(Panel, HostClient);
  return {p.X - Panel->Left(), p.Y - Panel->Top()};
}

}  // namespace

void DeliverPanelFrameMove(TCustomForm* Panel, const TPoint& HostClient) {
  if (!Panel || !Panel->Host()) return;
  // On the frame the pointer is over the panel: its own rules count the
  // frame as the panel's (a popup's pointer rules among them).
  const TRect m = panel::Margins();
  const TPoint outer = OuterPoint(Panel, HostClient);
  PointerOver(Panel, {outer.X - m.Left, outer.Y - m.Top});
  PointerMovedTo(Panel);
  if (gFramePressedAlive.expired() || gFramePressed != Panel || !gFrameDrag) return;
  const TRect to = gFrameDrag->At(OnScreen(Panel, HostClient));
  if (to != Panel->BoundsRect()) GuardedCall([&] { Panel->SetBoundsRect(to); });
}

void DeliverPanelFrameDown(TCustomForm* Panel, TMouseButton Button, const TPoint& HostClient) {
  if (!Panel || !Panel->Host() || Button != mbLeft) return;
  auto alive = Panel->WeakRef();
  if (Panel->CanFocus()) GuardedCall([&] { Panel->SetFocus(); });
  if (alive.expired()) return;
  const panel::TParts part = panel::PartAt(OuterPoint(Panel, HostClient), Panel->Width(), Panel->Height());
  gFramePressed = Panel;
  gFramePressedAlive = alive;
  gCloseBoxPressed = part == panel::ptCloseBox;
  gFrameDrag.reset();
  if (part == panel::ptCaption || (part & panel::kEdges)) {
    const TSizeConstraints* c = Panel->Constraints();
    // Never smaller than its own frame.
    const TRect m = panel::Margins();
    const TPoint least{std::max(c->MinWidth(), m.Left + m.Right + panel::kCaptionHeight),
                       std::max(c->MinHeight(), m.Top + m.Bottom)};
    gFrameDrag.emplace(part, Panel->BoundsRect(), OnScreen(Panel, HostClient), least,
                       TPoint{c->MaxWidth(), c->MaxHeight()}, Panel->KeepArea());
  }
}

void DeliverPanelFrameUp(TCustomForm* Panel, TMouseButton Button, const TPoint& HostClient) {
  if (Button != mbLeft) return;
  TCustomForm* pressed = gFramePressedAlive.expired() ? nullptr : gFramePressed;
  const bool closeBox = std::exchange(gCloseBoxPressed, false);
  gFramePressed = nullptr;
  gFramePressedAlive.reset();
  gFrameDrag.reset();
  if (!pressed || pressed != Panel || !closeBox || !Panel->Host()) return;
  // Released where it was pressed: off the box, the press is taken back.
  if (panel::PartAt(OuterPoint(Panel, HostClient), Panel->Width(), Panel->Height()) == panel::ptCloseBox)
    GuardedCall([&] { Panel->Close(); });
}
