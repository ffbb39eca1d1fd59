// A window system for tests, without Qt or a display: windows are records
// of what the core told them, time passes only when a test advances the
// clock, and the pointer, the keyboard and the window manager do what the
// test says, step by step. Input reaches the core through the same entries
// as from a real system (vcl/Input.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Graphics.h"
#include "WindowPlacement.h"
#include "WindowSystem.h"

class TTestFormWindow;
class TTestControlWindow;

class TTestWindowSystem : public TWindowSystem {
 public:
  // What the window manager (or compositor) does; a test may change it at any time.
  struct TManager {
    // A manager runs: it frames windows and, when the focused window goes,
    // gives the keyboard to the window focused before it. Without one the
    // keyboard goes to nobody (the root window).
    bool Present = true;
    TRect Frame{1, 20, 1, 1};      // around a plain window: left, top (title bar), right, bottom
    TRect ToolFrame{1, 16, 1, 1};  // around a tool window
    int MenuBarHeight = 20;
    // Whether the system can say where the pointer is (not on Wayland).
    bool PointerPlaceable = true;
    // A new window gets the keyboard when it shows (some managers keep it
    // where it was, as when the pointer rests on another window).
    bool FocusNewWindows = true;
    // A window that maps is framed after this many ms (0: in the next turn
    // of the loop), with a 1 x 1 frame reported first where TinyFirstFrame
    // (openbox makes its frames so).
    uint32_t FrameDelayMs = 0;
    bool TinyFirstFrame = false;
    // The program's asks for a window's activation are granted this many ms
    // later (0: at once), as over a real server and manager.
    uint32_t ActivationDelayMs = 0;
    // The toolkit hears of the user's resizes this many ms after the X
    // server has them (0: at once); a size the program asks for meanwhile
    // reaches the server after them, and is heard after them.
    uint32_t NoticeDelayMs = 0;
    // A restore gives the window its maximised size back, not the one it had
    // before; and for BusyAfterRestoreMs after it the manager, busy with the
    // restore, drops the program's asks for a size without a word.
    bool RestoreKeepsMaximisedSize = false;
    uint32_t BusyAfterRestoreMs = 0;
    // The compositor places the windows left to the system itself (Wayland).
    bool CompositorPlaces = false;
    // The program may place its top-level windows; where it may not (a
    // compositor that places every window, as on Wayland) the layer shows
    // its stay-on-top and tool forms as panels inside the main window.
    bool PlacesWindows = true;
    // Where the manager puts a window asked to go to Asked (outer top-left);
    // unset, it goes where it is asked.
    std::function<TPoint(const TCustomForm*, const TPoint& Asked)> Place;

    // ---- for the timer tests
    // The system refuses every new timer (StartTimer answers 0), as one out
    // of timers does; timers already running go on.
    bool RefuseTimers = false;
  };

  TTestWindowSystem();
  ~TTestWindowSystem() override;

  TManager& Manager() { return FManager; }
  // Before each test: the default manager, and nothing learned from the
  // windows of the test before (their frames, the cascade's step).
  void Reset() {
    FManager = {};
    FPlacementMemory = {};
  }

  // ---- the clock: timers fire and posted calls run only here
  uint64_t Now() const { return FNow; }
  // Runs what is due now: posted calls, paints, timers whose time has come.
  void Settle();
  // Lets Ms milliseconds pass, firing each timer at its time, in order.
  void Advance(uint32_t Ms);

  // ---- the pointer, in screen coordinates
  TPoint Pointer() const { return FPointer; }
  // One jump to P, as a pointer that skips the way between.
  void JumpPointer(const TPoint& P);
  // Every pixel of a straight line from the pointer to P, one event each,
  // with Settle and MsPerStep of time between them.
  void MovePointer(const TPoint& P, uint32_t MsPerStep = 1);
  void Press(TMouseButton Button = mbLeft);
  void Release(TMouseButton Button = mbLeft);
  void Click(TMouseButton Button = mbLeft);
  // The screen point of a client point of a control.
  static TPoint At(const TControl* Control, int X, int Y);
  static TPoint Centre(const TControl* Control);

