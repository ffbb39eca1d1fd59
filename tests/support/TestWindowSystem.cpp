#include "TestWindowSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ComCtrls.h"
#include "FloatingPanel.h"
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

// A form's top-level window as a toolkit over a window manager shows it:
// the window's own geometry on the screen, the frame the manager puts around
// it when it gets round to it, and the placement rules of the core deciding
// what to ask for, told what the window shows as the real side tells them.
//
// A panel's window (Host set) lies inside its host's client area, where its
// form's bounds in the host put it, with the frame the layer draws; no
// manager has a say.
class TTestFormWindow : public TTestWindow<TFormWindow> {
 public:
  TTestFormWindow(TTestWindowSystem& System, TCustomForm* Form, TCustomForm* Host = nullptr)
      : TTestWindow(System, Form, true), FForm(Form), FHost(Host), FPlacement(System.PlacementMemory()) {
    FClient = Form->BoundsRect();
  }
  bool IsPanel() const { return FHost != nullptr; }
  ~TTestFormWindow() override {
    if (FLook) FSystem.StopTimer(FLook);
    if (FNotice) FSystem.StopTimer(FNotice);
    if (FMapped) FSystem.Unmapped(this, true);
    FSystem.Forget(this);
  }
  TCustomForm* Form() const { return FForm; }
  bool Mapped() const { return FMapped; }
  TWinControl* FocusControl() const { return FFocusAlive.expired() ? nullptr : FFocus; }
  void SetFocusControl(TWinControl* Control) {
    FFocus = Control;
    FFocusAlive = Control ? Control->WeakRef() : std::weak_ptr<void>();
  }
  bool IsTool() const { return FForm->BorderStyle() == bsToolWindow || FForm->BorderStyle() == bsSizeToolWin; }
  // The window inside the frame, and the frame around it, on the screen.
  TRect Client() const {
    if (!IsPanel()) return FClient;
    const TRect o = Outer(), m = panel::Margins();
    return Rect(o.Left + m.Left, o.Top + m.Top, o.Right - m.Right, o.Bottom - m.Bottom);
  }
  TRect Outer() const {
    if (IsPanel()) {
      // Where the host's client area lies on the screen, as the system has it.
      const TRect host = FSystem.WindowClient(FHost);
      const int menu = FHost->Menu() ? FSystem.Manager().MenuBarHeight : 0;
      const TRect b = FForm->BoundsInHost();
      return Bounds(host.Left + b.Left, host.Top + menu + b.Top, b.Width(), b.Height());
    }
    return Rect(FClient.Left - FFrame.Left, FClient.Top - FFrame.Top, FClient.Right + FFrame.Right,
                FClient.Bottom + FFrame.Bottom);
  }
  TWindowPlacement::TState PlacementState() const { return FPlacement.State(); }

