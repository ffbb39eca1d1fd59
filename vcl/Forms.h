// Forms (top-level windows), the screen and the application object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Menus.h"

class TPage;

enum TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<void(TObject*, TCloseAction&)>;
using TFormBorderStyle = TBorderStyle;

class TCustomForm : public TCustomControl {
  VCL_CLASS(TCustomForm)
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Left, Top, Width and Height are the outer frame; the client area lies
  // inside the frame and below the menu bar.
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void SetClientWidth(int Value) override;
  void SetClientHeight(int Value) override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int Value) { FTextHeight = Value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }

  void Show();
  void Hide() { SetVisible(false); }
  void SetVisible(bool Value) override;
  // Raises OnClose; the action decides: hide (the default), free, or nothing.
  // Closing the application's main form ends the program.
  void Close();
  // The active window of the application.
  bool Active() const { return FActive; }
  // Activates the window and gives the keyboard focus to its active control.
  void SetFocus() override;
  bool CanFocus() const override;
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  // Makes Control the active control and focuses the form.
  void FocusControl(TWinControl* Control);

  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(const TNotifyEvent& Value) { FOnActivate = Value; }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(const TNotifyEvent& Value) { FOnDeactivate = Value; }
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(const TCloseEvent& Value) { FOnClose = Value; }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(const TNotifyEvent& Value) { FOnHide = Value; }

  void WndProc(TMessage& Message) override;

  // Where the window system cannot place top-level windows, a stay-on-top or
  // tool form other than the main form is a panel inside the main form's
  // client area (decided when its window is made): Host is that form, or
  // null for a form with a window of its own. A panel's Left and Top are
  // screen coordinates, as for any form, so that it comes out where a window
  // would: it lies in its host at BoundsInHost, its bounds less the host's
  // ClientOrigin. Every mapping of panel points goes through these two.
  TCustomForm* Host() const { return FHostAlive.expired() ? nullptr : FHost; }
  // The outer bounds in screen coordinates: the bounds, panel or not.
  TRect ScreenBoundsRect() const { return BoundsRect(); }
  // A panel's outer bounds as a rectangle of its host's client area (for any
  // other form, its bounds).
  TRect BoundsInHost() const;
  // Where the form is kept, in screen coordinates: the screen, or for a
  // panel its host's client area.
  TRect KeepArea() const;

  // The form's top-level window, once HandleNeeded has made it.
  TFormWindow* FormWindow() const { return static_cast<TFormWindow*>(Window()); }

  // The window system's frame around the client area (left, top incl. title
  // and menu bar, right, bottom), measured from the real window.
  TRect FrameMargins() const;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Told by the window system that the frame moved or changed size.
  void FrameChanged(int ALeft, int ATop, int AWidth, int AHeight);
  // Told by the window system that the frame's margins changed (the window
  // was framed): a client size asked for earlier gets the new frame around
  // it; otherwise the outer bounds stand. A form whose sizes are worked out
  // from its frame may redo them here.
  virtual void FrameMarginsChanged();
  // Told by the window system that the user maximised, minimised or restored the window.
  void WindowStateChangedBySystem(TWindowState Value);
  // Runs the Default / Cancel button of the form for Enter / Escape.
  bool DialogKey(int Key);
  // Tab and Shift+Tab: the focus goes to the next / previous control that
  // can take it, in tab order through the whole form, round at the ends; an
  // edit box so reached has its text selected. False when none can.
  bool SelectNext(TWinControl* From, bool Forward);
  // Told by the window system that the window became active or inactive;
  // raises OnActivate / OnDeactivate.
  void ActiveChanged(bool Value);
  // Told by the window system that the keyboard focus moved to Control, a
  // control of this form: OnExit runs on the old chain and OnEnter on the new
  // one, below their common ancestor.
  void FocusMovedTo(TWinControl* Control);

 protected:
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoClose(TCloseAction& Action);
  std::unique_ptr<TControlWindow> CreateControlWindow() override;
  // A form's class redraws the whole window, children included, when it changes size.
  void RedrawAfterResize() override { InvalidateTree(); }
  // A host's panels stay inside its client area as it moves or changes size,
  // and lie where their screen bounds fall in it.
  void BoundsChanged(const TRect& Old) override;
  void CaptionChanged() override;
  void SizeLimitsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TScreen;
  friend class TApplication;
  void ApplyPosition();
  bool FloatsInMainForm() const;
  void PanelsFollow();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDefaultPosOnly;
  TWindowState FWindowState = wsNormal;
  TMainMenu* FMenu = nullptr;
  bool FAutoScroll = true;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FOldCreateOrder = false;
  bool FActive = false;
  bool FPlaced = false;  // the position mode has been applied at the first show
  // Client sizes asked for by code, kept until the outer size is set otherwise,
  // so that a frame that comes later goes around them; -1: none.
  int FAskedClientWidth = -1, FAskedClientHeight = -1;
  bool FFromSystem = false;  // bounds are being set from the window system's word
  TCustomForm* FHost = nullptr;
  std::weak_ptr<void> FHostAlive;
  // The client origin the panels of this form were last placed from.
  TPoint FPanelsOrigin{};
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocused = nullptr;  // where the focus was last seen; null: the form itself
  std::weak_ptr<void> FFocusedAlive;
  TNotifyEvent FOnActivate, FOnDeactivate, FOnShow, FOnHide;
  TCloseEvent FOnClose;
};