  // ---- the keyboard
  // A character typed into the focused control (8, 13, 27 or one byte).
  void Key(char Key, TShiftState Shift = 0);
  void Type(const std::string& Text);
  // The form whose window holds the keyboard, and the control in it.
  TCustomForm* FocusedForm() const;
  TWinControl* FocusedControl() const;
  // Another program's window takes the keyboard.
  void FocusElsewhere();
  // The manager minimises a form's window (from its title bar or a key of its own).
  void Minimise(TCustomForm* Form);
  // The close box of a form's window.
  void CloseBox(TCustomForm* Form);

  // ---- the window manager, as the user works it
  void Maximise(TCustomForm* Form);
  void Restore(TCustomForm* Form);
  // The user drags a window's edge (the client size) or its title bar.
  void UserResize(TCustomForm* Form, int ClientWidth, int ClientHeight);
  void UserMove(TCustomForm* Form, const TPoint& OuterTopLeft);

  // ---- what the screen shows
  // A form's window inside its frame, and with its frame, on the screen (for
  // a panel: its client area and its outer edge where the host shows them).
  TRect WindowClient(const TCustomForm* Form) const;
  TRect WindowOuter(const TCustomForm* Form) const;
  // The forms shown, bottom first.
  std::vector<TCustomForm*> Stacking() const;
  bool Shown(const TCustomForm* Form) const;
  // Times a windowed control's window was asked to repaint.
  int Invalidations(const TWinControl* Control) const;
  // The colour a windowed control's window shows at a client point, as last painted.
  TColor PixelAt(const TWinControl* Control, int X, int Y) const;