  void BoundsChanged() override {
    NoteInvalid();
    if (IsPanel()) {
      // Moved or resized under the pointer, the panel may take it or give it up.
      if (FMapped)
        FSystem.PostCall([this, alive = FForm->WeakRef()] {
          if (!alive.expired()) FSystem.PointerMovedNow();
        });
      return;
    }
    if (!FSyncing) ApplyBounds(TPlacementEvent::TWhy::Changed);
  }
  void Show() override {
    // A panel is drawn inside its host: nothing to place, frame or maximise.
    const bool panel = IsPanel();
    const bool maximised = !panel && FForm->WindowState() == wsMaximized;
    if (!panel) {
      TPlacementEvent e = Event(TPlacementEvent::TKind::Show);
      e.Form = FForm->BoundsRect();
      e.Maximised = maximised;
      Tell(e);
      if (!maximised) ApplyBounds(TPlacementEvent::TWhy::Showing);
    }
    NoteInvalid();
    FCreated = true;
    // The control the form will activate holds the window's focus from the mapping on.
    if (TWinControl* active = FForm->ActiveControl()) SetFocusControl(active);
    if (FMapped) {
      FSystem.Raised(this);
    } else {
      FMapped = true;
      if (!panel) {
        FMaximised = maximised;
        FMinimised = false;
      }
      FSystem.Mapped(this);
      if (!panel) FrameLater();
    }
    if (FSystem.Manager().FocusNewWindows || !FSystem.ActiveWindow()) FSystem.AskActivate(this);
  }
  void Hide() override {
    FMinimised = false;
    if (!FMapped) return;
    if (IsPanel()) {
      FMapped = false;
      FSystem.Unmapped(this);
      return;
    }
    Unmap();
    Tell(Event(TPlacementEvent::TKind::Hide));
    FSystem.Unmapped(this);
  }
  // The manager minimises the window: it leaves the screen, the form stays shown.
  void Minimise() {
    if (!FMapped || IsPanel()) return;
    Unmap();
    FMinimised = true;
    StateChangedBySystem(false);
    FSystem.Unmapped(this);
  }
  // The user maximises or restores the window through the manager.
  void Maximise() {
    if (!FMapped || FMaximised || IsPanel()) return;
    FBeforeMaximise = FClient;
    FMaximised = true;
    const TRect area = FSystem.WorkArea();
    FClient =
        Rect(area.Left + FFrame.Left, area.Top + FFrame.Top, area.Right - FFrame.Right, area.Bottom - FFrame.Bottom);
    StateChangedBySystem(false);
    Configured();
  }
  void Restore() {
    if (!FMapped || !FMaximised || IsPanel()) return;
    FMaximised = false;
    FRestoredAt = FSystem.Now();
    StateChangedBySystem(true);
    // A manager gives back the geometry the window had before it was
    // maximised, a moment later (or the maximised one, for a window that
    // opened maximised).
    const TRect back =
        FBeforeMaximise.IsEmpty() || FSystem.Manager().RestoreKeepsMaximisedSize ? FClient : FBeforeMaximise;
    FSystem.PostCall([this, back, alive = FForm->WeakRef()] {
      if (alive.expired() || !FMapped || FMaximised) return;
      FClient = back;
      Configured();
    });
  }
  // The user drags the window's edge or its title bar.
  void UserResize(int ClientWidth, int ClientHeight) {
    if (IsPanel()) return;
    const TRect size = Bounds(FClient.Left, FClient.Top, ClientWidth, ClientHeight);
    const uint32_t delay = FSystem.Manager().NoticeDelayMs;
    if (delay == 0) {
      FClient = size;
      Configured();
      return;
    }
    if (FUnheard.empty())
      FNotice = FSystem.StartTimer(delay, [this] {
        FSystem.StopTimer(FNotice);
        FNotice = 0;
        Hear();
      });
    FUnheard.push_back(size);
  }
  void UserMove(const TPoint& OuterTopLeft) {
    if (IsPanel()) return;
    FClient = Bounds(OuterTopLeft.X + FFrame.Left, OuterTopLeft.Y + FFrame.Top, FClient.Width(), FClient.Height());
    Configured();
  }

  void Activate() override {
    if (!FMapped) return;
    FSystem.Raised(this);
    FSystem.AskActivate(this);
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
    if (IsPanel()) return;
    if (FMinimised && FForm->WindowState() != wsMinimized) {
      FMinimised = false;
      FMapped = true;
      FSystem.Mapped(this);
      StateChangedBySystem(true);
      Configured();
      return;
    }
    if (!FMapped) return;
    if (FForm->WindowState() == wsMaximized)
      Maximise();
    else if (FForm->WindowState() == wsNormal)
      Restore();
  }
  void ConstraintsChanged() override {}
  void MenuChanged() override {}
  TRect FrameMargins() const override {
    if (IsPanel()) return panel::Margins();
    TRect r = FPlacement.FrameFrom(Report());
    if (FForm->Menu()) r.Top += FSystem.Manager().MenuBarHeight;
    return r;
  }

