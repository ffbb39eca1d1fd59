#include "TestWindowSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ComCtrls.h"
#include "Forms.h"
#include "Input.h"
#include "StdCtrls.h"
#include "Windows.h"

// ---------------------------------------------------------------- windows

TTestControlWindow::TTestControlWindow(TTestWindowSystem& System, TWinControl* Control, bool Surface)
    : FSystem(System), FControl(Control), FSurface(Surface) {
  FSystem.Register(this);
}

TTestControlWindow::~TTestControlWindow() { FSystem.Unregister(this); }

bool TTestControlWindow::Showing() const {
  for (const TWinControl* c = FControl; c; c = c->Parent()) {
    if (!c->Visible()) return false;
    if (!c->Parent()) {
      auto* form = dynamic_cast<const TCustomForm*>(c);
      return form && FSystem.Shown(form);
    }
  }
  return false;
}

void TTestControlWindow::PaintIfDue() {
  if (!FSurface || !FDirty || !Showing()) return;
  FDirty = false;
  const int w = std::max(0, FControl->ClientWidth()), h = std::max(0, FControl->ClientHeight());
  if (FPicture.Width() != w || FPicture.Height() != h) FPicture.SetSize(w, h);
  if (w > 0 && h > 0) GuardedCall([&] { FControl->PaintWindow(FPicture); });
}

namespace {

// The parts every window has; Interface is the kind the core asked for.
template <class Interface>
class TTestWindow : public Interface, public TTestControlWindow {
 public:
  TTestWindow(TTestWindowSystem& System, TWinControl* Control, bool Surface)
      : TTestControlWindow(System, Control, Surface) {}
  void ParentChanged() override { NoteInvalid(); }
  void BoundsChanged() override { NoteInvalid(); }
  void VisibleChanged() override { NoteInvalid(); }
  void EnabledChanged() override {}
  void FontChanged() override {}
  void TextChanged() override {}
  void Invalidate(const TRect&) override { NoteInvalid(); }
  void Flush() override { PaintIfDue(); }
  bool HasFocus() const override { return FSystem.FocusedControl() == FControl; }
  void SetFocus() override {
    TCustomForm* form = GetParentForm(FControl);
    auto* window = form && form->HandleAllocated() ? dynamic_cast<TTestFormWindow*>(FSystem.WindowOf(form)) : nullptr;
    if (window) FSystem.FocusIn(window, FControl);
  }
  void TabOrderChanged() override {}
  void Raise() override {}
  void Lower() override {}
};

class TTestEditWindow : public TTestWindow<TEditWindow> {
 public:
  TTestEditWindow(TTestWindowSystem& System, TEdit* Edit)
      : TTestWindow(System, Edit, false), FEdit(Edit), FText(Edit->Caption()) {}
  void TextChanged() override {
    FText = FEdit->Caption();
    FSelStart = std::min<int>(FSelStart, static_cast<int>(FText.size()));
    FSelLength = 0;
  }
  std::string Text() const override { return FText; }
  void ReadOnlyChanged() override {}
  // One byte is one character here: the tests type ASCII.
  int SelStart() const override { return FSelStart; }
  int SelLength() const override { return FSelLength; }
  void SetSelection(int Start, int Length) override {
    const int size = static_cast<int>(FText.size());
    FSelStart = std::clamp(Start, 0, size);
    FSelLength = std::clamp(Length, 0, size - FSelStart);
  }
  void ReplaceSelection(const std::string& Text) override {
    FText.replace(static_cast<size_t>(FSelStart), static_cast<size_t>(FSelLength), Text);
    FSelStart += static_cast<int>(Text.size());
    FSelLength = 0;
    GuardedCall([&] { FEdit->TextEdited(FText); });
  }
  // A character the core let through, as the box takes it.
  void Typed(char Key) {
    if (FEdit->ReadOnly()) return;
    if (Key == 8) {
      if (FSelLength == 0 && FSelStart > 0) {
        --FSelStart;
        FSelLength = 1;
      }
      ReplaceSelection("");
    } else if (static_cast<unsigned char>(Key) >= 32) {
      ReplaceSelection(std::string(1, Key));
    }
  }