  // ---- the window-system interface
  void Start() override { FStarted = true; }
  bool Started() const override { return FStarted; }
  void Stop() override { FStarted = false; }
  void RunLoop() override;
  void QuitLoop() override { FQuit = true; }
  void ProcessPending() override { Settle(); }
  void PostCall(std::function<void()> Call) override { FPosted.push_back(std::move(Call)); }
  uintptr_t StartTimer(uint32_t Milliseconds, std::function<void()> Tick) override;
  void StopTimer(uintptr_t Timer) override;
  TRect ScreenRect() const override { return FScreen; }
  TRect WorkArea() const override { return FScreen; }
  bool PointerPos(TPoint& P) const override;
  bool PointerPlaceable() const override { return FManager.PointerPlaceable; }
  TWinControl* WindowAt(const TPoint& Screen) const override;
  int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) override;
  std::shared_ptr<const TTextFace> TextFace(const TFont& Font) override;
  std::unique_ptr<TControlWindow> CreateSurface(TWinControl* Control) override;
  std::unique_ptr<TFormWindow> CreateFormWindow(TCustomForm* Form) override;
  bool PlacesWindows() const override { return FManager.PlacesWindows; }
  std::unique_ptr<TFormWindow> CreatePanelWindow(TCustomForm* Panel, TCustomForm* Host) override;
  std::unique_ptr<TControlWindow> CreateButton(TButton* Button) override;
  std::unique_ptr<TEditWindow> CreateEdit(TEdit* Edit) override;
  std::unique_ptr<TComboBoxWindow> CreateComboBox(TComboBox* ComboBox) override;
  std::unique_ptr<TMemoWindow> CreateMemo(TMemo* Memo) override;
  std::unique_ptr<TStatusBarWindow> CreateStatusBar(TStatusBar* StatusBar) override;
  std::unique_ptr<TRichEditWindow> CreateRichEdit(TRichEdit* RichEdit) override;

  // ---- for the windows
  void Register(TTestControlWindow* W);
  void Unregister(TTestControlWindow* W);
  TTestControlWindow* WindowOf(const TControl* Control) const;
  void Mapped(TTestFormWindow* W);
  void Unmapped(TTestFormWindow* W, bool Destroyed = false);
  void Raised(TTestFormWindow* W);
  void ActivateWindow(TTestFormWindow* W);
  // The program asks for a window's activation; the manager grants it.
  void AskActivate(TTestFormWindow* W);
  void FocusIn(TTestFormWindow* W, TWinControl* Control);
  TTestFormWindow* ActiveWindow() const { return FActive; }
  TPlacementMemory& PlacementMemory() { return FPlacementMemory; }
  // A window went away or moved: the pointer may be over another one now.
  void PointerMovedNow() { PointerMoved(); }
  void Forget(TTestFormWindow* W);

 private:
  // The deepest shown windowed control whose client area holds P, or null
  // (off every window, or on a frame or menu bar).
  TWinControl* SurfaceAt(const TPoint& P, TPoint* Local = nullptr) const;
  // Where a windowed control's client area lies on the screen, as the
  // window system has its windows (not as the core believes them).
  TPoint ScreenOrigin(const TWinControl* Control) const;
  TTestFormWindow* FormWindowOf(const TCustomForm* Form) const;
  // The topmost panel whose frame (caption or edges) the screen shows at P.
  TTestFormWindow* PanelFrameAt(const TPoint& P) const;
  // P as a point of a panel's host's client area.
  TPoint InHost(const TCustomForm* Panel, const TPoint& P) const;
  void PointerMoved();
  void PaintDue();
  bool RunPosted();

  TManager FManager;
  TRect FScreen = Rect(0, 0, 1280, 1024);
  bool FStarted = false;
  bool FQuit = false;
  uint64_t FNow = 0;
  struct Timer {
    uint32_t Period;
    uint64_t Due;
    std::function<void()> Tick;
  };
  std::map<uintptr_t, Timer> FTimers;
  uintptr_t FNextTimer = 1;
  std::vector<std::function<void()>> FPosted;
  std::vector<TTestControlWindow*> FWindows;
  std::vector<TTestFormWindow*> FStack;       // shown, bottom first
  std::vector<TTestFormWindow*> FFocusOrder;  // shown, most recently focused last
  TTestFormWindow* FActive = nullptr;
  TPoint FPointer{-1, -1};
  TWinControl* FPointerWindow = nullptr;
  std::weak_ptr<void> FPointerWindowAlive;
  TShiftState FButtons = 0;
  TWinControl* FPressed = nullptr;  // the window a press went to; it has the pointer until the release
  std::weak_ptr<void> FPressedAlive;
  TCustomForm* FFramePressed = nullptr;  // the panel whose frame a press went to, likewise
  std::weak_ptr<void> FFramePressedAlive;
  std::shared_ptr<const TTextFace> FFace;
  TPlacementMemory FPlacementMemory;
};

// The window of any windowed control: it keeps what a test reads back.
class TTestControlWindow {
 public:
  TTestControlWindow(TTestWindowSystem& System, TWinControl* Control, bool Surface);
  virtual ~TTestControlWindow();
  TWinControl* Control() const { return FControl; }
  // Draws itself (a surface the layer paints) and takes pointer moves.
  bool IsSurface() const { return FSurface; }
  // Shown on the screen: visible, with every parent, in a mapped form window.
  bool Showing() const;
  int Invalidations() const { return FInvalidations; }
  void NoteInvalid() {
    ++FInvalidations;
    FDirty = true;
  }
  // Paints the control into its picture if it changed since.
  void PaintIfDue();
  const TBitmap& Picture() const { return FPicture; }

 protected:
  TTestWindowSystem& FSystem;
  TWinControl* FControl;

 private:
  bool FSurface;
  int FInvalidations = 0;
  bool FDirty = true;
  TBitmap FPicture;
};