 private:
  TPlacementEvent Event(TPlacementEvent::TKind Kind) const {
    TPlacementEvent e;
    e.Kind = Kind;
    return e;
  }
  TFrameReport Report() const {
    TFrameReport r;
    r.Created = FCreated;
    r.Visible = FMapped;
    r.Exposed = FMapped && FFramed;
    r.Normal = !FMaximised && !FMinimised;
    r.PlacedBySystem = FForm->Position() == poDefault || FForm->Position() == poDefaultPosOnly;
    r.Tool = IsTool();
    r.Margins = FReported;
    r.Client = FClient;
    if (!FUnheard.empty() && FUnheard.back() != FClient) {
      r.ServerAgrees = false;
      r.Server = FUnheard.back();
    }
    return r;
  }
  void Tell(TPlacementEvent E) {
    E.Now = static_cast<long long>(FSystem.Now());
    E.Report = Report();
    if (E.Kind == TPlacementEvent::TKind::Show) {
      E.Area = FSystem.WorkArea();
      E.Manager = FSystem.Manager().CompositorPlaces;
      TCustomForm* main = Application ? Application->MainForm() : nullptr;
      if (main && main != FForm && main->Visible()) {
        E.MainBounds = main->BoundsRect();
        if (main->Menu()) {
          const TPoint origin = main->ClientOrigin();
          E.MainMenu = Bounds(origin.X, origin.Y - FSystem.Manager().MenuBarHeight, main->ClientWidth(),
                              FSystem.Manager().MenuBarHeight);
        }
      }
    }
    Carry(FPlacement.Handle(E));
  }
  void ApplyBounds(TPlacementEvent::TWhy Why) {
    TPlacementEvent e = Event(TPlacementEvent::TKind::Bounds);
    e.Why = Why;
    e.Form = FForm->BoundsRect();
    Tell(e);
  }
  void Carry(const TPlacementAnswer& A) {
    using TUpdate = TPlacementAnswer::TFormUpdate;
    if (A.Form == TUpdate::Program) GuardedCall([&] { FForm->SetBoundsRect(A.Bounds); });
    FSyncing = true;
    bool asked = false;
    const bool busy = FRestoredAt && FSystem.Now() - *FRestoredAt < FSystem.Manager().BusyAfterRestoreMs;
    if (A.Move && !busy) {
      // The outer frame's top-left, as the manager frames the window now;
      // a manager may put it elsewhere.
      TPoint at = A.At;
      if (FSystem.Manager().Place) at = FSystem.Manager().Place(FForm, at);
      // Not framed yet, the frame goes there when the manager makes it.
      const TRect frame = FFramed ? FFrame : TRect{};
      if (!FFramed) FFrameAt = at;
      FClient = Bounds(at.X + frame.Left, at.Y + frame.Top, FClient.Width(), FClient.Height());
      asked = true;
    }
    if (A.Resize && !busy) {
      FClient = Bounds(FClient.Left, FClient.Top, A.Width, A.Height);
      asked = true;
    }
    if (A.Form == TUpdate::System) {
      const TRect b = A.Bounds;
      GuardedCall([&] { FForm->FrameChanged(b.Left, b.Top, b.Width(), b.Height()); });
    }
    FSyncing = false;
    if (A.Regrow) {
      GuardedCall([&] { FForm->FrameMarginsChanged(); });
      ApplyBounds(TPlacementEvent::TWhy::Changed);
    }
    if (A.LookAgain >= 0) {
      if (FLook) FSystem.StopTimer(FLook);
      FLook = FSystem.StartTimer(static_cast<uint32_t>(std::max(1, A.LookAgain)), [this] {
        FSystem.StopTimer(FLook);
        FLook = 0;
        Tell(Event(TPlacementEvent::TKind::Tick));
      });
    }
    // The window system answers what it was asked in the next turn of the
    // loop; behind geometries the toolkit has not heard of, after them.
    if (asked && !FUnheard.empty())
      FUnheard.push_back(FClient);
    else if (asked && FMapped)
      FSystem.PostCall([this, alive = FForm->WeakRef()] {
        if (!alive.expired() && FMapped) Configured();
      });
  }
  // The frame the manager puts around this window; none without a manager.
  TRect ManagerFrame() const {
    const TTestWindowSystem::TManager& m = FSystem.Manager();
    if (!m.Present || FForm->BorderStyle() == bsNone) return {};
    return IsTool() ? m.ToolFrame : m.Frame;
  }
  void Unmap() {
    FMapped = false;
    FFramed = false;
    // An unmapped window has no frame the toolkit knows.
    FFrame = {};
    FReported = {};
  }
  // The manager frames a window that mapped: at once or after a while, with
  // a 1 x 1 frame first if it makes one so.
  void FrameLater() {
    const uint32_t delay = FSystem.Manager().FrameDelayMs;
    auto frame = [this, alive = FForm->WeakRef()] {
      if (alive.expired() || !FMapped || FFramed) return;
      if (FSystem.Manager().TinyFirstFrame && !FTinySeen) {
        FTinySeen = true;
        // Measured against the 1 x 1 frame, the window inside is larger than its frame.
        FReported = Rect(0, 0, -(FClient.Width() - 1), -(FClient.Height() - 1));
        Tell(Event(TPlacementEvent::TKind::Frame));
      }
      FFrame = ManagerFrame();
      FFramed = true;
      if (FMaximised) {
        const TRect area = FSystem.WorkArea();
        FClient = Rect(area.Left + FFrame.Left, area.Top + FFrame.Top, area.Right - FFrame.Right,
                       area.Bottom - FFrame.Bottom);
      } else if (FFrameAt) {
        // The frame goes where the window was asked to be, and the window
        // inside it moves by the frame.
        FClient = Bounds(FFrameAt->X + FFrame.Left, FFrameAt->Y + FFrame.Top, FClient.Width(), FClient.Height());
      }
      FFrameAt.reset();
      Configured();
    };
    if (delay == 0)
      FSystem.PostCall(frame);
    else
      FLate = FSystem.StartTimer(delay, [this, frame] {
        FSystem.StopTimer(FLate);
        FLate = 0;
        frame();
      });
  }
  // The toolkit hears where the window is and what frames it.
  void Configured() {
    FReported = FFrame;
    Tell(Event(TPlacementEvent::TKind::Frame));
    FSystem.PointerMovedNow();
  }
  // The toolkit hears of the geometries the server went through, in order.
  void Hear() {
    const std::vector<TRect> heard = std::exchange(FUnheard, {});
    for (const TRect& r : heard) {
      if (!FMapped) return;
      FClient = r;
      Configured();
    }
  }
  void StateChangedBySystem(bool Restored) {
    const TWindowState state = FMinimised ? wsMinimized : FMaximised ? wsMaximized : wsNormal;
    GuardedCall([&] { FForm->WindowStateChangedBySystem(state); });
    TPlacementEvent e = Event(TPlacementEvent::TKind::State);
    e.Restored = Restored;
    Tell(e);
  }