 private:
  TEdit* FEdit;
  std::string FText;
  int FSelStart = 0, FSelLength = 0;
};

class TTestComboWindow : public TTestWindow<TComboBoxWindow> {
 public:
  TTestComboWindow(TTestWindowSystem& System, TComboBox* Combo)
      : TTestWindow(System, Combo, false), FCombo(Combo), FIndex(Combo->StoredItemIndex()) {}
  std::string Text() const override {
    return FIndex >= 0 && FIndex < FCombo->Items()->Count() ? FCombo->Items()->Get(FIndex) : std::string();
  }
  int ItemIndex() const override { return FIndex; }
  void ItemsChanged() override {
    if (FIndex >= FCombo->Items()->Count()) FIndex = -1;
  }
  void ItemIndexChanged() override { FIndex = FCombo->StoredItemIndex(); }
  void DroppedDownChanged() override {}
  bool DroppedDown() const override { return false; }

 private:
  TComboBox* FCombo;
  int FIndex;
};

class TTestMemoWindow : public TTestWindow<TMemoWindow> {
 public:
  using TTestWindow::TTestWindow;
  void LinesChanged() override {}
  void OptionsChanged() override {}
};

class TTestRichEditWindow : public TTestWindow<TRichEditWindow> {
 public:
  using TTestWindow::TTestWindow;
  void DocumentChanged() override {}
  void OptionsChanged() override {}
};

class TTestStatusBarWindow : public TTestWindow<TStatusBarWindow> {
 public:
  using TTestWindow::TTestWindow;
  void PanelsChanged() override {}
};

// Fixed metrics, no glyphs: pixel tests leave text out.
class TTestFace : public TTextFace {
 public:
  explicit TTestFace(int Height) : FHeight(std::max(1, Height)) {}
  int Ascent() const override { return FHeight * 4 / 5; }
  int Height() const override { return FHeight; }
  int TextWidth(std::string_view Utf8) const override { return static_cast<int>(Utf8.size()) * FHeight / 2; }
  void DrawText(TBitmap&, int, int, const TRect&, uint32_t, std::string_view) const override {}

 private:
  int FHeight;
};

}  // namespace

class TTestFormWindow : public TTestWindow<TFormWindow> {
 public:
  TTestFormWindow(TTestWindowSystem& System, TCustomForm* Form) : TTestWindow(System, Form, true), FForm(Form) {}
  ~TTestFormWindow() override {
    if (FMapped) FSystem.Unmapped(this, true);
  }
  TCustomForm* Form() const { return FForm; }
  bool Mapped() const { return FMapped; }
  TWinControl* FocusControl() const { return FFocusAlive.expired() ? nullptr : FFocus; }
  void SetFocusControl(TWinControl* Control) {
    FFocus = Control;
    FFocusAlive = Control ? Control->WeakRef() : std::weak_ptr<void>();
  }
  bool IsTool() const { return FForm->BorderStyle() == bsToolWindow || FForm->BorderStyle() == bsSizeToolWin; }

