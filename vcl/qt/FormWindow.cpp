#include "qt/FormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "Input.h"
#include "qt/FirstPaint.h"
#include "qt/MenuBar.h"
#include "qt/StartupMeasures.h"
#include "qt/Surface.h"
#include "qt/Text.h"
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

// The own caption of a tool window (FormWindow::OwnCaption): its height, and
// the width of the edges that resize the window.
constexpr int kCaptionHeight = 18;
constexpr int kEdge = 4;

// The thin caption: the title, and a close box at the right. A press
// elsewhere on it moves the window, by the compositor's hand.
class ToolCaption : public QWidget {
 public:
  ToolCaption(QWidget* Frame, std::function<void()> CloseBox) : QWidget(Frame), FClose(std::move(CloseBox)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QRect CloseBox() const { return QRect(width() - height(), 0, height(), height()).adjusted(2, 2, -2, -2); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool active = window()->isActiveWindow();
    const QPalette& pal = palette();
    p.fillRect(rect(), active ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    const QColor ink = active ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Window);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(height() - 7);
    p.setFont(f);
    p.setPen(ink);
    const QRect text = rect().adjusted(4, 0, -height() - 2, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
    const QRect box = CloseBox();
    p.fillRect(box,
               FPressedOnClose && box.contains(FLastPos) ? pal.color(QPalette::Dark) : pal.color(QPalette::Button));
    p.setPen(QPen(pal.color(QPalette::ButtonText), 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cross = QRectF(box).adjusted(3.5, 3.5, -3.5, -3.5);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.bottomLeft(), cross.topRight());
  }
  void mousePressEvent(QMouseEvent* E) override {
    if (E->button() != Qt::LeftButton) return;
    FLastPos = E->position().toPoint();
    FPressedOnClose = CloseBox().contains(FLastPos);
    if (FPressedOnClose)
      update();
    else if (QWindow* w = window()->windowHandle())
      w->startSystemMove();
  }
  void mouseMoveEvent(QMouseEvent* E) override {
    FLastPos = E->position().toPoint();
    if (FPressedOnClose) update();
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    if (E->button() != Qt::LeftButton || !std::exchange(FPressedOnClose, false)) return;
    update();
    if (CloseBox().contains(E->position().toPoint())) FClose();
  }
  bool event(QEvent* E) override {
    // Its window's activation reaches the caption as these two.
    if (E->type() == QEvent::WindowActivate || E->type() == QEvent::WindowDeactivate) update();
    return QWidget::event(E);
  }

 private:
  std::function<void()> FClose;
  bool FPressedOnClose = false;
  QPoint FLastPos;
};

// The window's edges that a press at Pos resizes, for a window of Size
// whose edges are kEdge wide.
Qt::Edges EdgesAt(const QPoint& Pos, const QSize& Size) {
  Qt::Edges edges;
  if (Pos.x() < kEdge) edges |= Qt::LeftEdge;
  if (Pos.x() >= Size.width() - kEdge) edges |= Qt::RightEdge;
  if (Pos.y() < kEdge) edges |= Qt::TopEdge;
  if (Pos.y() >= Size.height() - kEdge) edges |= Qt::BottomEdge;
  return edges;
}

Qt::CursorShape CursorFor(Qt::Edges E) {
  if (E == (Qt::LeftEdge | Qt::TopEdge) || E == (Qt::RightEdge | Qt::BottomEdge)) return Qt::SizeFDiagCursor;
  if (E == (Qt::RightEdge | Qt::TopEdge) || E == (Qt::LeftEdge | Qt::BottomEdge)) return Qt::SizeBDiagCursor;
  if (E & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
  if (E & (Qt::TopEdge | Qt::BottomEdge)) return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

}  // namespace

// The Qt window itself; it reports to the form's window.
class FormFrame : public QMainWindow {
 public:
  FormFrame(FormWindow* Owner, TCustomForm* Form) : FOwner(Owner), FForm(Form) {}

 protected:
  void closeEvent(QCloseEvent* E) override {
    E->ignore();
    GuardedCall([&] { FForm->Close(); });
  }
  void moveEvent(QMoveEvent* E) override {
    QMainWindow::moveEvent(E);
    FOwner->Sync();
  }
  void resizeEvent(QResizeEvent* E) override {
    QMainWindow::resizeEvent(E);
    if (FOwner->FCaption) FOwner->FCaption->setGeometry(kEdge, kEdge, width() - 2 * kEdge, kCaptionHeight);
    FOwner->Sync();
  }
  // The own edges (FormWindow::OwnCaption): the pointer over them shows the
  // way they resize; a press starts the compositor's resizing.
  void mousePressEvent(QMouseEvent* E) override {
    const Qt::Edges edges = FOwner->OwnCaption() ? EdgesAt(E->position().toPoint(), size()) : Qt::Edges();
    if (edges && E->button() == Qt::LeftButton && windowHandle()) {
      windowHandle()->startSystemResize(edges);
      return;
    }
    QMainWindow::mousePressEvent(E);
  }
  void mouseMoveEvent(QMouseEvent* E) override {
    if (FOwner->OwnCaption()) setCursor(CursorFor(EdgesAt(E->position().toPoint(), size())));
    QMainWindow::mouseMoveEvent(E);
  }
  void paintEvent(QPaintEvent* E) override {
    QMainWindow::paintEvent(E);
    if (!FOwner->OwnCaption()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void showEvent(QShowEvent* E) override {
    // Before the window is mapped: the X server shows the background at once.
    if (std::exchange(FBackgroundDue, false)) FOwner->SetBackground();
    if (FOwner->IsTool()) OfferCloseOnly(this);
    QMainWindow::showEvent(E);
    // Qt delivers the first move and resize before the window counts as shown.
    FOwner->Sync();
  }
  void changeEvent(QEvent* E) override {
    QMainWindow::changeEvent(E);
    if (E->type() == QEvent::ActivationChange) {
      DeliverActivation(FForm, isActiveWindow());
    } else if (E->type() == QEvent::WindowStateChange) {
      FOwner->StateChanged(static_cast<QWindowStateChangeEvent*>(E)->oldState());
    }
  }
  // Every Tab and Shift+Tab inside the window ends here (a widget that takes
  // Tab itself keeps it): the core moves the focus.
  bool focusNextPrevChild(bool Next) override {
    TWinControl* from = OwningControl(QApplication::focusWidget());
    if (!from || GetParentForm(from) != FForm) from = FForm;
    DeliverKey(from, 9, Next ? 0 : ssShift);
    return true;
  }
  void leaveEvent(QEvent* E) override {
    QMainWindow::leaveEvent(E);
    DeliverPointerLeave(FForm);
  }
  bool event(QEvent* E) override {
    if (E->type() == QEvent::PlatformSurface) {
      if (static_cast<QPlatformSurfaceEvent*>(E)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        // The native window exists but is not mapped yet. Its background is
        // set when it is shown; the visual that needs is asked for now, so
        // that nobody waits for the answer.
        AskXVisual(this);
        FBackgroundDue = true;
        WatchFirstPaint(windowHandle());
      } else {
        ForgetXWindow(this);
      }
    }
    return QMainWindow::event(E);
  }

 private:
  FormWindow* FOwner;
  TCustomForm* FForm;
  bool FBackgroundDue = false;
};

namespace {

// On Wayland a window's place on the screen is the compositor's secret, and
// so is the pointer's: Qt knows where the pointer is only from the events on
// its own client areas, not from those its window decorations take. When one
// of its menus closes, Qt tells the window under the menu that the pointer
// entered it at that last known place, mapped through window places it only
// guesses: a place the pointer may have left long ago, in another window
// (over a circle, whose entering opens its popup). Such an entering is
// dropped; the pointer's next real move over the window tells where it is.
class MenuClosedEnterFilter : public QObject {
 public:
  static void Install() {
    static MenuClosedEnterFilter* filter = nullptr;
    if (filter || !qApp || !OnWayland()) return;
    filter = new MenuClosedEnterFilter(qApp);
    qApp->installEventFilter(filter);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    auto* window = qobject_cast<QWindow*>(Watched);
    if (!window) return false;
    switch (E->type()) {
      case QEvent::Leave:
        // Qt's menus are popup windows; the entering it makes up follows the leaving.
        FMenuLeft = window->type() == Qt::Popup;
        return false;
      case QEvent::Enter: {
        const bool madeUp = std::exchange(FMenuLeft, false);
        return madeUp && window->type() != Qt::Popup && IsFormWindow(window);
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: FMenuLeft = false; return false;
      default: return false;
    }
  }

 private:
  using QObject::QObject;
  static bool IsFormWindow(const QWindow* Window) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == Window) return dynamic_cast<FormFrame*>(w) != nullptr;
    return false;
  }
  bool FMenuLeft = false;
};

}  // namespace

FormWindow::FormWindow(TCustomForm* Form) : WidgetWindow(Form), FForm(Form), FPlacement(PlacementMemory()) {
  MenuClosedEnterFilter::Install();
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
  TWinControl* active = FForm->ActiveControl();
  WidgetHost* host = active && active != FForm ? HostOf(active) : nullptr;
  if (host)
    host->Client()->setFocus(Qt::OtherFocusReason);
  else
    FClient->setFocus(Qt::OtherFocusReason);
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

void FormWindow::RenderBeforeShow() {
  // Parents before children, so that what a first paint does (a panel
  // centring itself) is done before anything reaches the screen.
  if (QLayout* layout = FWindow->layout()) layout->activate();
  auto alive = FForm->WeakRef();
  // Not findChildren<SurfaceWidget*>: without a meta-object of its own the
  // cast would let every widget through.
  for (QWidget* w : FWindow->findChildren<QWidget*>()) {
    if (alive.expired()) return;
    auto* surface = dynamic_cast<SurfaceWidget*>(w);
    if (surface && !surface->Direct() && surface->window() == FWindow && surface->isVisibleTo(FWindow))
      surface->Render();
  }
}

void FormWindow::SetBackground() {
  // An X window's content is undefined from its mapping to its first paint,
  // and the X server shows black there: give it the form's colour as its
  // background, which the server shows at once.
  SetXBackgroundColor(FWindow, ColorToRGB(FForm->Color()));
}

void FormWindow::PrepareFirstFrame() {
  // The X server shows a window's background the moment it maps it, long
  // before the first paint. Over the form's colour, windows of our own show
  // the parts that differ from it (the menu bar, the controls on the client)
  // as pictures drawn now, at the size the window maps with: the first frame
  // is the final one. The first real paint takes them away.
  ReleaseFirstFrame();
  if (!OnX11()) return;
  FWindow->winId();  // the native window, not mapped yet
  // Each part, and the surface it is exactly, if any: that one's backing is its picture.
  struct Part {
    TRect R;
    SurfaceWidget* Surface = nullptr;
  };
  std::vector<Part> parts;
  if (QWidget* bar = FWindow->menuWidget(); bar && bar->isVisibleTo(FWindow)) {
    const QRect g = bar->geometry();
    parts.push_back({Rect(g.left(), g.top(), g.right() + 1, g.bottom() + 1)});
  }
  const QPoint client = FClient->pos();
  const TRect clientRect = Rect(client.x(), client.y(), client.x() + FClient->width(), client.y() + FClient->height());
  for (int i = 0; i < FForm->ControlCount(); ++i) {
    TControl* c = FForm->Controls(i);
    if (!c->Visible()) continue;
    const TRect b = c->BoundsRect();
    Part part{IntersectRect(Rect(b.Left + client.x(), b.Top + client.y(), b.Right + client.x(), b.Bottom + client.y()),
                            clientRect)};
    if (part.R.IsEmpty()) continue;
    if (WidgetHost* host = HostOf(dynamic_cast<TWinControl*>(c)))
      if (auto* s = dynamic_cast<SurfaceWidget*>(host->Client()); s && s->parentWidget() == FClient) part.Surface = s;
    // Overlapping parts become one, so that no pixel is shown twice.
    for (auto it = parts.begin(); it != parts.end();)
      if (!IntersectRect(it->R, part.R).IsEmpty()) {
        part = {UnionRect(part.R, it->R)};
        parts.erase(it);
        it = parts.begin();
      } else {
        ++it;
      }
    parts.push_back(part);
  }
  if (parts.empty()) return;
  FFirstFrame = std::make_unique<XFirstFrame>(FWindow);
  const qreal ratio = FWindow->devicePixelRatioF();
  auto alive = FForm->WeakRef();
  for (const Part& p : parts) {
    const QPoint at(qRound(p.R.Left * ratio), qRound(p.R.Top * ratio));
    // A surface drawn already needs no second drawing.
    const TBitmap* drawn = p.Surface && p.Surface->geometry().size() == QSize(p.R.Width(), p.R.Height())
                               ? p.Surface->WholePicture()
                               : nullptr;
    // Its pixels are the window's only when the backing is as dense as the window.
    if (drawn && drawn->Scale() != ratio) drawn = nullptr;
    if (drawn) {
      FFirstFrame->Add(at, drawn->ScanLine(0), drawn->DeviceWidth(), drawn->DeviceHeight(), drawn->DeviceWidth());
      continue;
    }
    QImage picture;
    {
      OffscreenRender offscreen;
      picture = FWindow->grab(QRect(p.R.Left, p.R.Top, p.R.Width(), p.R.Height())).toImage();
    }
    if (alive.expired() || !FFirstFrame) return;
    FFirstFrame->Add(at, picture);
  }
  if (FFirstFrame->Empty()) {
    FFirstFrame.reset();
    return;
  }
  FClient->AfterNextPaint([this, window = QPointer<FormFrame>(FWindow)] {
    if (window) ReleaseFirstFrame();
  });
  // Should no paint come (a window the manager never maps), the pictures
  // still go; their pixels stay where nothing has painted.
  QTimer::singleShot(1000, FWindow, [this] { ReleaseFirstFrame(); });
}

void FormWindow::ReleaseFirstFrame() {
  if (!FFirstFrame) return;
  FFirstFrame->Release(ColorToRGB(FForm->Color()));
  FFirstFrame.reset();
}

void FormWindow::Hide() {
  FinishPrefault();
  ReleaseFirstFrame();
  // Where the keyboard goes next is the core's to say (TScreen::ActivateAfter).
  FWindow->hide();
  Tell(Event(TPlacementEvent::TKind::Hide));
}

void FormWindow::Activate() { AskActive(FWindow); }

}  // namespace vclqt