  TCustomForm* FForm;
  TCustomForm* FHost;
  TWindowPlacement FPlacement;
  TRect FClient;
  TRect FFrame;     // the manager's frame around the window now
  TRect FReported;  // the frame as the toolkit last measured it
  TRect FBeforeMaximise;
  bool FCreated = false;
  bool FMapped = false;
  bool FFramed = false;
  std::optional<TPoint> FFrameAt;  // asked for before the manager framed the window
  bool FTinySeen = false;
  bool FMaximised = false;
  bool FMinimised = false;
  std::optional<uint64_t> FRestoredAt;
  bool FSyncing = false;
  uintptr_t FLook = 0, FLate = 0, FNotice = 0;
  // Geometries the X server gave the window that the toolkit has not heard of yet.
  std::vector<TRect> FUnheard;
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
  // A window that maps under the pointer takes it: the crossing comes as an
  // event, after what the program asks along with the mapping.
  PostCall([this] { PointerMoved(); });
}

void TTestWindowSystem::Raised(TTestFormWindow* W) {
  // Stay-on-top windows above all others, otherwise the newest on top.
  auto it = std::find(FStack.begin(), FStack.end(), W);
  if (it == FStack.end()) return;
  FStack.erase(it);
  // A panel is always above the window that holds it.
  const bool onTop = W->Form()->FormStyle() == fsStayOnTop || W->IsPanel();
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
    // moment later; the bare X server leaves it to nobody. A manager that
    // grants late decides on the unmapping, before what the program asks after it.
    if (FManager.Present && FManager.ActivationDelayMs > 0 && !FFocusOrder.empty() && !Destroyed)
      AskActivate(FFocusOrder.back());
    else if (FManager.Present)
      PostCall([this] {
        if (!FActive && !FFocusOrder.empty()) ActivateWindow(FFocusOrder.back());
      });
  }
  if (!Destroyed) PostCall([this] { PointerMoved(); });
}