  void Show() override {
    if (FForm->WindowState() == wsMaximized) {
      const TRect area = FSystem.WorkArea();
      GuardedCall([&] { FForm->FrameChanged(area.Left, area.Top, area.Width(), area.Height()); });
    }
    NoteInvalid();
    if (!FMapped) {
      FMapped = true;
      FSystem.Mapped(this);
    } else {
      FSystem.Raised(this);
    }
    if (FSystem.Manager().FocusNewWindows || !FSystem.ActiveWindow()) FSystem.ActivateWindow(this);
  }
  void Hide() override {
    FMinimised = false;
    if (!FMapped) return;
    FMapped = false;
    FSystem.Unmapped(this);
  }
  // The manager minimises the window: it leaves the screen, the form stays shown.
  void Minimise() {
    if (!FMapped) return;
    FMapped = false;
    FMinimised = true;
    GuardedCall([&] { FForm->WindowStateChangedBySystem(wsMinimized); });
    FSystem.Unmapped(this);
  }
  void Activate() override {
    if (!FMapped) return;
    FSystem.Raised(this);
    FSystem.ActivateWindow(this);
  }
  bool IsActive() const override { return FSystem.ActiveWindow() == this; }
  void SetFocus() override {
    if (!FMapped) return;
    FSystem.Raised(this);
    TWinControl* active = FForm->ActiveControl();
    FSystem.FocusIn(this, active ? active : FForm);
  }
  bool HasFocus() const override { return IsActive(); }
  void StyleChanged() override {}
  void WindowStateChanged() override {
    if (FMinimised && FForm->WindowState() != wsMinimized) {
      FMinimised = false;
      FMapped = true;
      FSystem.Mapped(this);
    }
    if (FMapped && FForm->WindowState() == wsMaximized) {
      const TRect area = FSystem.WorkArea();
      GuardedCall([&] { FForm->FrameChanged(area.Left, area.Top, area.Width(), area.Height()); });
    }
  }
  void ConstraintsChanged() override {}
  void MenuChanged() override {}
  TRect FrameMargins() const override {
    const TTestWindowSystem::TManager& m = FSystem.Manager();
    TRect r = m.Present && FForm->BorderStyle() != bsNone ? (IsTool() ? m.ToolFrame : m.Frame) : TRect{};
    if (FForm->Menu()) r.Top += m.MenuBarHeight;
    return r;
  }

 private:
  TCustomForm* FForm;
  bool FMapped = false;
  bool FMinimised = false;
  TWinControl* FFocus = nullptr;
  std::weak_ptr<void> FFocusAlive;
};

// ---------------------------------------------------------------- the system

TTestWindowSystem::TTestWindowSystem() = default;

TTestWindowSystem::~TTestWindowSystem() = default;

void TTestWindowSystem::Register(TTestControlWindow* W) { FWindows.push_back(W); }

void TTestWindowSystem::Unregister(TTestControlWindow* W) {
  FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), W), FWindows.end());
  if (FPointerWindow == W->Control()) FPointerWindow = nullptr;
}

TTestControlWindow* TTestWindowSystem::WindowOf(const TControl* Control) const {
  for (TTestControlWindow* w : FWindows)
    if (w->Control() == Control) return w;
  return nullptr;
}

bool TTestWindowSystem::Shown(const TCustomForm* Form) const {
  return std::any_of(FStack.begin(), FStack.end(), [&](const TTestFormWindow* w) { return w->Form() == Form; });
}

std::vector<TCustomForm*> TTestWindowSystem::Stacking() const {
  std::vector<TCustomForm*> forms;
  for (TTestFormWindow* w : FStack) forms.push_back(w->Form());
  return forms;
}

int TTestWindowSystem::Invalidations(const TWinControl* Control) const {
  TTestControlWindow* w = WindowOf(Control);
  return w ? w->Invalidations() : 0;
}

