#include "Forms.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "FloatingPanel.h"
#include "Registry.h"
#include "StdCtrls.h"
#include "Windows.h"

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {
// The window system once the application has started it.
TWindowSystem* Running() {
  // Null covers both no window system and one that has not started, so callers need a single test.
  TWindowSystem* system = CurrentWindowSystem();
  return system && system->Started() ? system : nullptr;
}
}  // namespace

// Anything thrown that is not a std::exception is wrapped as "Unknown error", so it is reported
// the same way.
void GuardedCall(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(Exception("Unknown error"));
  }
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner) {
  // Virtual calls in a constructor stop at this class, so an override of SetVisible in a derived
  // form is not reached here.
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  SetControlStyle(ControlStyle() | csAcceptsControls);
  Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  // Screen and Application hold plain pointers to the form, so both must let go of it here. Losing
  // the main form leaves Run with nothing to show.
  Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

TRect TCustomForm::ClientRect() const {
  // The size is clamped at zero when the frame is larger than the form. With a width of 320 and
  // side margins of 8 each, the client is 304 wide.
  const TRect m = FrameMargins();
  return Rect(0, 0, std::max(0, Width() - m.Left - m.Right), std::max(0, Height() - m.Top - m.Bottom));
}

TPoint TCustomForm::ClientOrigin() const {
  const TRect m = FrameMargins();
  const TRect r = ScreenBoundsRect();
  return {r.Left + m.Left, r.Top + m.Top};
}

TRect TCustomForm::BoundsInHost() const {
  const TCustomForm* host = Host();
  if (!host) return BoundsRect();
  const TPoint o = host->ClientOrigin();
  return Bounds(Left() - o.X, Top() - o.Y, Width(), Height());
}

TRect TCustomForm::KeepArea() const {
  if (const TCustomForm* host = Host()) {
    const TPoint o = host->ClientOrigin();
    return Bounds(o.X, o.Y, host->ClientWidth(), host->ClientHeight());
  }
  return Rect(0, 0, Screen->Width(), Screen->Height());
}

void TCustomForm::BoundsChanged(const TRect& Old) {
  TCustomControl::BoundsChanged(Old);
  PanelsFollow();
}

void TCustomForm::PanelsFollow() {
  const TPoint origin = ClientOrigin();
  const bool moved = std::exchange(FPanelsOrigin, origin) != origin;
  auto alive = WeakRef();
  for (int i = 0; i < Screen->FormCount() && !alive.expired(); ++i) {
    TCustomForm* panel = Screen->Forms(i);
    if (panel->Host() != this) continue;
    const TRect inside = panel::KeepWithin(panel->BoundsRect(), panel->KeepArea());
    if (inside != panel->BoundsRect())
      GuardedCall([&] { panel->SetBoundsRect(inside); });
    else if (moved && panel->HandleAllocated())
      panel->FormWindow()->BoundsChanged();
  }
}

bool TCustomForm::FloatsInMainForm() const {
  const TCustomForm* main = Application ? Application->MainForm() : nullptr;
  const bool tool = FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin;
  return main && main != this && (tool || FFormStyle == fsStayOnTop) && !WindowSystem().PlacesWindows();
}

// Without a window the margins are all zero, so the client area equals the outer bounds.
TRect TCustomForm::FrameMargins() const { return HandleAllocated() ? FormWindow()->FrameMargins() : TRect{}; }

void TCustomForm::SetClientWidth(int Value) {
  // The window must exist first, since its margins would otherwise read as zero and the frame
  // would eat into the client width.
  HandleNeeded();
  const TRect m = FrameMargins();
  SetWidth(Value + m.Left + m.Right);
  // Stored last, because a change of outer width passing through SetBounds resets it to -1. Asking
  // for 300 with margins of 8 and 8 sets the width to 316 and keeps 300 here.
  FAskedClientWidth = std::max(0, Value);
}

void TCustomForm::SetClientHeight(int Value) {
  HandleNeeded();
  const TRect m = FrameMargins();
  SetHeight(Value + m.Top + m.Bottom);
  FAskedClientHeight = std::max(0, Value);
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // An outer size set any other way replaces the client size asked for.
  if (!FFromSystem) {
    // Compared before the base class takes the new size. The axes are independent: changing the
    // height alone keeps the client width asked for.
    if (AWidth != Width()) FAskedClientWidth = -1;
    if (AHeight != Height()) FAskedClientHeight = -1;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::FrameChanged(int ALeft, int ATop, int AWidth, int AHeight) {
  // The window system moved or sized the frame: take its word without
  // sending the change back.
  const bool resized = AWidth != Width() || AHeight != Height();
  // While this is set, SetBounds leaves the asked client sizes alone, so they are dropped below by
  // a real resize and survive a mere move.
  FFromSystem = true;
  SetBounds(ALeft, ATop, AWidth, AHeight);
  FFromSystem = false;
  // The user's own size replaces what code asked for.
  if (resized) FAskedClientWidth = FAskedClientHeight = -1;
  // The frame may have grown around an unchanged inner window: the client
  // size is checked either way.
  ClientSizeChanged();
}

void TCustomForm::FrameMarginsChanged() {
  const TRect m = FrameMargins();
  int w = Width(), h = Height();
  if (FAskedClientWidth >= 0) w = FAskedClientWidth + m.Left + m.Right;
  if (FAskedClientHeight >= 0) h = FAskedClientHeight + m.Top + m.Bottom;
  FFromSystem = true;
  SetBounds(Left(), Top(), w, h);
  FFromSystem = false;
  ClientSizeChanged();
  PanelsFollow();
}

// Records the state without calling the window, which already has it; SetWindowState is the path
// that pushes a state out.
void TCustomForm::WindowStateChangedBySystem(TWindowState Value) { FWindowState = Value; }

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (HandleAllocated()) FormWindow()->StyleChanged();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  if (HandleAllocated()) FormWindow()->StyleChanged();
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (Value == FWindowState) return;
  FWindowState = Value;
  if (HandleAllocated()) FormWindow()->WindowStateChanged();
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  // The free notification lets Notification clear FMenu when the menu dies, so it must follow the
  // pointer: off the old menu, on to the new one.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
  if (HandleAllocated()) {
    FormWindow()->MenuChanged();
    // The menu bar counts in the top margin, so the client area can change while the outer bounds
    // stay the same.
    ClientSizeChanged();
  }
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FMenu) {
    // Cleared before the window is told, so that Menu() no longer returns the dying menu during
    // MenuChanged.
    FMenu = nullptr;
    if (!IsDestroying() && HandleAllocated()) FormWindow()->MenuChanged();
  }
  if (AComponent == FActiveControl) FActiveControl = nullptr;
}

void TCustomForm::SizeLimitsChanged() {
  if (HandleAllocated()) FormWindow()->ConstraintsChanged();
}

void TCustomForm::CaptionChanged() {
  if (HandleAllocated()) Window()->TextChanged();
}

std::unique_ptr<TControlWindow> TCustomForm::CreateControlWindow() {
  if (!FloatsInMainForm()) return WindowSystem().CreateFormWindow(this);
  TCustomForm* main = Application->MainForm();
  main->HandleNeeded();
  FHost = main;
  FHostAlive = main->WeakRef();
  return WindowSystem().CreatePanelWindow(this, main);
}

void TCustomForm::ApplyPosition() {
  if (FPlaced) return;
  FPlaced = true;
  // A form aligned to the client fills the work area with its outer frame.
  if (Align() == alClient) {
    SetBoundsRect(Screen->WorkAreaRect());
    return;
  }
  if (const TCustomForm* host = Host()) {
    // A panel goes where the program puts it, or else over the middle of its
    // host's window, as a window centred on it would (the layer is the system
    // that places it); either way it is kept inside the host's client area.
    TRect r = BoundsRect();
    if (FPosition != poDesigned)
      r = Bounds(host->Left() + (host->Width() - Width()) / 2, host->Top() + (host->Height() - Height()) / 2, Width(),
                 Height());
    SetBoundsRect(panel::KeepWithin(r, KeepArea()));
    return;
  }
  const TCustomForm* main = Application->MainForm();
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      const TCustomForm* over = main;
      if (FPosition == poOwnerFormCenter)
        if (auto* owner = dynamic_cast<const TCustomForm*>(Owner())) over = owner;
      if (over && over != this)
        SetBounds(over->Left() + (over->Width() - Width()) / 2, over->Top() + (over->Height() - Height()) / 2, Width(),
                  Height());
      else
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
      break;
    }
    default: break;
  }
}