void TTestWindowSystem::AskActivate(TTestFormWindow* W) {
  const uint32_t delay = FManager.ActivationDelayMs;
  if (delay == 0) {
    ActivateWindow(W);
    return;
  }
  // Granted a while later, in the order asked, as a real server and manager do.
  auto granted = std::make_shared<uintptr_t>(0);
  *granted = StartTimer(delay, [this, W, granted] {
    StopTimer(*granted);
    if (std::find(FWindows.begin(), FWindows.end(), W) != FWindows.end()) ActivateWindow(W);
  });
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
    AskActivate(W);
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
  if (TTestFormWindow* window = FormWindowOf(Form)) window->Minimise();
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
      it->second.Due = FNow + it->second.Period;
      const std::function<void()> tick = it->second.Tick;
      GuardedCall(tick);
      ran = true;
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

TTestFormWindow* TTestWindowSystem::FormWindowOf(const TCustomForm* Form) const {
  return dynamic_cast<TTestFormWindow*>(WindowOf(Form));
}

TTestFormWindow* TTestWindowSystem::PanelFrameAt(const TPoint& P) const {
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
    if (!(*it)->Outer().Contains(P)) continue;
    return (*it)->IsPanel() && !(*it)->Client().Contains(P) ? *it : nullptr;
  }
  return nullptr;
}

TPoint TTestWindowSystem::InHost(const TCustomForm* Panel, const TPoint& P) const {
  const TCustomForm* host = Panel->Host();
  const TPoint o = host ? ScreenOrigin(host) : TPoint{};
  return {P.X - o.X, P.Y - o.Y};
}

TPoint TTestWindowSystem::ScreenOrigin(const TWinControl* Control) const {
  TPoint p{0, 0};
  const TWinControl* c = Control;
  for (; c && c->Parent(); c = c->Parent()) p = {p.X + c->Left(), p.Y + c->Top()};
  auto* form = dynamic_cast<const TCustomForm*>(c);
  TTestFormWindow* w = form ? FormWindowOf(form) : nullptr;
  if (!w) return Control->ClientOrigin();
  const int menu = form->Menu() ? FManager.MenuBarHeight : 0;
  return {p.X + w->Client().Left, p.Y + w->Client().Top + menu};
}

TRect TTestWindowSystem::WindowClient(const TCustomForm* Form) const {
  TTestFormWindow* w = FormWindowOf(Form);
  return w ? w->Client() : TRect{};
}

TRect TTestWindowSystem::WindowOuter(const TCustomForm* Form) const {
  TTestFormWindow* w = FormWindowOf(Form);
  return w ? w->Outer() : TRect{};
}

void TTestWindowSystem::Maximise(TCustomForm* Form) {
  if (TTestFormWindow* w = FormWindowOf(Form)) w->Maximise();
  Settle();
}

void TTestWindowSystem::Restore(TCustomForm* Form) {
  if (TTestFormWindow* w = FormWindowOf(Form)) w->Restore();
  Settle();
}

void TTestWindowSystem::UserResize(TCustomForm* Form, int ClientWidth, int ClientHeight) {
  if (TTestFormWindow* w = FormWindowOf(Form)) w->UserResize(ClientWidth, ClientHeight);
  Settle();
}

void TTestWindowSystem::UserMove(TCustomForm* Form, const TPoint& OuterTopLeft) {
  if (TTestFormWindow* w = FormWindowOf(Form)) w->UserMove(OuterTopLeft);
  Settle();
}

void TTestWindowSystem::Forget(TTestFormWindow* W) {
  FFocusOrder.erase(std::remove(FFocusOrder.begin(), FFocusOrder.end(), W), FFocusOrder.end());
  FStack.erase(std::remove(FStack.begin(), FStack.end(), W), FStack.end());
  if (FActive == W) FActive = nullptr;
}

TWinControl* TTestWindowSystem::SurfaceAt(const TPoint& P, TPoint* Local) const {
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
    TCustomForm* form = (*it)->Form();
    if (!(*it)->Outer().Contains(P)) continue;
    // The client area lies below the menu bar in the window inside the frame.
    const int menu = form->Menu() ? FManager.MenuBarHeight : 0;
    const TRect client = (*it)->Client();
    TPoint local{P.X - client.Left, P.Y - client.Top - menu};
    if (!Rect(0, 0, form->ClientWidth(), form->ClientHeight()).Contains(local)) return nullptr;
    TWinControl* at = form;
    // Down through the windowed children, the topmost first.
    for (bool deeper = true; deeper;) {
      deeper = false;
      for (int i = at->ControlCount(); i-- > 0;) {
        auto* child = dynamic_cast<TWinControl*>(at->Controls(i));
        if (!child || !child->Visible() || !child->HandleAllocated() || !child->BoundsRect().Contains(local)) continue;
        at = child;
        local = {local.X - child->Left(), local.Y - child->Top()};
        deeper = true;
        break;
      }
    }
    if (Local) *Local = local;
    return at;
  }
  return nullptr;
}