class TForm : public TCustomForm {
  VCL_CLASS(TForm)
 public:
  explicit TForm(TComponent* AOwner);
};

class TScreen : public TComponent {
  VCL_CLASS(TScreen)
 public:
  explicit TScreen(TComponent* AOwner);
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int Index) const;
  int Width() const;
  int Height() const;
  // The part of the screen that windows may use.
  TRect WorkAreaRect() const;
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  // The keyboard left with a form that hid: the form active before it that
  // is still on the screen takes it, or the main form.
  void ActivateAfter(const TCustomForm* Gone);
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  std::vector<TCustomForm*> FActivated;  // forms in the order they were last active, the latest last
  // The form the program asked the window system to activate last, until
  // another form becomes active: its activation may still be on its way.
  TCustomForm* FAsked = nullptr;
};

class TApplication : public TComponent {
  VCL_CLASS(TApplication)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Connects to the window system chosen at start (once); safe to call again.
  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    if (!FMainForm) FMainForm = Reference;
  }
  void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
  TCustomForm* MainForm() const { return FMainForm; }
  // Shows the main form (in its stored window state) and dispatches events
  // until it closes; returns the exit code.
  int Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles pending events, then returns.
  void ProcessMessages();

  // A modal message box; returns the button chosen. Tests install a responder
  // that answers instead of showing a box.
  int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags);
  using TResponder = std::function<int(const std::string& Text, const std::string& Caption, uint32_t Flags)>;
  void SetMessageBoxResponder(TResponder Responder) { FResponder = std::move(Responder); }

  // The desktop's save-file question and the print question, through the
  // window system; tests install responders that answer instead. A save
  // responder gets the caption and the suggested name and returns the path,
  // or empty for cancel; a print responder gets the job's title and returns
  // a PDF file to print into, or empty for cancel.
  std::string AskSaveFileName(TCustomForm* Owner, const std::string& Caption, const std::string& Suggested,
                              const std::string& Filters);
  using TSaveFileResponder = std::function<std::string(const std::string& Caption, const std::string& Suggested)>;
  void SetSaveFileResponder(TSaveFileResponder Responder) { FSaveFileResponder = std::move(Responder); }
  // False when cancelled (Error empty) or failed (Error says why).
  bool PrintPage(TCustomForm* Owner, const TPage& Page, const std::string& Title, std::string& Error);
  using TPrintResponder = std::function<std::string(const std::string& Title)>;
  void SetPrintResponder(TPrintResponder Responder) { FPrintResponder = std::move(Responder); }

  // The exception report: a message box with the message; the program goes on.
  void HandleException(const std::exception& E);
  void ShowException(const std::exception& E);

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Raised once for each form, when its window and every visible surface in it
  // have painted for the first time; Sender is the form.
  const TNotifyEvent& OnFirstPaint() const { return FOnFirstPaint; }
  void SetOnFirstPaint(const TNotifyEvent& Value) { FOnFirstPaint = Value; }

 private:
  TCustomForm* FMainForm = nullptr;
  TNotifyEvent FOnFirstPaint;
  bool FTerminated = false;
  bool FInReport = false;
  TResponder FResponder;
  TSaveFileResponder FSaveFileResponder;
  TPrintResponder FPrintResponder;
  std::string FTitle = "Settings";
};

extern TApplication* Application;
// Chooses the window system, starts the application on it and makes the
// layer's classes known to the stored-layout reader: the first thing a
// program, a test suite or a tool does.
void StartApplication(std::unique_ptr<TWindowSystem> System);
// Destroys every form, then closes the window system; the last thing a program does.
void DoneApplication();
extern TScreen* Screen;

// Runs Call under the layer's guard: an exception goes to the application's
// exception report and never crosses into the window system.
void GuardedCall(const std::function<void()>& Call);
