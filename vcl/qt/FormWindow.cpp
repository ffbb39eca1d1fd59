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
#include <functional>
#include <optional>
#include <utility>

#include "qt/MenuBar.h"
#include "qt/Surface.h"
#include "qt/Text.h"
#include "qt/XWindow.h"

namespace vclqt {

namespace {

// The frame the window system last gave a window of each kind (plain, tool):
// until a new window has been framed, its own frame is taken to be that one.
TRect& LearnedFrame(bool Tool) {
  static TRect frames[2];
  return frames[Tool ? 1 : 0];
}

bool IsNormalState(Qt::WindowStates S) {
  return !(S & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// After a restore: how long the window manager's geometries count as passing
// ones, how long they must have stopped before the window is looked at, and
// how often it is put back at its normal bounds.
constexpr qint64 kRestoreWindow = 1500;
constexpr int kSettleWait = 150;
constexpr int kMaxRefits = 3;

// The window the program asked last to be activated, and whether another
// window has been activated since (the user's choice, which stands).
struct ActivationAsked {
  QPointer<QWidget> Window;
  bool Superseded = false;
};
ActivationAsked& LastAsked() {
  static ActivationAsked asked;
  return asked;
}

// Asks the window system to activate Window (raised first).
void AskActive(QWidget* Window) {
  Window->raise();
  Window->activateWindow();
  LastAsked() = {Window, false};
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
      const bool active = isActiveWindow();
      if (active && LastAsked().Window != this) LastAsked().Superseded = true;
      auto alive = FForm->WeakRef();
      GuardedCall([&] { FForm->Perform(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0); });
      if (!alive.expired()) GuardedCall([&] { FForm->ActiveChanged(active); });
    } else if (E->type() == QEvent::WindowStateChange) {
      FOwner->StateChanged(static_cast<QWindowStateChangeEvent*>(E)->oldState());
    }
  }
  void leaveEvent(QEvent* E) override {
    QMainWindow::leaveEvent(E);
    PointerLeftWidget();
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

FormWindow::FormWindow(TCustomForm* Form) : WidgetWindow(Form), FForm(Form) {
  MenuClosedEnterFilter::Install();
  FWindow = new FormFrame(this, Form);
  FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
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

std::optional<TRect> FormWindow::ReportedFrame() const {
  if (!FWindow->testAttribute(Qt::WA_WState_Created)) return TRect{};
  TRect m;
  if (FRestoredAt >= 0 && FWindow->windowHandle()) {
    // Just restored: a manager may frame the window anew without moving or
    // resizing it. The widget keeps the frame it knew at its last move or
    // resize; the window follows the manager's word, at a round trip's cost.
    const QMargins q = FWindow->windowHandle()->frameMargins();
    m = TRect{q.left(), q.top(), q.right(), q.bottom()};
  } else {
    const QRect frame = FWindow->frameGeometry();
    const QRect inner = FWindow->geometry();
    m = Rect(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
             frame.bottom() - inner.bottom());
  }
  // A frame smaller than the window it holds is a manager's frame caught
  // while it is being made (openbox makes it 1 x 1 first): taken for a frame,
  // its margins below zero made the popups twice their size.
  if (m.Left < 0 || m.Top < 0 || m.Right < 0 || m.Bottom < 0) return std::nullopt;
  return m;
}

TRect FormWindow::FrameFrom(const std::optional<TRect>& Reported) const {
  // No report to believe: the frame known last.
  if (!Reported) return FFramed ? FKnownFrame : LearnedFrame(IsTool());
  return FFramed || *Reported != TRect{} ? *Reported : LearnedFrame(IsTool());
}

TRect FormWindow::Frame() const { return FrameFrom(ReportedFrame()); }

bool FormWindow::PlacedBySystem() const {
  const TPosition position = FForm->Position();
  return position == poDefault || position == poDefaultPosOnly;
}

QRect FormWindow::OuterGeometry() const {
  const TRect m = Frame();
  return FWindow->geometry().adjusted(-m.Left, -m.Top, m.Right, m.Bottom);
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
  const bool Insist = Why == Apply::Insist;
  // A maximised or minimised window is the window manager's; the bounds
  // take effect when it is restored.
  const bool held = FWindow->isVisible() && !IsNormalState(FWindow->windowState());
  const TRect last = FNormal;
  FNormal = FForm->BoundsRect();
  if (held) return;
  const TRect m = Frame();
  const QPoint pos(FForm->Left(), FForm->Top());
  const QSize size(std::max(1, FForm->Width() - m.Left - m.Right), std::max(1, FForm->Height() - m.Top - m.Bottom));
  // A form whose place is left to the system asks for none until it has one:
  // a place asked for is one a window manager keeps, and the form's 0,0
  // would put the title bar above the screen. Placed by a manager, it asks
  // for one only when the program moves it, shows it again or restores it.
  // A new frame alone asks for none: the form may not know yet where the
  // manager put the window, and its old place, given with the margins Qt
  // knew then, once left the frame a pixel above the screen.
  const bool asksPlace = Why != Apply::Changed || pos != QPoint(last.Left, last.Top);
  const bool placeLeft = PlacedBySystem() && (!FDefaultPlaced || (FManagerPlaces && (!FFramed || !asksPlace)));
  // Where the window is already, nothing needs saying (showing it again, say).
  if (!Insist && FWindow->testAttribute(Qt::WA_WState_Created) && (placeLeft || FWindow->pos() == pos) &&
      FWindow->size() == size)
    return;
  FSyncing = true;
  // Qt sends nothing for a place or size it believes the window has already,
  // which after a window manager's restore need not be so: a step aside
  // first makes it ask.
  if (Insist) {
    FWindow->move(pos + QPoint(1, 1));
    FWindow->resize(size + QSize(1, 1));
  }
  // move() places the outer frame, resize() the window inside it.
  if (!placeLeft) FWindow->move(pos);
  FWindow->resize(size);
  FSyncing = false;
}

void FormWindow::Sync() {
  if (FSyncing || !FWindow || !FWindow->isVisible()) return;
  // Only a frame the window system reports is this window's. The one learned
  // from another window stays a guess until then: taken for this window's,
  // it would make the empty report that Qt gives between the mapping and the
  // manager's word count too, and the window would be sized without a frame.
  // Once the window is on the screen a manager has framed it, and an empty
  // report means no frame.
  const std::optional<TRect> report = ReportedFrame();
  // Caught while the manager frames it, the window's place is no more to
  // be believed than its frame (Qt may give it as 0,0): the manager's next
  // word brings both.
  if (!report) return;
  const TRect real = *report;
  const bool exposed = FWindow->windowHandle() && FWindow->windowHandle()->isExposed();
  if (real != TRect{} || exposed) FFramed = true;
  if (real != TRect{}) LearnedFrame(IsTool()) = real;
  const TRect frame = FrameFrom(real);
  const bool newFrame = frame != FKnownFrame;
  FKnownFrame = frame;
  const bool normal = IsNormalState(FWindow->windowState());
  if (newFrame) ConstraintsChanged();
  if (newFrame && normal) {
    // The window system framed the window or changed its frame: the form's
    // outer bounds stand (or grow around a client size asked for), and the
    // window inside the frame gives way.
    FRefits = 0;
    GuardedCall([&] { FForm->FrameMarginsChanged(); });
    ApplyBounds();
    return;
  }
  if (newFrame) {
    // A maximised window just framed: the manager's word on the window inside
    // the new frame comes in an event of its own, and until then the frame
    // goes around the old size. Taking that in-between size would move the
    // picture away and back. The geometry is read once the window has it,
    // or a little later if nothing changes.
    QTimer::singleShot(100, FWindow, [this] { Sync(); });
    return;
  }
  const QRect g = OuterGeometry();
  if (normal && FRestoredAt >= 0 && Now() - FRestoredAt < kRestoreWindow && FRefits < kMaxRefits &&
      Rect(g.left(), g.top(), g.right() + 1, g.bottom() + 1) != FNormal) {
    RefitWhenSettled();
    return;
  }
  FSyncing = true;
  GuardedCall([&] { FForm->FrameChanged(g.left(), g.top(), g.width(), g.height()); });
  FSyncing = false;
  if (normal) FNormal = FForm->BoundsRect();
}

void FormWindow::StateChanged(Qt::WindowStates Old) {
  const Qt::WindowStates now = FWindow->windowState();
  TWindowState state = wsNormal;
  if (now & Qt::WindowMinimized)
    state = wsMinimized;
  else if (now & (Qt::WindowMaximized | Qt::WindowFullScreen))
    state = wsMaximized;
  GuardedCall([&] { FForm->WindowStateChangedBySystem(state); });
  if (!IsNormalState(Old) && IsNormalState(now)) {
    // Restored: back to the normal bounds, whatever the window manager kept.
    FRestoredAt = Now();
    FRefits = 0;
    const TRect normal = FNormal;
    GuardedCall([&] { FForm->SetBoundsRect(normal); });
    ApplyBounds(Apply::Insist);
    // The manager may still be busy with the restore: looked at again once
    // it has finished.
    RefitWhenSettled();
  }
}

void FormWindow::RefitWhenSettled() {
  if (!FSettle) {
    FSettle = new QTimer(FWindow);
    FSettle->setSingleShot(true);
    QObject::connect(FSettle, &QTimer::timeout, FWindow, [this] { Settle(); });
  }
  FSettle->start(kSettleWait);
}

void FormWindow::Settle() {
  if (!IsNormalState(FWindow->windowState())) {
    FRestoredAt = -1;
    return;
  }
  const QRect g = OuterGeometry();
  const TRect now = Rect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
  // Qt takes a size it asked for as the window's own; a manager busy with
  // the restore may have given another. The X server says which.
  QRect real;
  const bool asQtBelieves = !XWindowGeometry(FWindow, real) || real == FWindow->geometry();
  if (now == FNormal && asQtBelieves && FRefits < kMaxRefits && Now() - FRestoredAt < kRestoreWindow) {
    // Where it belongs; a manager may still frame it anew (which Qt tells
    // no one): looked at again for a while.
    FSettle->start(kSettleWait);
    return;
  }
  if ((now == FNormal && asQtBelieves) || FRefits >= kMaxRefits) {
    // Settled where it belongs, or where the manager insists: the form takes it.
    FRestoredAt = -1;
    Sync();
    return;
  }
  ++FRefits;
  FRestoredAt = Now();
  const TRect normal = FNormal;
  GuardedCall([&] { FForm->SetBoundsRect(normal); });
  ApplyBounds(Apply::Insist);
  RefitWhenSettled();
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
  if (maximised) {
    // Without a window manager nothing would maximise the window: fill the
    // work area ourselves, and let a manager that is present maximise too.
    // Restoring brings back the form's own bounds.
    FNormal = FForm->BoundsRect();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const TRect m = Frame();
    FSyncing = true;
    FWindow->move(area.topLeft());
    FWindow->resize(std::max(1, area.width() - m.Left - m.Right), std::max(1, area.height() - m.Top - m.Bottom));
    // The form takes that size now, so that the pictures drawn before the
    // window maps are drawn for it.
    GuardedCall([&] { FForm->FrameChanged(area.left(), area.top(), area.width(), area.height()); });
    FSyncing = false;
  } else {
    PlaceByDefault();
    ApplyBounds(Apply::Showing);
  }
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
  if (!FClient->Painted()) PrepareFirstFrame();
  const bool minimised = FForm->WindowState() == wsMinimized;
  SkipOwnStateNotice(FWindow, maximised ? Qt::WindowMaximized : minimised ? Qt::WindowMinimized : Qt::WindowNoState);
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
    GuardedCall([&] { FForm->Perform(WM_ACTIVATE, WA_ACTIVE, 0); });
    if (!alive.expired()) GuardedCall([&] { FForm->ActiveChanged(true); });
  });
}

void FormWindow::PlaceByDefault() {
  // A form whose place is left to the system: a window manager places it
  // (ApplyBounds asks for no place meanwhile), but on a bare X server nothing
  // would, and it would open at 0,0 over the main window's menu bar. There it
  // opens cascaded from the main window's top-left, clear of its title and
  // menu bar and of the help window in its middle, inside the work area.
  if (FDefaultPlaced || !PlacedBySystem()) return;
  FDefaultPlaced = true;
  FManagerPlaces = !OnX11() || XWindowManagerRunning();
  if (FManagerPlaces) return;
  static int cascade = 0;  // each such window one step further, as a manager would
  const int step = kCascadeStep * (1 + cascade++ % 6);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const TCustomForm* main = Application ? Application->MainForm() : nullptr;
  const QPoint from = main && main != FForm && main->Visible() ? QPoint(main->Left(), main->Top()) : area.topLeft();
  const int w = FForm->Width(), h = FForm->Height();
  const int x = std::clamp(from.x() + step, area.left(), std::max(area.left(), area.right() + 1 - w));
  const int y = std::clamp(from.y() + 2 * step, area.top(), std::max(area.top(), area.bottom() + 1 - h));
  GuardedCall([&] { FForm->SetBounds(x, y, w, h); });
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
  // A window manager that believes the going window holds the keyboard gives
  // it to a window of its own choice (fluxbox: the window it rides on), and
  // its belief may lag behind the activation the program asked for last, of
  // another window: the manager's choice would undo that activation. Unless
  // the user chose another window since, that window is named again after
  // the unmapping, so that the manager hears it last.
  const ActivationAsked asked = LastAsked();
  const bool handOver = asked.Window && asked.Window != FWindow && asked.Window->isVisible() &&
                        (asked.Window->isActiveWindow() || !asked.Superseded);
  FWindow->hide();
  if (handOver && asked.Window) asked.Window->activateWindow();
}

void FormWindow::Activate() { AskActive(FWindow); }

}  // namespace vclqt