TColor TTestWindowSystem::PixelAt(const TWinControl* Control, int X, int Y) const {
  TTestControlWindow* w = WindowOf(Control);
  if (!w || X < 0 || Y < 0 || X >= w->Picture().Width() || Y >= w->Picture().Height())
    throw std::out_of_range("no painted pixel there");
  const uint32_t p = w->Picture().ScanLine(Y)[X];
  return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

void TTestWindowSystem::Mapped(TTestFormWindow* W) {
  FStack.push_back(W);
  Raised(W);
  // A window that maps under the pointer takes it.
  PointerMoved();
}

void TTestWindowSystem::Raised(TTestFormWindow* W) {
  // Stay-on-top windows above all others, otherwise the newest on top.
  auto it = std::find(FStack.begin(), FStack.end(), W);
  if (it == FStack.end()) return;
  FStack.erase(it);
  const bool onTop = W->Form()->FormStyle() == fsStayOnTop;
  auto at = FStack.end();
  if (!onTop)
    at = std::find_if(FStack.begin(), FStack.end(),
                      [](const TTestFormWindow* w) { return w->Form()->FormStyle() == fsStayOnTop; });
  FStack.insert(at, W);
}

void TTestWindowSystem::Unmapped(TTestFormWindow* W, bool Destroyed) {
  FStack.erase(std::remove(FStack.begin(), FStack.end(), W), FStack.end());
  FFocusOrder.erase(std::remove(FFocusOrder.begin(), FFocusOrder.end(), W), FFocusOrder.end());
  if (FActive == W) {
    FActive = nullptr;
    // A window being destroyed hears nothing more.
    if (!Destroyed) DeliverActivation(W->Form(), false);
    // A manager gives the keyboard to the window that had it before, a
    // moment later; the bare X server leaves it to nobody.
    if (FManager.Present)
      PostCall([this] {
        if (!FActive && !FFocusOrder.empty()) ActivateWindow(FFocusOrder.back());
      });
  }
  if (!Destroyed) PointerMoved();
}

void TTestWindowSystem::ActivateWindow(TTestFormWindow* W) {
  if (!W || !W->Mapped()) return;
  FFocusOrder.erase(std::remove(FFocusOrder.begin(), FFocusOrder.end(), W), FFocusOrder.end());
  FFocusOrder.push_back(W);
  if (FActive == W) return;
  TTestFormWindow* old = FActive;
  FActive = W;
  if (old) DeliverActivation(old->Form(), false);
  if (FActive != W) return;
  DeliverActivation(W->Form(), true);
  if (FActive != W) return;
  TWinControl* focus = W->FocusControl();
  DeliverFocus(focus ? focus : W->Form());
}

void TTestWindowSystem::FocusIn(TTestFormWindow* W, TWinControl* Control) {
  W->SetFocusControl(Control);
  if (FActive != W) {
    ActivateWindow(W);
    return;
  }
  DeliverFocus(Control);
}

TCustomForm* TTestWindowSystem::FocusedForm() const { return FActive ? FActive->Form() : nullptr; }

TWinControl* TTestWindowSystem::FocusedControl() const {
  if (!FActive) return nullptr;
  TWinControl* c = FActive->FocusControl();
  return c ? c : FActive->Form();
}

void TTestWindowSystem::FocusElsewhere() {
  TTestFormWindow* old = FActive;
  FActive = nullptr;
  if (old) DeliverActivation(old->Form(), false);
}

void TTestWindowSystem::Minimise(TCustomForm* Form) {
  if (auto* window = dynamic_cast<TTestFormWindow*>(WindowOf(Form))) window->Minimise();
  Settle();
}

void TTestWindowSystem::CloseBox(TCustomForm* Form) {
  GuardedCall([&] { Form->Close(); });
  Settle();
}

// ---- time

uintptr_t TTestWindowSystem::StartTimer(uint32_t Milliseconds, std::function<void()> Tick) {
  if (FManager.RefuseTimers) return 0;  // for the timer tests
  const uintptr_t id = FNextTimer++;
  FTimers[id] = Timer{std::max<uint32_t>(1, Milliseconds), FNow + std::max<uint32_t>(1, Milliseconds), std::move(Tick)};
  return id;
}

void TTestWindowSystem::StopTimer(uintptr_t Timer) { FTimers.erase(Timer); }

bool TTestWindowSystem::RunPosted() {
  if (FPosted.empty()) return false;
  // What is posted meanwhile runs in the next round.
  std::vector<std::function<void()>> calls;
  calls.swap(FPosted);
  for (auto& call : calls) GuardedCall(call);
  return true;
}

void TTestWindowSystem::PaintDue() {
  const std::vector<TTestControlWindow*> windows = FWindows;  // a paint may make or end windows
  for (TTestControlWindow* w : windows)
    if (std::find(FWindows.begin(), FWindows.end(), w) != FWindows.end()) w->PaintIfDue();
}

void TTestWindowSystem::Settle() {
  // Bounded: a call that posts itself again cannot hold the test.
  for (int round = 0; round < 1000; ++round) {
    bool ran = RunPosted();
    PaintDue();
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it) {
      if (it->second.Due > FNow) continue;
      const uintptr_t id = it->first;
      it->second.Due = FNow + it->second.Period;
      const std::function<void()> tick = it->second.Tick;
      GuardedCall(tick);
      ran = true;
      (void)id;
      break;  // the tick may have changed the timers
    }
    if (!ran && FPosted.empty()) return;
  }
  throw std::runtime_error("the test window system did not settle");
}

