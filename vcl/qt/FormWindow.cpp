#include "qt/FormWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Input.h"
#include "qt/FirstPaint.h"
#include "qt/FormFrame.h"
#include "qt/MenuBar.h"
#include "qt/MenuEnterFilter.h"
#include "qt/PanelWindow.h"
#include "qt/StartupMeasures.h"
#include "qt/Surface.h"
#include "qt/Text.h"
#include "qt/ToolCaption.h"
#include "qt/XWindow.h"

namespace vclqt {

namespace {

// The frames learned from the window system and the cascade, shared by the
// program's windows.
TPlacementMemory& PlacementMemory() {
  static TPlacementMemory memory;
  return memory;
}

bool IsNormalState(Qt::WindowStates S) {
  return !(S & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

long long Now() { return QDateTime::currentMSecsSinceEpoch(); }

TPlacementEvent Event(TPlacementEvent::TKind Kind) {
  TPlacementEvent e;
  e.Kind = Kind;
  return e;
}

TRect ToRect(const QRect& R) { return Rect(R.left(), R.top(), R.right() + 1, R.bottom() + 1); }

// VCL_TRACE_PLACEMENT=FILE: every event the placement rules get, one line
// each, for their tests to replay. Unset, it costs one test of a pointer.
FILE* PlacementTrace() {
  static FILE* trace = [] {
    const char* path = std::getenv("VCL_TRACE_PLACEMENT");
    FILE* f = path && *path ? std::fopen(path, "a") : nullptr;
    if (f) std::setvbuf(f, nullptr, _IOLBF, 0);
    return f;
  }();
  return trace;
}

// Asks the window system to activate Window (raised first).
void AskActive(QWidget* Window) {
  Window->raise();
  Window->activateWindow();
}

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

FormWindow::FormWindow(TCustomForm* Form) : WidgetWindow(Form), FForm(Form), FPlacement(PlacementMemory()) {
  if (OnWayland()) InstallMenuClosedEnterFilter();
  FWindow = new FormFrame(this, Form);
  FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  // The focus is shown whichever way it came (Qt shows it only after a Tab
  // of its own, and the core moves it for Tab itself).
  FWindow->setAttribute(Qt::WA_KeyboardFocusChange);
  FClient = new SurfaceWidget(Form, FWindow);
  FClient->SetDirect(true);
  FWindow->setCentralWidget(FClient);
  Attach(FClient);
  Attach(FWindow);
  FWindow->setFont(ToQFont(*Form->Font()));
  StyleChanged();
  TextChanged();
  MenuChanged();
}

FormWindow::~FormWindow() {
  FinishPrefault();
  FFirstFrame.reset();
  if (FMenuBar) FMenuBar->Detach();
  // The windows that ride on this one belong to forms of their own, which
  // destroy them later (the main window's own tool windows among them): Qt
  // must not take them along now.
  if (FClient) {
    // The same for the panels on the client surface.
    const QObjectList children = FClient->children();
    for (QObject* child : children)
      if (auto* frame = dynamic_cast<PanelFrame*>(child)) {
        frame->hide();
        frame->setParent(nullptr);
      }
  }
  if (FWindow) {
    const QObjectList children = FWindow->children();  // a copy: the loop takes some away
    for (QObject* child : children) {
      auto* w = qobject_cast<QWidget*>(child);
      TWinControl* other = w && w->isWindow() ? ControlOf(w) : nullptr;
      if (!other || other == FForm) continue;
      w->hide();
      w->setParent(nullptr, w->windowFlags());
    }
  }
  delete FWindow.data();
}

QWidget* FormWindow::Client() const { return FClient; }
QWidget* FormWindow::Outer() const { return FWindow; }

void FormWindow::TextChanged() { FWindow->setWindowTitle(QString::fromStdString(FForm->Caption())); }

void FormWindow::FontChanged() { FWindow->setFont(ToQFont(*FForm->Font())); }

void FormWindow::Invalidate(const TRect& R) { FClient->Invalidate(R); }

void FormWindow::Flush() { FClient->PaintPending(); }

void FormWindow::SetFocus() {
  AskActive(FWindow);
  FocusActiveControl(FForm, FClient);
}

void FocusActiveControl(TCustomForm* Form, QWidget* Client) {
  TWinControl* active = Form->ActiveControl();
  WidgetHost* host = active && active != Form ? HostOf(active) : nullptr;
  (host ? host->Client() : Client)->setFocus(Qt::OtherFocusReason);
}

bool FormWindow::HasFocus() const { return FWindow->isActiveWindow(); }

bool FormWindow::IsActive() const { return FWindow->isActiveWindow(); }

bool FormWindow::IsTool() const {
  const TBorderStyle border = FForm->BorderStyle();
  return border == bsToolWindow || border == bsSizeToolWin;
}

TFrameReport FormWindow::Report(bool Live) const {
  TFrameReport r;
  r.Created = FWindow->testAttribute(Qt::WA_WState_Created);
  r.Visible = FWindow->isVisible();
  r.Exposed = FWindow->windowHandle() && FWindow->windowHandle()->isExposed();
  r.Normal = IsNormalState(FWindow->windowState());
  r.PlacedBySystem = PlacedBySystem();
  r.Tool = IsTool();
  const QRect inner = FWindow->geometry();
  r.Client = ToRect(inner);
  if (!r.Created) return r;
  if (Live && FWindow->windowHandle()) {
    // A manager may frame the window anew without moving or resizing it. The
    // widget keeps the frame it knew at its last move or resize; the window
    // follows the manager's word, at a round trip's cost.
    const QMargins q = FWindow->windowHandle()->frameMargins();
    r.Margins = TRect{q.left(), q.top(), q.right(), q.bottom()};
  } else {
    const QRect frame = FWindow->frameGeometry();
    r.Margins = Rect(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
  }
  // Where the compositor places windows and never says where, Qt puts the
  // window inside the frame at 0,0; the layer's word is the screen's origin
  // for the frame's top-left, so that the client area's place counts the
  // decoration as a window manager's frame is counted.
  if (!WindowSystem().PlacesWindows()) r.Client = Bounds(r.Margins.Left, r.Margins.Top, inner.width(), inner.height());
  return r;
}

TRect FormWindow::Frame() const { return FPlacement.FrameFrom(Report(FPlacement.WantsLiveFrame())); }

bool FormWindow::PlacedBySystem() const {
  const TPosition position = FForm->Position();
  return position == poDefault || position == poDefaultPosOnly;
}

int FormWindow::MenuHeight() const {
  QMenuBar* bar = FWindow->menuWidget() ? qobject_cast<QMenuBar*>(FWindow->menuWidget()) : nullptr;
  if (!bar || !bar->isVisible()) return bar && FForm->Menu() ? bar->sizeHint().height() : 0;
  return bar->height();
}

TRect FormWindow::OwnFrame() const { return FCaption ? TRect{kEdge, kEdge + kCaptionHeight, kEdge, kEdge} : TRect{}; }

TRect FormWindow::FrameMargins() const {
  TRect m = Frame();
  const TRect own = OwnFrame();
  m.Left += own.Left;
  m.Top += own.Top + MenuHeight();
  m.Right += own.Right;
  m.Bottom += own.Bottom;
  return m;
}

void FormWindow::BoundsChanged() {
  if (FSyncing) return;
  ApplyBounds();
}

void FormWindow::ApplyBounds(Apply Why) {
  TPlacementEvent e = Event(TPlacementEvent::TKind::Bounds);
  e.Why = Why;
  e.Form = FForm->BoundsRect();
  Tell(e);
}

void FormWindow::Sync() {
  if (FSyncing || !FWindow || !FWindow->isVisible()) return;
  Tell(Event(TPlacementEvent::TKind::Frame));
}

void FormWindow::StateChanged(Qt::WindowStates Old) {
  const Qt::WindowStates now = FWindow->windowState();
  TWindowState state = wsNormal;
  if (now & Qt::WindowMinimized)
    state = wsMinimized;
  else if (now & (Qt::WindowMaximized | Qt::WindowFullScreen))
    state = wsMaximized;
  GuardedCall([&] { FForm->WindowStateChangedBySystem(state); });
  TPlacementEvent e = Event(TPlacementEvent::TKind::State);
  e.Restored = !IsNormalState(Old) && IsNormalState(now);
  Tell(e);
}

void FormWindow::Tell(TPlacementEvent E) {
  using TKind = TPlacementEvent::TKind;
  E.Now = Now();
  // Restored or settling after it, the window's frame is read from the window.
  E.Report = Report(E.Kind == TKind::State || FPlacement.WantsLiveFrame());
  if (E.Kind == TKind::Tick && FPlacement.State() == TWindowPlacement::TState::Settling) {
    // The toolkit takes a size it asked for as the window's own; the X server says which.
    QRect real;
    E.Report.ServerAgrees = !XWindowGeometry(FWindow, real) || real == FWindow->geometry();
    if (!E.Report.ServerAgrees) E.Report.Server = ToRect(real);
  }
  if (E.Kind == TKind::Show) {
    E.Area = ToRect(QGuiApplication::primaryScreen()->availableGeometry());
    // On X11 the program places such a form itself, with a window manager or without.
    E.Manager = !OnX11();
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (main && main != FForm && main->Visible()) {
      E.MainBounds = main->BoundsRect();
      if (auto* host = dynamic_cast<FormWindow*>(HostOf(main)); host && host->FWindow) {
        if (QWidget* bar = host->FWindow->menuWidget(); bar && bar->isVisible())
          E.MainMenu = ToRect(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
      }
    }
  }
  if (FILE* trace = PlacementTrace()) {
    if (!FTraceId) {
      static int windows = 0;
      FTraceId = ++windows;
    }
    if (E.Kind == TKind::Show) std::fprintf(trace, "# w%d %s\n", FTraceId, FForm->Caption().c_str());
    std::fprintf(trace, "w%d %s\n", FTraceId, FormatPlacementEvent(E).c_str());
  }
  Carry(FPlacement.Handle(E));
}

void FormWindow::Carry(const TPlacementAnswer& A) {
  using TUpdate = TPlacementAnswer::TFormUpdate;
  // The program's own bounds are put to the window as any change of them is.
  if (A.Form == TUpdate::Program) GuardedCall([&] { FForm->SetBoundsRect(A.Bounds); });
  if (!FWindow) return;
  FSyncing = true;
  // Qt sends nothing for a place or size it believes the window has already,
  // which after a window manager's restore need not be so: a step aside
  // first makes it ask.
  if (A.StepAside) {
    FWindow->move(A.At.X + 1, A.At.Y + 1);
    FWindow->resize(A.Width + 1, A.Height + 1);
  }
  // move() places the outer frame, resize() the window inside it.
  if (A.Move) FWindow->move(A.At.X, A.At.Y);
  if (A.Resize) FWindow->resize(A.Width, A.Height);
  if (A.Form == TUpdate::System) {
    const TRect b = A.Bounds;
    GuardedCall([&] { FForm->FrameChanged(b.Left, b.Top, b.Width(), b.Height()); });
  }
  FSyncing = false;
  if (A.NewFrame) ConstraintsChanged();
  if (A.Regrow) {
    GuardedCall([&] { FForm->FrameMarginsChanged(); });
    ApplyBounds();
  }
  if (A.LookAgain >= 0) {
    if (!FLook) {
      FLook = new QTimer(FWindow);
      FLook->setSingleShot(true);
      QObject::connect(FLook, &QTimer::timeout, FWindow, [this] { Tell(Event(TPlacementEvent::TKind::Tick)); });
    }
    FLook->start(A.LookAgain);
  }
}

void FormWindow::WindowStateChanged() {
  if (!FWindow->isVisible()) return;
  switch (FForm->WindowState()) {
    case wsMaximized: FWindow->showMaximized(); break;
    case wsMinimized: FWindow->showMinimized(); break;
    default: FWindow->showNormal(); break;
  }
}

void FormWindow::ConstraintsChanged() {
  // The limits are outer sizes; Qt's apply to the window inside the frame.
  const TSizeConstraints* c = FForm->Constraints();
  const TRect m = Frame();
  const int fw = m.Left + m.Right, fh = m.Top + m.Bottom;
  FWindow->setMinimumSize(c->MinWidth() > 0 ? std::max(0, c->MinWidth() - fw) : 0,
                          c->MinHeight() > 0 ? std::max(0, c->MinHeight() - fh) : 0);
  FWindow->setMaximumSize(c->MaxWidth() > 0 ? std::max(1, c->MaxWidth() - fw) : QWIDGETSIZE_MAX,
                          c->MaxHeight() > 0 ? std::max(1, c->MaxHeight() - fh) : QWIDGETSIZE_MAX);
}

void FormWindow::StyleChanged() {
  Qt::WindowFlags flags = Qt::Window;
  const TBorderStyle border = FForm->BorderStyle();
  const bool tool = IsTool();
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  // Stay-on-top and tool windows ride on the main window, which keeps them
  // above it on every window system.
  const bool transient = (tool || FForm->FormStyle() == fsStayOnTop) && main && main != FForm;
  if (transient) {
    main->HandleNeeded();
    FWindow->setParent(HostOf(main)->Outer(), tool ? Qt::Tool : Qt::Window | Qt::Dialog);
    flags = tool ? Qt::Tool : (Qt::Window | Qt::Dialog);
  } else if (FWindow->parentWidget()) {
    FWindow->setParent(nullptr);
  }
  if (FForm->FormStyle() == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (border == bsDialog || border == bsSingle || border == bsToolWindow) flags |= Qt::MSWindowsFixedSizeDialogHint;
  const bool ownCaption = tool && OnWayland();
  if (border == bsNone || ownCaption) flags |= Qt::FramelessWindowHint;
  flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
  if (ownCaption && !FCaption) {
    FCaption = new ToolCaption(FWindow, [this, alive = FForm->WeakRef()] {
      if (!alive.expired()) GuardedCall([&] { FForm->Close(); });
    });
    FWindow->setMouseTracking(true);
  } else if (!ownCaption && FCaption) {
    delete FCaption.data();
    FWindow->setMouseTracking(false);
  }
  const TRect own = OwnFrame();
  FWindow->setContentsMargins(own.Left, own.Top, own.Right, own.Bottom);
  if (border == bsSizeable || border == bsSingle) flags |= Qt::WindowMinMaxButtonsHint;
  const bool shown = FWindow->isVisible();
  FWindow->setWindowFlags(flags);
  if (shown) FWindow->show();
}

void FormWindow::MenuChanged() {
  if (FMenuBar) {
    FMenuBar->Detach();
    FMenuBar.reset();
  }
  if (TMainMenu* menu = FForm->Menu()) {
    auto* bar = new QMenuBar(FWindow);
    FWindow->setMenuBar(bar);
    FMenuBar = std::make_unique<MenuBar>(menu, bar);
  } else if (FWindow->menuWidget()) {
    FWindow->setMenuWidget(nullptr);
  }
}

void FormWindow::Show() {
  const bool maximised = FForm->WindowState() == wsMaximized;
  // Maximised, the form takes the work area's size now, so that the pictures
  // drawn before the window maps are drawn for it.
  TPlacementEvent e = Event(TPlacementEvent::TKind::Show);
  e.Form = FForm->BoundsRect();
  e.Maximised = maximised;
  Tell(e);
  if (!maximised) ApplyBounds(Apply::Showing);
  // The control the form will activate holds the window's focus from the mapping on.
  if (TWinControl* active = FForm->ActiveControl(); active && active != FForm)
    if (WidgetHost* host = HostOf(active)) host->Client()->setFocus(Qt::OtherFocusReason);
  ConstraintsChanged();
  // Never painted, the window gets its buffer now; its pages are made
  // present on a second thread while the pictures are drawn.
  if (!FClient->Painted() && OnX11()) {
    FWindow->winId();
    PrefaultWindowBuffer(FWindow);
  }
  RenderBeforeShow();
  // Shown before, the window keeps its backings: the pictures of the first
  // frame would only cost a second drawing of what the next paint copies.
  if (!FClient->Painted() && StartupMeasureOn(TStartupMeasure::FirstFrame)) PrepareFirstFrame();
  const bool minimised = FForm->WindowState() == wsMinimized;
  if (maximised)
    FWindow->showMaximized();
  else if (minimised)
    FWindow->showMinimized();
  else
    FWindow->show();
  AskActive(FWindow);
  ActivateIfNoneCame();
}

void FormWindow::ActivateIfNoneCame() {
  // A Wayland compositor activates a window only through a seat's keyboard
  // focus, and one without a keyboard (a headless one) never does: the main
  // form's first activation, on which the program builds its other windows,
  // would never come. When no window of the program has the keyboard a
  // moment after the main form shows, the form counts as activated.
  if (!Application || Application->MainForm() != FForm) return;
  QTimer::singleShot(kActivationWait, FWindow, [this, alive = FForm->WeakRef()] {
    if (alive.expired() || !FWindow->isVisible() || FForm->Active() || QGuiApplication::focusWindow()) return;
    DeliverActivation(FForm, true);
  });
}

void FormWindow::Hide() {
  FinishPrefault();
  ReleaseFirstFrame();
  // Where the keyboard goes next is the core's to say (TScreen::ActivateAfter).
  FWindow->hide();
  Tell(Event(TPlacementEvent::TKind::Hide));
}

void FormWindow::Activate() {
  // With panels on it, the form's own keyboard is asked for, not only the window.
  if (FHasPanels)
    SetFocus();
  else
    AskActive(FWindow);
}

void FormWindow::PanelCreated() {
  if (std::exchange(FHasPanels, true)) return;
  if (FForm->Active()) {
    FKeyboardIn = FForm;
    FKeyboardAlive = FForm->WeakRef();
  }
  static bool watching = false;
  if (watching) return;
  watching = true;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* Old, QWidget* Now) {
    for (QWidget* w : {Old, Now}) {
      TWinControl* top = w ? OwningControl(w->window()) : nullptr;
      if (auto* host = top ? dynamic_cast<FormWindow*>(HostOf(top)) : nullptr; host && host->HasPanels())
        host->KeyboardMoved();
    }
  });
}

namespace {
const TCustomForm* gPanelGoing = nullptr;
}

void FormWindow::PanelGoing(const TCustomForm* Panel) { gPanelGoing = Panel; }

void FormWindow::KeyboardMoved() {
  TCustomForm* now = nullptr;
  if (FWindow && FWindow->isActiveWindow()) {
    now = FForm;
    for (QWidget* w = QApplication::focusWidget(); w && w != FWindow; w = w->parentWidget())
      if (auto* frame = dynamic_cast<PanelFrame*>(w)) {
        if (frame->isVisible() && frame->Form() != gPanelGoing) now = frame->Form();
        break;
      }
  }
  TCustomForm* old = FKeyboardAlive.expired() || FKeyboardIn == gPanelGoing ? nullptr : FKeyboardIn;
  if (now == old) return;
  FKeyboardIn = now;
  FKeyboardAlive = now ? now->WeakRef() : std::weak_ptr<void>();
  if (old) DeliverActivation(old, false);
  if (now && FKeyboardIn == now && !FKeyboardAlive.expired()) DeliverActivation(now, true);
  // The captions show which panel has the keyboard.
  if (FClient)
    for (QObject* child : FClient->children())
      if (auto* frame = dynamic_cast<PanelFrame*>(child)) frame->update();
}

}  // namespace vclqt