TWinControl* TTestWindowSystem::WindowAt(const TPoint& Screen) const {
  if (!FManager.PointerPlaceable) return nullptr;
  if (TWinControl* at = SurfaceAt(Screen)) return at;
  // On a frame or a menu bar: the form's window, outside its client area.
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
    if ((*it)->Outer().Contains(Screen)) return (*it)->Form();
  return nullptr;
}

void TTestWindowSystem::PointerMoved() {
  // While a button is held the pressed window keeps the pointer, as X grabs it.
  TWinControl* pressed = FPressedAlive.expired() ? nullptr : FPressed;
  // On a panel's frame, or dragging it: the panel has the pointer.
  TCustomForm* frame = FFramePressedAlive.expired() ? nullptr : FFramePressed;
  if (!pressed && !frame)
    if (TTestFormWindow* w = PanelFrameAt(FPointer)) frame = w->Form();
  TPoint local{};
  TWinControl* now = pressed ? pressed : frame ? frame : SurfaceAt(FPointer, &local);
  if (pressed) {
    const TPoint o = ScreenOrigin(pressed);
    local = {FPointer.X - o.X, FPointer.Y - o.Y};
  }
  TWinControl* old = FPointerWindowAlive.expired() ? nullptr : FPointerWindow;
  if (now != old) {
    FPointerWindow = now;
    FPointerWindowAlive = now ? now->WeakRef() : std::weak_ptr<void>();
    if (old) DeliverPointerLeave(old);
    if (now && !frame) DeliverPointerEnter(now, local);
  }
  if (frame) {
    if (FPointerWindow == frame) DeliverPanelFrameMove(frame, InHost(frame, FPointer));
    return;
  }
  if (now && FPointerWindow == now) {
    TTestControlWindow* w = WindowOf(now);
    if (w && w->IsSurface()) DeliverPointerMove(now, local, FButtons);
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
  TPoint local{};
  TWinControl* at = SurfaceAt(FPointer, &local);
  FButtons |= Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle;
  if (TTestFormWindow* frame = PanelFrameAt(FPointer)) {
    FFramePressed = frame->Form();
    FFramePressedAlive = FFramePressed->WeakRef();
    DeliverPanelFrameDown(FFramePressed, Button, InHost(FFramePressed, FPointer));
    Settle();
    return;
  }
  if (!at) return;
  // A click into a window gives it the keyboard, as managers do.
  if (TCustomForm* form = GetParentForm(at))
    if (TTestFormWindow* window = FormWindowOf(form); window && FActive != window) ActivateWindow(window);
  FPressed = at;
  FPressedAlive = at->WeakRef();
  TTestControlWindow* w = WindowOf(at);
  if (w && w->IsSurface()) DeliverButtonDown(at, Button, FButtons, local, false);
  Settle();
}

void TTestWindowSystem::Release(TMouseButton Button) {
  FButtons &= ~(Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
  if (TCustomForm* frame = FFramePressedAlive.expired() ? nullptr : FFramePressed) {
    FFramePressed = nullptr;
    FFramePressedAlive.reset();
    DeliverPanelFrameUp(frame, Button, InHost(frame, FPointer));
    PointerMoved();
    Settle();
    return;
  }
  FFramePressed = nullptr;
  FFramePressedAlive.reset();
  TWinControl* pressed = FPressedAlive.expired() ? nullptr : FPressed;
  FPressed = nullptr;
  FPressedAlive.reset();
  if (!pressed) return;
  TTestControlWindow* w = WindowOf(pressed);
  if (w && w->IsSurface()) {
    const TPoint o = ScreenOrigin(pressed);
    DeliverButtonUp(pressed, Button, FButtons, {FPointer.X - o.X, FPointer.Y - o.Y});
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
std::unique_ptr<TFormWindow> TTestWindowSystem::CreatePanelWindow(TCustomForm* Panel, TCustomForm* Host) {
  return std::make_unique<TTestFormWindow>(*this, Panel, Host);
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