void TTestWindowSystem::Advance(uint32_t Ms) {
  const uint64_t end = FNow + Ms;
  Settle();
  while (true) {
    uint64_t next = end;
    for (const auto& [id, timer] : FTimers) next = std::min(next, timer.Due);
    FNow = std::max(FNow, next);
    Settle();
    if (next >= end) break;
  }
  // A tick may advance the clock itself (a message box's own loop): time
  // never runs back to this call's end.
  FNow = std::max(FNow, end);
  Settle();
}

void TTestWindowSystem::RunLoop() {
  FQuit = false;
  Settle();
}

// ---- the pointer

bool TTestWindowSystem::PointerPos(TPoint& P) const {
  if (!FManager.PointerPlaceable) return false;
  P = FPointer;
  return true;
}

TWinControl* TTestWindowSystem::SurfaceAt(const TPoint& P) const {
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
    TCustomForm* form = (*it)->Form();
    if (!form->BoundsRect().Contains(P)) continue;
    TWinControl* at = form;
    if (!Rect(0, 0, form->ClientWidth(), form->ClientHeight()).Contains(form->ScreenToClient(P))) return nullptr;
    // Down through the windowed children, the topmost first.
    for (bool deeper = true; deeper;) {
      deeper = false;
      const TPoint local = at->ScreenToClient(P);
      for (int i = at->ControlCount(); i-- > 0;) {
        auto* child = dynamic_cast<TWinControl*>(at->Controls(i));
        if (!child || !child->Visible() || !child->HandleAllocated() || !child->BoundsRect().Contains(local)) continue;
        at = child;
        deeper = true;
        break;
      }
    }
    return at;
  }
  return nullptr;
}

TWinControl* TTestWindowSystem::WindowAt(const TPoint& Screen) const {
  if (!FManager.PointerPlaceable) return nullptr;
  if (TWinControl* at = SurfaceAt(Screen)) return at;
  // On a frame or a menu bar: the form's window, outside its client area.
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
    if ((*it)->Form()->BoundsRect().Contains(Screen)) return (*it)->Form();
  return nullptr;
}

void TTestWindowSystem::PointerMoved() {
  // While a button is held the pressed window keeps the pointer, as X grabs it.
  TWinControl* pressed = FPressedAlive.expired() ? nullptr : FPressed;
  TWinControl* now = pressed ? pressed : SurfaceAt(FPointer);
  TWinControl* old = FPointerWindowAlive.expired() ? nullptr : FPointerWindow;
  if (now != old) {
    FPointerWindow = now;
    FPointerWindowAlive = now ? now->WeakRef() : std::weak_ptr<void>();
    if (old) DeliverPointerLeave(old);
    if (now) {
      TTestControlWindow* w = WindowOf(now);
      DeliverPointerEnter(now, now->ScreenToClient(FPointer));
      (void)w;
    }
  }
  if (now && FPointerWindow == now) {
    TTestControlWindow* w = WindowOf(now);
    if (w && w->IsSurface()) DeliverPointerMove(now, now->ScreenToClient(FPointer), FButtons);
  }
}

void TTestWindowSystem::JumpPointer(const TPoint& P) {
  FPointer = P;
  PointerMoved();
  Settle();
}

void TTestWindowSystem::MovePointer(const TPoint& P, uint32_t MsPerStep) {
  const TPoint from = FPointer;
  const int steps = std::max(std::abs(P.X - from.X), std::abs(P.Y - from.Y));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    FPointer = {from.X + static_cast<int>(std::lround((P.X - from.X) * t)),
                from.Y + static_cast<int>(std::lround((P.Y - from.Y) * t))};
    PointerMoved();
    Advance(MsPerStep);
  }
  if (steps == 0) JumpPointer(P);
}

TPoint TTestWindowSystem::At(const TControl* Control, int X, int Y) { return Control->ClientToScreen({X, Y}); }