void TCustomForm::SetVisible(bool Value) {
  if (Value == Visible()) {
    if (Value && HandleAllocated()) {
      Screen->FAsked = this;
      FormWindow()->Activate();
    }
    return;
  }
  TCustomControl::SetVisible(Value);
  if (Value) {
    Screen->FAsked = this;
    HandleNeeded();
    ApplyPosition();
    // Shown, a form's keyboard goes to its first control that takes it.
    if (!FActiveControl) FActiveControl = FirstTabStop();
    FormWindow()->Show();
    if (FOnShow) FOnShow(this);
  } else {
    const bool shown = HandleAllocated();
    const bool hadKeyboard = FActive || (shown && FormWindow()->IsActive());
    auto alive = WeakRef();
    if (HandleAllocated()) FormWindow()->Hide();
    if (FOnHide) FOnHide(this);
    // Without a window manager the keyboard of a window that goes goes to
    // nobody, and the program's keys would do nothing; a manager may hand it
    // to a window of its own choice over the one the program asked for.
    if (shown && (hadKeyboard || (Screen->FAsked && Screen->FAsked != this)) && !alive.expired() && !Visible())
      Screen->ActivateAfter(this);
  }
}

void TCustomForm::Show() {
  // Showing brings the window to the front and activates it, and so does
  // showing it again while it is shown; once is enough.
  SetVisible(true);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Close() {
  TCloseAction action = caHide;
  // An OnClose handler may delete the form, so this is tested before any member is touched again.
  auto alive = WeakRef();
  DoClose(action);
  if (alive.expired() || action == caNone) return;
  // For the main form every action except caNone ends the program, caHide included; the form is
  // neither hidden nor freed here.
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide:
    case caMinimize: Hide(); break;
    case caFree: {
      Hide();
      // Not now: the close may run inside one of this form's own handlers.
      WindowSystem().PostCall([alive, this] {
        // The form may be gone by the time the call runs, for instance when two closes each posted
        // one.
        if (!alive.expired()) delete this;
      });
      break;
    }
    default: break;
  }
}