TPoint TTestWindowSystem::Centre(const TControl* Control) {
  const TRect b = Control->BoundsRect();
  const TPoint mid{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  return Control->Parent() ? Control->Parent()->ClientToScreen(mid) : mid;
}

void TTestWindowSystem::Press(TMouseButton Button) {
  TWinControl* at = SurfaceAt(FPointer);
  FButtons |= Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle;
  if (!at) return;
  // A click into a window gives it the keyboard, as managers do.
  if (TCustomForm* form = GetParentForm(at))
    if (auto* window = dynamic_cast<TTestFormWindow*>(WindowOf(form)); window && FActive != window)
      ActivateWindow(window);
  FPressed = at;
  FPressedAlive = at->WeakRef();
  TTestControlWindow* w = WindowOf(at);
  if (w && w->IsSurface()) DeliverButtonDown(at, Button, FButtons, at->ScreenToClient(FPointer), false);
  Settle();
}

void TTestWindowSystem::Release(TMouseButton Button) {
  FButtons &= ~(Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
  TWinControl* pressed = FPressedAlive.expired() ? nullptr : FPressed;
  FPressed = nullptr;
  FPressedAlive.reset();
  if (!pressed) return;
  TTestControlWindow* w = WindowOf(pressed);
  if (w && w->IsSurface()) {
    DeliverButtonUp(pressed, Button, FButtons, pressed->ScreenToClient(FPointer));
  } else if (auto* button = dynamic_cast<TButton*>(pressed);
             button && Button == mbLeft && SurfaceAt(FPointer) == button && button->Enabled()) {
    GuardedCall([&] { button->Click(); });
  }
  PointerMoved();
  Settle();
}

void TTestWindowSystem::Click(TMouseButton Button) {
  Press(Button);
  Release(Button);
}

// ---- the keyboard

void TTestWindowSystem::Key(char Key, TShiftState Shift) {
  TWinControl* target = FocusedControl();
  if (!target) return;
  const TTypedKey typed = DeliverKey(target, Key, Shift);
  if (typed.Fate != TKeyFate::Swallow)
    if (auto* edit = dynamic_cast<TTestEditWindow*>(WindowOf(target))) edit->Typed(typed.Key);
  Settle();
}

void TTestWindowSystem::Type(const std::string& Text) {
  for (char c : Text) Key(c);
}

// ---- the rest of the interface

int TTestWindowSystem::MessageBox(const std::string&, const std::string&, uint32_t) { return IDOK; }

std::shared_ptr<const TTextFace> TTestWindowSystem::TextFace(const TFont& Font) {
  const int height = Font.Height() != 0 ? std::abs(Font.Height()) : std::max(1, Font.Size() * 96 / 72);
  return std::make_shared<TTestFace>(height);
}

std::unique_ptr<TControlWindow> TTestWindowSystem::CreateSurface(TWinControl* Control) {
  return std::make_unique<TTestWindow<TControlWindow>>(*this, Control, true);
}
std::unique_ptr<TFormWindow> TTestWindowSystem::CreateFormWindow(TCustomForm* Form) {
  return std::make_unique<TTestFormWindow>(*this, Form);
}
std::unique_ptr<TControlWindow> TTestWindowSystem::CreateButton(TButton* Button) {
  return std::make_unique<TTestWindow<TControlWindow>>(*this, Button, false);
}
std::unique_ptr<TEditWindow> TTestWindowSystem::CreateEdit(TEdit* Edit) {
  return std::make_unique<TTestEditWindow>(*this, Edit);
}
std::unique_ptr<TComboBoxWindow> TTestWindowSystem::CreateComboBox(TComboBox* ComboBox) {
  return std::make_unique<TTestComboWindow>(*this, ComboBox);
}
std::unique_ptr<TMemoWindow> TTestWindowSystem::CreateMemo(TMemo* Memo) {
  return std::make_unique<TTestMemoWindow>(*this, Memo, false);
}
std::unique_ptr<TStatusBarWindow> TTestWindowSystem::CreateStatusBar(TStatusBar* StatusBar) {
  return std::make_unique<TTestStatusBarWindow>(*this, StatusBar, false);
}
std::unique_ptr<TRichEditWindow> TTestWindowSystem::CreateRichEdit(TRichEdit* RichEdit) {
  return std::make_unique<TTestRichEditWindow>(*this, RichEdit, false);
}