bool TCustomForm::CanFocus() const { return Visible() && Enabled(); }

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  Screen->FAsked = this;
  HandleNeeded();
  Window()->SetFocus();
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
  if (Value == FActiveControl) return;
  // Null is accepted and clears the active control; the form itself is refused.
  if (Value && (Value == this || !ContainsControl(Value))) throw EInvalidOperation("Invalid active control");
  FActiveControl = Value;
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // Checked before anything is stored, so a control that cannot take the focus leaves the old
  // active control in place.
  if (Control && !Control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetActiveControl(Control);
  SetFocus();
}

void TCustomForm::WndProc(TMessage& Message) {
  // Answered here and kept from the base class; OnActivate and OnDeactivate are raised through
  // ActiveChanged instead.
  if (Message.Msg == WM_ACTIVATE) {
    Message.Result = 0;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TCustomForm::ActiveChanged(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (Value) {
    TCustomForm* previous = Screen->FActiveForm;
    Screen->FActiveForm = this;
    if (Screen->FAsked != this) Screen->FAsked = nullptr;
    auto& order = Screen->FActivated;
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
    order.push_back(this);
    if (previous && previous != this && previous->FActive) previous->ActiveChanged(false);
    Activate();
  } else {
    if (Screen->FActiveForm == this) Screen->FActiveForm = nullptr;
    Deactivate();
  }
}

void TCustomForm::FocusMovedTo(TWinControl* Now) {
  if (!Now || (Now != this && !ContainsControl(Now))) return;
  // Where the focus was; a control that died or moved to another window counts as the form.
  TWinControl* old = FFocusedAlive.expired() ? nullptr : FFocused;
  if (old && !ContainsControl(old)) old = nullptr;
  if (!old) old = this;
  if (old == Now) return;
  // Null stands for the form itself, so a later move from the form to a control starts its chain
  // at the form.
  FFocused = Now == this ? nullptr : Now;
  FFocusedAlive = Now == this ? std::weak_ptr<void>() : Now->WeakRef();
  if (Now != this) SetActiveControl(Now);
  std::vector<TWinControl*> exits, enters;
  // Both chains climb from the control and stop at the first parent holding the other end. Moving
  // from an edit in panel P to a button in panel Q gives exits edit, P and enters button, Q; the
  // form, containing both, gets no event.
  for (TWinControl* c = old; c && !c->ContainsControl(Now); c = c->Parent()) exits.push_back(c);
  for (TWinControl* c = Now; c && !c->ContainsControl(old); c = c->Parent()) enters.push_back(c);
  std::vector<std::weak_ptr<void>> alive;
  alive.reserve(std::max(exits.size(), enters.size()));
  // The whole exit chain is covered before the first handler runs, since an OnExit may free a
  // control further out.
  for (TWinControl* c : exits) alive.push_back(c->WeakRef());
  for (size_t i = 0; i < exits.size(); ++i)
    if (!alive[i].expired()) GuardedCall([&] { exits[i]->DoExit(); });
  alive.clear();
  for (TWinControl* c : enters) alive.push_back(c->WeakRef());
  // Walks backwards so that outer containers enter first: Q, then its button. The test comes
  // before the decrement because the index is unsigned.
  for (size_t i = enters.size(); i-- > 0;)
    if (!alive[i].expired()) GuardedCall([&] { enters[i]->DoEnter(); });
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

bool TCustomForm::DialogKey(int Key) {
  // Enter presses the focused button, if a button has the focus.
  if (auto* focused = dynamic_cast<TButton*>(FActiveControl);
      Key == 13 && focused && focused->Focused() && focused->Enabled()) {
    focused->Click();
    return true;
  }
  // Otherwise Enter presses the default button, Escape the cancel button.
  std::function<TButton*(TWinControl*)> find = [&](TWinControl* parent) -> TButton* {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      // Skipping a hidden or disabled container skips all its children too.
      if (!c->Visible() || !c->Enabled()) continue;
      if (auto* b = dynamic_cast<TButton*>(c)) {
        if ((Key == 13 && b->Default()) || (Key == 27 && b->Cancel())) return b;
      } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
        // Depth first in Controls order, so the first match wins, even when it sits deeper than a
        // later sibling.
        if (TButton* inner = find(w)) return inner;
      }
    }
    return nullptr;
  };
  TButton* button = find(this);
  if (!button) return false;
  button->Click();
  return true;
}

namespace {
// Every windowed control inside Parent, depth first in tab order.
void TabList(const TWinControl* Parent, std::vector<TWinControl*>& List) {
  for (TWinControl* c : Parent->TabOrderedChildren()) {
    List.push_back(c);
    TabList(c, List);
  }
}
}  // namespace

bool TCustomForm::SelectNext(TWinControl* From, bool Forward) {
  std::vector<TWinControl*> list;
  TabList(this, list);
  const auto n = static_cast<int>(list.size());
  if (n == 0) return false;
  const auto at = static_cast<int>(std::find(list.begin(), list.end(), From) - list.begin());
  // From outside the list (the form itself), the first stop is the first in either direction.
  const int start = at < n ? at : (Forward ? n - 1 : 0);
  for (int step = 1; step <= n; ++step) {
    TWinControl* c = list[static_cast<size_t>(((start + (Forward ? step : -step)) % n + n) % n)];
    if (!c->TabStop() || !c->CanFocus()) continue;
    if (c == From) return true;
    auto alive = c->WeakRef();
    FocusControl(c);
    if (auto* edit = dynamic_cast<TEdit*>(c); edit && !alive.expired()) edit->SelectAll();
    return true;
  }
  return false;
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---------------------------------------------------------------- TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FForms[Index];
}

// Before the window system runs there is no screen; a classic one stands in.
int TScreen::Width() const { return Running() ? Running()->ScreenRect().Width() : 1024; }

int TScreen::Height() const { return Running() ? Running()->ScreenRect().Height() : 768; }

TRect TScreen::WorkAreaRect() const { return Running() ? Running()->WorkArea() : Rect(0, 0, Width(), Height()); }

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::ActivateAfter(const TCustomForm* Gone) {
  // Asked for by another form (its activation may be on its way, or undone
  // by a manager that hands the keyboard on as the window goes): asked
  // again, so that the manager hears the program's word last.
  if (FAsked && FAsked != Gone && FAsked->Visible() && FAsked->HandleAllocated()) {
    FAsked->FormWindow()->Activate();
    return;
  }
  // Already taken by another of the program's windows: nothing to do.
  if (FActiveForm && FActiveForm != Gone && FActiveForm->Visible()) return;
  auto usable = [Gone](TCustomForm* F) {
    return F && F != Gone && F->Visible() && F->HandleAllocated() && F->WindowState() != wsMinimized;
  };
  TCustomForm* next = nullptr;
  for (auto it = FActivated.rbegin(); it != FActivated.rend() && !next; ++it)
    if (usable(*it)) next = *it;
  if (TCustomForm* main = Application ? Application->MainForm() : nullptr; !next && usable(main)) next = main;
  if (!next) return;
  FAsked = next;
  next->FormWindow()->Activate();
}

void TScreen::RemoveForm(TCustomForm* Form) {
  if (FAsked == Form) FAsked = nullptr;
  FActivated.erase(std::remove(FActivated.begin(), FActivated.end(), Form), FActivated.end());
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveForm == Form) FActiveForm = nullptr;
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() { WindowSystem().Start(); }

int TApplication::Run() {
  Initialize();
  if (!FMainForm) return 0;
  // Reset before the form is shown, so a Terminate from OnShow is still seen below and the loop is
  // not entered. An exception during the show is reported and the loop runs all the same.
  FTerminated = false;
  GuardedCall([&] { FMainForm->Show(); });
  if (!FTerminated) WindowSystem().RunLoop();
  return 0;
}

void TApplication::Terminate() {
  FTerminated = true;
  if (TWindowSystem* system = Running()) system->QuitLoop();
}

void TApplication::ProcessMessages() {
  if (TWindowSystem* system = Running()) system->ProcessPending();
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
  // A responder answers without starting the window system. In both paths an empty caption becomes
  // the application title.
  if (FResponder) return FResponder(Text, Caption.empty() ? FTitle : Caption, Flags);
  Initialize();
  return WindowSystem().MessageBox(Text, Caption.empty() ? FTitle : Caption, Flags);
}

std::string TApplication::AskSaveFileName(TCustomForm* Owner, const std::string& Caption, const std::string& Suggested,
                                          const std::string& Filters) {
  if (FSaveFileResponder) return FSaveFileResponder(Caption, Suggested);
  Initialize();
  return WindowSystem().AskSaveFileName(Owner, Caption, Suggested, Filters);
}

bool TApplication::PrintPage(TCustomForm* Owner, const TPage& Page, const std::string& Title, std::string& Error) {
  Error.clear();
  std::string toFile;
  if (FPrintResponder) {
    toFile = FPrintResponder(Title);
    if (toFile.empty()) return false;
  }
  Initialize();
  return WindowSystem().PrintPage(Owner, Page, Title, toFile, Error);
}

void TApplication::HandleException(const std::exception& E) {
  // One report at a time: a failure while the box is up goes to the console.
  if (FInReport) {
    std::fprintf(stderr, "%s\n", E.what());
    return;
  }
  // Handlers may run while the box is up, and a failure in one comes back to HandleException; this
  // flag stops a second box.
  FInReport = true;
  try {
    ShowException(E);
  } catch (...) {
  }
  FInReport = false;
}

void TApplication::ShowException(const std::exception& E) {
  std::string text = E.what();
  // "Unknown error" is shown as "Unknown error."; empty text stays empty.
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text, FTitle, MB_OK | MB_ICONERROR);
}

void StartApplication(std::unique_ptr<TWindowSystem> System) {
  SetWindowSystem(std::move(System));
  Application->Initialize();
  RegisterStandardClasses();
}

// Counts are read anew on each pass because one delete may take others with it. The second loop
// catches forms that Application does not own, and ends because each form removes itself from
// Screen.
void DoneApplication() {
  // Forms and everything they own go before the window system does.
  while (Application->ComponentCount() > 0) delete Application->Components(Application->ComponentCount() - 1);
  while (Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
  if (TWindowSystem* system = CurrentWindowSystem()) system->Stop();
}
