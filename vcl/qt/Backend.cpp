/*
 * Ties windowed controls to Qt widgets: a backend holds the widgets of one control, and a surface
 * widget paints that control and turns Qt's mouse and key events into calls on it or on a
 * window-less child. Attach enters widgets in one shared map, which hit testing, focus tracking
 * and the first-paint report use to get from a widget back to its control. State flows both ways:
 * the Changed methods push a control's properties to Qt, and a form window reports moves and
 * resizes back through Sync, with FSyncing breaking the loop. Control code runs inside GuardedCall
 * and may destroy controls, so many paths check a weak reference before they go on.
 */
#include "qt/Backend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>

#include "qt/FontMap.h"
#include "qt/MenuBackend.h"

namespace vclqt {

namespace {

// A form enters two widgets here, its window and its client surface, and both lead to the same
// control. The map is built on first use, whatever the order of static initialisation.
QHash<const QWidget*, TWinControl*>& WidgetMap() {
  static QHash<const QWidget*, TWinControl*> map;
  return map;
}

// The control under the pointer, window-less ones included.
TControl* gMouseControl = nullptr;
// Expires with the control in gMouseControl; that pointer may be used only while this reference is
// alive.
std::weak_ptr<void> gMouseAlive;

// The parent's handle is asked for first because its backend is used right after, so creating a
// child's widget brings its parents' widgets into being.
QWidget* ParentClient(TWinControl* Control) {
  TWinControl* parent = Control->Parent();
  if (!parent) return nullptr;
  parent->HandleNeeded();
  return parent->Backend()->Client();
}

// Buttons beyond these three, such as a mouse's back button, count as the left one.
TMouseButton ButtonOf(Qt::MouseButton B) {
  switch (B) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

// Null for a widget that was never attached, such as a menu bar; ControlAtScreen and the focus
// tracker then climb to the parent widgets.
TWinControl* ControlOf(const QWidget* W) { return WidgetMap().value(W, nullptr); }

// Ctrl with the left button held gives ssCtrl | ssLeft. On a release Qt's button set no longer
// holds the button that went up, so a left MouseUp comes without ssLeft.
TShiftState ShiftOf(Qt::KeyboardModifiers M, Qt::MouseButtons B) {
  TShiftState s = 0;
  if (M & Qt::ShiftModifier) s |= ssShift;
  if (M & Qt::AltModifier) s |= ssAlt;
  if (M & Qt::ControlModifier) s |= ssCtrl;
  if (B & Qt::LeftButton) s |= ssLeft;
  if (B & Qt::RightButton) s |= ssRight;
  if (B & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// The new control is stored before the old one hears of the leave, so a handler that calls back in
// here finds the current state. The enter message is sent only if that state still stands
// afterwards.
void SetMouseControl(TControl* Control) {
  TControl* old = gMouseAlive.expired() ? nullptr : gMouseControl;
  // Runs on each mouse move, so an unchanged control must not get a second enter message.
  if (old == Control) return;
  gMouseControl = Control;
  gMouseAlive = Control ? Control->WeakRef() : std::weak_ptr<void>();
  if (old) GuardedCall([&] { old->Perform(CM_MOUSELEAVE, 0, 0); });
  // The leave handler may have moved the pointer's control on, or destroyed it.
  if (Control && gMouseControl == Control && !gMouseAlive.expired())
    GuardedCall([&] { Control->Perform(CM_MOUSEENTER, 0, 0); });
}

// Forgets the control without a CM_MOUSELEAVE, since it is being destroyed.
void ControlDestroyed(TControl* Control) {
  if (gMouseControl == Control) {
    gMouseControl = nullptr;
    gMouseAlive.reset();
  }
}

// The control a screen point lies on: the widget under it, then the topmost
// window-less child there.
static TControl* ControlAtScreen(const QPoint& Global) {
  // Null when no widget of this program lies there; SetMouseControl(nullptr) then only sends the
  // leave.
  QWidget* w = QApplication::widgetAt(Global);
  while (w && !ControlOf(w)) w = w->parentWidget();
  if (!w) return nullptr;
  TWinControl* win = ControlOf(w);
  // Child positions count from the client widget. A hit on another widget of the control, such as
  // the form's window around its surface, gives the control itself.
  if (!win->HandleAllocated() || win->Backend()->Client() != w) return win;
  const QPoint local = w->mapFromGlobal(Global);
  TControl* child = win->ControlAtPos({local.x(), local.y()});
  // A windowed child answers through its own widget, so only a window-less one is taken here.
  if (child && !dynamic_cast<TWinControl*>(child)) return child;
  return win;
}

// On false Key is left untouched, and the key goes on to the widget without passing KeyPress.
bool KeyToChar(const QKeyEvent* E, char& Key) {
  switch (E->key()) {
    case Qt::Key_Backspace: Key = 8; return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: Key = 13; return true;
    case Qt::Key_Escape: Key = 27; return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;  // focus navigation, not a character
    default: break;
  }
  // Arrow and function keys carry no text and end here, as does input of more than one UTF-16
  // unit.
  const QString text = E->text();
  if (text.size() != 1) return false;
  const char16_t c = text.at(0).unicode();
  // One byte holds codes up to 0xFF: é (U+00E9) becomes 0xE9, while the euro sign (U+20AC) is
  // refused.
  if (c >= 0x100) return false;
  Key = static_cast<char>(c);
  return true;
}

// KeyPress gets the character by reference, and comparing it with the original afterwards shows
// what the handler wanted: unchanged lets the event through, zero drops it, anything else replaces
// it. After true the caller must not pass the event on.
bool FilterKeyPress(TWinControl* Control, QWidget* W, QKeyEvent* E) {
  char key = 0;
  if (!KeyToChar(E, key)) return false;
  const char original = key;
  auto alive = Control->WeakRef();
  GuardedCall([&] { Control->KeyPress(key); });
  // The widget may have gone with its control, so the key counts as used and nothing more is
  // touched.
  if (alive.expired()) return true;
  if (key == original) return false;
  if (key != 0) {
    // The handler replaced the character: the widget takes the new one.
    const QString text(QChar(static_cast<unsigned char>(key)));
    // The key code is 0, so KeyToChar reads the replacement from the text and not from a special
    // key.
    QKeyEvent replaced(QEvent::KeyPress, 0, E->modifiers(), text);
    // The re-sent event can pass through this filter again. If the handler turns a into b and then
    // b into a, the second change is dropped instead of being sent on without end.
    static bool resending = false;
    if (!resending) {
      resending = true;
      QApplication::sendEvent(W, &replaced);
      resending = false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- focus

// Raises OnExit on the old chain and OnEnter on the new one, below their
// common ancestor, when the focus moves between controls of one form.
class FocusTracker : public QObject {
 public:
  FocusTracker() {
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget* Old, QWidget* Now) { FocusChanged(Old, Now); });
  }
  // Created by the first Attach, when widgets and so the application object exist. It is never
  // deleted, so backend destructors can still call Forget.
  static FocusTracker& Instance() {
    static FocusTracker* tracker = new FocusTracker();
    return *tracker;
  }
  // A form appears as a key and a focused control as a value, so both sides are searched; a
  // leftover pointer would be used at the next focus change.
  void Forget(TWinControl* Control) {
    for (auto it = FLast.begin(); it != FLast.end();) {
      if (it.key() == Control || it.value() == Control)
        it = FLast.erase(it);
      else
        ++it;
    }
  }

 private:
  // Focus may sit on an inner widget that no control attached; the nearest attached ancestor owns
  // it.
  static TWinControl* Owning(QWidget* W) {
    while (W && !ControlOf(W)) W = W->parentWidget();
    return W ? ControlOf(W) : nullptr;
  }
  void FocusChanged(QWidget*, QWidget* Now) {
    TWinControl* now = Owning(Now);
    // When focus leaves the program or goes to a foreign widget the stored control stays, so
    // coming back to it raises neither exit nor enter.
    if (!now) return;
    TCustomForm* form = GetParentForm(now);
    if (!form) return;
    // A form without an entry stands in as the old control itself, so the first focus raises
    // OnEnter on the chain below the form.
    TWinControl* old = FLast.value(form, form);
    if (old == now) return;
    // Stored before any handler runs, so a handler that moves the focus again starts from this
    // control.
    FLast[form] = now;
    // Focus on the form's own surface leaves ActiveControl as it was.
    if (now != form) form->SetActiveControl(now);
    std::vector<TWinControl*> exits, enters;
    // From edit E1 in panel P1 to edit E2 in panel P2, exits holds E1, P1 and enters holds E2, P2;
    // both walks stop at the form, which contains the two.
    for (TWinControl* c = old; c && !c->ContainsControl(now); c = c->Parent()) exits.push_back(c);
    for (TWinControl* c = now; c && !c->ContainsControl(old); c = c->Parent()) enters.push_back(c);
    // References to the whole exit chain are taken before the first DoExit, since any handler may
    // destroy a control further along.
    std::vector<std::weak_ptr<void>> alive;
    for (TWinControl* c : exits) alive.push_back(c->WeakRef());
    for (size_t i = 0; i < exits.size(); ++i)
      if (!alive[i].expired()) GuardedCall([&] { exits[i]->DoExit(); });
    alive.clear();
    for (TWinControl* c : enters) alive.push_back(c->WeakRef());
    // Walks backwards so that the outermost container is entered first: P2, then E2.
    for (size_t i = enters.size(); i-- > 0;)
      if (!alive[i].expired()) GuardedCall([&] { enters[i]->DoEnter(); });
  }
  // Form to the control in it that last had the focus. Kept per form, so switching windows does
  // not compare controls of different forms.
  QHash<TWinControl*, TWinControl*> FLast;
};

}  // namespace vclqt

using namespace vclqt;

// ---------------------------------------------------------------- TWinBackend

TWinBackend::~TWinBackend() { FocusTracker::Instance().Forget(FControl); }

// W is captured only as a key and not dereferenced when it dies; removing it keeps ControlOf from
// answering for a dead widget. A backend with separate outer and client widgets attaches both.
void TWinBackend::Attach(QWidget* W) {
  WidgetMap().insert(W, FControl);
  QObject::connect(W, &QObject::destroyed, [W] { WidgetMap().remove(W); });
  (void)FocusTracker::Instance();
}

void TWinBackend::ParentChanged() {
  QWidget* outer = Outer();
  QWidget* parent = ParentClient(FControl);
  if (outer->parentWidget() == parent) return;
  // setParent hides the widget and moves it to the new parent's origin, so bounds and visibility
  // must be applied again.
  outer->setParent(parent);
  BoundsChanged();
  VisibleChanged();
}

void TWinBackend::BoundsChanged() {
  QWidget* outer = Outer();
  outer->setGeometry(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
  // A move may come from the control's own paint (a panel that centres
  // itself); the pixels Qt carries along are not finished, so paint afresh.
  QPointer<QWidget> guard(outer);
  // Queued, so the update comes after a paint in progress and not within it. The guard turns null
  // if the widget is deleted meanwhile.
  QMetaObject::invokeMethod(
      outer,
      [guard] {
        if (guard) guard->update();
      },
      Qt::QueuedConnection);
}

// A widget without a parent is left alone, since showing it would open it as a window of its own.
void TWinBackend::VisibleChanged() {
  // A child shows with its parent; a hidden parent hides it anyway.
  if (Outer()->parentWidget()) Outer()->setVisible(FControl->Visible());
}

void TWinBackend::EnabledChanged() { Outer()->setEnabled(FControl->Enabled()); }

void TWinBackend::Invalidate(const TRect& R) {
  // Without the mark the paint would copy the old backing again. The whole backing is redrawn; R
  // only limits what reaches the screen.
  if (auto* surface = dynamic_cast<SurfaceWidget*>(Client())) surface->MarkDirty();
  Client()->update(R.Left, R.Top, R.Width(), R.Height());
}

void TWinBackend::Flush() {
  if (auto* surface = dynamic_cast<SurfaceWidget*>(Client())) surface->MarkDirty();
  // repaint() paints before it returns, while update() waits for the event loop.
  Client()->repaint();
}

void TWinBackend::FontChanged() { Client()->setFont(ToQFont(*FControl->Font())); }

bool TWinBackend::HasFocus() const { return Client()->hasFocus(); }

void TWinBackend::SetFocus() {
  // Keyboard input reaches a focused widget only in the active window, so the window is activated
  // first.
  Client()->activateWindow();
  Client()->setFocus(Qt::OtherFocusReason);
}

void TWinBackend::TabOrderChanged() {
  // Qt's chain follows creation; order the siblings by their stored tab order.
  TWinControl* parent = FControl->Parent();
  if (!parent) return;
  std::vector<TWinControl*> siblings;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)); w && w->HandleAllocated()) siblings.push_back(w);
  // Siblings with equal tab orders keep their order in Controls: A, B, C with orders 2, 0, 0
  // become B, C, A, linked below as B to C and C to A.
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->StoredTabOrder() < b->StoredTabOrder(); });
  for (size_t i = 1; i < siblings.size(); ++i)
    QWidget::setTabOrder(siblings[i - 1]->Backend()->Outer(), siblings[i]->Backend()->Outer());
}

void TWinBackend::Raise() { Outer()->raise(); }
void TWinBackend::Lower() { Outer()->lower(); }

// ---------------------------------------------------------------- surface

SurfaceWidget::SurfaceWidget(TWinControl* Control, QWidget* Parent) : QWidget(Parent), FControl(Control) {
  // Qt erases nothing before a paint, so the surface itself must cover what it is asked to paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Moves must arrive with no button down, or window-less children would get no enter and leave
  // messages while the pointer crosses the surface.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

// Raises the application's OnFirstPaint for the form of window Top once every
// visible, unobscured surface in that window has painted and gone to the screen.
static void ReportFirstPaint(QWidget* Top) {
  // The mark sits on the window as a dynamic property, so the event is raised once per window.
  static const char* const kReported = "vclFirstPaintReported";
  if (Top->property(kReported).toBool()) return;
  auto* form = dynamic_cast<TCustomForm*>(ControlOf(Top));
  if (!form) return;
  // One visible surface still waiting for its paint ends the attempt; that surface's own first
  // paint tries again. Hidden or fully covered surfaces do not count, since their paint may never
  // come.
  for (QWidget* w : Top->findChildren<QWidget*>()) {
    auto* surface = dynamic_cast<SurfaceWidget*>(w);
    if (!surface || surface->window() != Top || surface->Painted()) continue;
    if (surface->isVisible() && !surface->visibleRegion().isEmpty()) return;
  }
  // Set before the queued call, so another first paint in between cannot queue a second one.
  Top->setProperty(kReported, true);
  // Paint events come before the flush to the screen: raise the event after it.
  QMetaObject::invokeMethod(
      Top,
      [form, alive = form->WeakRef()] {
        if (!alive.expired() && Application) GuardedCall([&] { Application->OnFirstPaint()(form); });
      },
      Qt::QueuedConnection);
}

// failed starts true and is cleared only when PaintWindow returns normally, so an exception caught
// by the guard leaves it set. FInPaint keeps MarkDirty from lifting the failure while the control
// draws.
bool SurfaceWidget::PaintControl(TBitmap& Target, const TRect& Clip) {
  bool failed = true;
  FInPaint = true;
  GuardedCall([&] {
    FControl->PaintWindow(Target, Clip);
    failed = false;
  });
  FInPaint = false;
  if (failed) FPaintFailed = true;
  return !failed;
}

void SurfaceWidget::Render() {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  // A resized bitmap no longer holds a valid picture, so a size change alone forces a redraw.
  if (FBacking.Width() != w || FBacking.Height() != h) {
    FBacking.SetSize(w, h);
    FDirty = true;
  }
  if (!FDirty || FPaintFailed) return;
  // Cleared before painting, so an invalidation made by the paint itself still leads to another
  // one.
  FDirty = false;
  PaintControl(FBacking, Rect(0, 0, w, h));
}

// False is returned only before anything is drawn, so the caller can fall back to the backing
// bitmap. A failed control paint still gives true, because the face colour has been filled in.
bool SurfaceWidget::PaintDirect(QPainter& Painter, const QRegion& Region) {
  QPaintEngine* engine = Painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  // The translation is the surface's place in the frame buffer: below a menu bar 24 pixels high, y
  // is 24 and drawing starts 24 rows down.
  const QTransform t = Painter.deviceTransform();
  const int x = static_cast<int>(t.dx()), y = static_cast<int>(t.dy());
  // A 32-bit buffer in our byte order, without scaling, whose rows follow one another.
  const bool layout = image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
                      image->format() == QImage::Format_ARGB32_Premultiplied;
  // The attached bitmap assumes rows of exactly width() pixels. An 800 by 600 surface at y 24
  // needs a buffer 800 pixels wide with 3200 bytes a row and at least 624 rows.
  if (!layout || image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate || x != 0 || y < 0 ||
      width() != image->width() || image->bytesPerLine() != image->width() * 4 || y + height() > image->height())
    return false;
  // constBits: the frame buffer must not be detached into a copy.
  auto* row = reinterpret_cast<uint32_t*>(
      const_cast<uchar*>(image->constBits() + static_cast<qsizetype>(y) * image->bytesPerLine()));
  TBitmap view;
  view.AttachPixels(row, width(), height());
  auto alive = FControl->WeakRef();
  // Only inside the region: outside it lie child windows Qt will not paint again.
  for (const QRect& r : Region) {
    if (alive.expired()) return true;
    // QRect's right and bottom are inclusive, the clip's are not: a rectangle at 10, 5 of size 20
    // by 10 has right 29 and bottom 14 and gives 10, 5, 30, 15.
    const TRect clip = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // After a failure the face alone stands in until the control changes.
    if (FPaintFailed || !PaintControl(view, clip)) {
      // Still true, so the caller does not go on to render a destroyed control.
      if (alive.expired()) return true;
      // A paint that threw may have left its own origin and clip on the canvas; the fill needs the
      // surface's coordinates.
      view.Canvas()->SetOrigin(0, 0);
      view.Canvas()->SetClipRect(clip);
      view.Canvas()->Brush()->SetStyle(bsSolid);
      view.Canvas()->Brush()->SetColor(FControl->Color());
      view.Canvas()->FillRect(clip);
    }
    // Our fourth byte is no alpha; the frame buffer's may be: make it opaque.
    const QRect c = r.intersected(rect());
    // A pixel 0x00336699 becomes 0xFF336699. The intersection with rect() keeps the loop inside
    // the surface's rows.
    for (int yy = c.top(); yy <= c.bottom(); ++yy) {
      uint32_t* p = row + static_cast<size_t>(yy) * width();
      for (int xx = c.left(); xx <= c.right(); ++xx) p[xx] |= 0xFF000000u;
    }
  }
  return true;
}

void SurfaceWidget::paintEvent(QPaintEvent* E) {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  auto alive = FControl->WeakRef();
  QPainter painter(this);
  if (!FDirect || !PaintDirect(painter, E->region())) {
    Render();
    if (alive.expired()) return;
    // The image borrows the backing's memory without copying, so the backing must stay unchanged
    // until it is drawn. Format_RGB32 ignores the fourth byte.
    QImage image(reinterpret_cast<const uchar*>(FBacking.ScanLine(0)), w, h, w * 4, QImage::Format_RGB32);
    painter.drawImage(0, 0, image);
  }
  if (alive.expired()) return;
  painter.end();
  // Runs once per surface; the last visible one to get here completes the window's first paint.
  if (!FPainted) {
    FPainted = true;
    if (Application && Application->OnFirstPaint()) ReportFirstPaint(window());
  }
}

// Never null: where no window-less child lies, the surface's own control takes the event.
TControl* SurfaceWidget::Target(const QPoint& P) const {
  TControl* child = FControl->ControlAtPos({P.x(), P.y()});
  if (child && !dynamic_cast<TWinControl*>(child)) return child;
  return FControl;
}

void SurfaceWidget::mousePressEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  TControl* target = Target(p);
  if (!target->Enabled()) return;
  // Remembered so that the release goes to the control that was pressed, even if the pointer has
  // left it.
  FCaptured = target;
  FCapturedAlive = target->WeakRef();
  // Window-less children get their own coordinates: a press at 35, 12 on a child at 30, 10 arrives
  // as 5, 2.
  const TPoint o = target == FControl ? TPoint{0, 0} : TPoint{target->Left(), target->Top()};
  GuardedCall([&] {
    target->MouseDown(ButtonOf(E->button()), ShiftOf(E->modifiers(), E->buttons()), p.x() - o.X, p.y() - o.Y);
  });
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  TControl* target = Target(p);
  if (!target->Enabled()) return;
  // Qt sends this event in place of the second press, so the capture is set here too, or the
  // second release would find no target.
  FCaptured = target;
  FCapturedAlive = target->WeakRef();
  const TPoint o = target == FControl ? TPoint{0, 0} : TPoint{target->Left(), target->Top()};
  auto alive = target->WeakRef();
  // Without double clicks in its style a control takes the second press as a plain one.
  GuardedCall([&] {
    const TShiftState shift = ShiftOf(E->modifiers(), E->buttons());
    if (target->ControlStyle() & csDoubleClicks) {
      target->MouseDown(ButtonOf(E->button()), shift | ssDouble, p.x() - o.X, p.y() - o.Y);
      // MouseDown may have destroyed the target.
      if (!alive.expired()) target->DblClick();
    } else {
      target->MouseDown(ButtonOf(E->button()), shift, p.x() - o.X, p.y() - o.Y);
    }
  });
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  TControl* target = FCapturedAlive.expired() ? nullptr : FCaptured;
  FCaptured = nullptr;
  if (!target) return;
  // ScreenToClient of 0, 0 gives the negated screen origin. With the surface at 100, 100 and the
  // child at 130, 110 the differences are 30 and 10, so a release at 35, 12 becomes 5, 2.
  const TPoint o = target->ScreenToClient({0, 0});
  const TPoint mine = FControl->ScreenToClient({0, 0});
  // Coordinates relative to the captured control, wherever the release happens.
  const int x = p.x() - (mine.X - o.X), y = p.y() - (mine.Y - o.Y);
  GuardedCall([&] { target->MouseUp(ButtonOf(E->button()), ShiftOf(E->modifiers(), E->buttons()), x, y); });
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  TControl* target = Target(p);
  // Comes before the Enabled test, so disabled controls still get enter and leave but no
  // MouseMove.
  SetMouseControl(target);
  if (!target->Enabled()) return;
  const TPoint o = target == FControl ? TPoint{0, 0} : TPoint{target->Left(), target->Top()};
  GuardedCall([&] { target->MouseMove(ShiftOf(E->modifiers(), E->buttons()), p.x() - o.X, p.y() - o.Y); });
}

void SurfaceWidget::enterEvent(QEnterEvent* E) { SetMouseControl(Target(E->position().toPoint())); }

void SurfaceWidget::leaveEvent(QEvent*) {
  // Into a child widget, another window, or off every window of the program.
  SetMouseControl(ControlAtScreen(QCursor::pos()));
}

// The form gets Enter and Escape first, then the control's KeyPress, then Qt. QWidget's handler
// ignores the event, which makes Qt offer it to the parent widget.
void SurfaceWidget::keyPressEvent(QKeyEvent* E) {
  if (TCustomForm* form = GetParentForm(FControl)) {
    char key = 0;
    if (KeyToChar(E, key) && (key == 13 || key == 27)) {
      bool handled = false;
      GuardedCall([&] { handled = form->DialogKey(key); });
      if (handled) return;
    }
  }
  if (FilterKeyPress(FControl, this, E)) return;
  QWidget::keyPressEvent(E);
}

namespace {

class CustomBackend : public TWinBackend {
 public:
  // A new widget knows nothing of the control, so its state is copied here. Visibility comes last,
  // when the bounds are already in place.
  explicit CustomBackend(TWinControl* Control) : TWinBackend(Control) {
    FWidget = new SurfaceWidget(Control, ParentClient(Control));
    Attach(FWidget);
    FWidget->setFont(ToQFont(*Control->Font()));
    BoundsChanged();
    FWidget->setEnabled(Control->Enabled());
    VisibleChanged();
  }
  // Qt may already have deleted the widget along with its parent; the QPointer is then null and
  // the delete does nothing.
  ~CustomBackend() override { delete FWidget.data(); }
  QWidget* Client() const override { return FWidget; }

 private:
  QPointer<SurfaceWidget> FWidget;
};

// A top-level window: the frame, the menu bar, and the client surface below it.
class FormWindow : public QMainWindow {
 public:
  explicit FormWindow(TCustomForm* Form) : FForm(Form) {}
  TCustomForm* Form() const { return FForm; }

 protected:
  void closeEvent(QCloseEvent* E) override {
    // Ignored first, so Qt does not close the window itself: the form's Close decides, and the
    // window may be gone when it returns.
    E->ignore();
    GuardedCall([&] { FForm->Close(); });
  }
  void moveEvent(QMoveEvent* E) override {
    QMainWindow::moveEvent(E);
    Sync();
  }
  void resizeEvent(QResizeEvent* E) override {
    QMainWindow::resizeEvent(E);
    Sync();
  }
  void changeEvent(QEvent* E) override {
    QMainWindow::changeEvent(E);
    if (E->type() == QEvent::ActivationChange) {
      const bool active = isActiveWindow();
      auto alive = FForm->WeakRef();
      GuardedCall([&] { FForm->Perform(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0); });
      if (!alive.expired()) GuardedCall([&] { FForm->ActiveChanged(active); });
    }
  }
  void leaveEvent(QEvent* E) override {
    QMainWindow::leaveEvent(E);
    SetMouseControl(ControlAtScreen(QCursor::pos()));
  }

 public:
  // Set while either side applies bounds: the window's events then do not reach the form, and the
  // form's changes do not move the window again.
  bool FSyncing = false;
  // Tells the form where the window system put its frame.
  void Sync();

 private:
  TCustomForm* FForm;
};

class FormBackend : public TWinBackend {
 public:
  explicit FormBackend(TCustomForm* Form) : TWinBackend(Form), FForm(Form) {
    FWindow = new FormWindow(Form);
    FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    FClient = new SurfaceWidget(Form, FWindow);
    FClient->SetDirect(true);
    // The main window owns the surface from here on and lays it out below the menu bar.
    FWindow->setCentralWidget(FClient);
    Attach(FClient);
    Attach(FWindow);
    FWindow->setFont(ToQFont(*Form->Font()));
    ApplyStyle();
    TextChanged();
    MenuChanged();
  }
  ~FormBackend() override {
    // Detached while the menu bar still exists; deleting the window deletes the bar too.
    if (FMenuBackend) FMenuBackend->Detach();
    delete FWindow.data();
  }
  QWidget* Client() const override { return FClient; }
  QWidget* Outer() const override { return FWindow; }

  // Empty for forms: ApplyStyle chooses the window's parent, and Show and Hide control its
  // visibility.
  void ParentChanged() override {}
  void VisibleChanged() override {}
  void TextChanged() override { FWindow->setWindowTitle(QString::fromStdString(FForm->Caption())); }
  void SetFocus() override {
    FWindow->raise();
    FWindow->activateWindow();
    TWinControl* active = FForm->ActiveControl();
    if (active && active != FForm && active->HandleAllocated())
      active->Backend()->Client()->setFocus(Qt::OtherFocusReason);
    else
      FClient->setFocus(Qt::OtherFocusReason);
  }
  // A form counts as focused while its window is active, whichever child has the keyboard.
  bool HasFocus() const override { return FWindow->isActiveWindow(); }

  void BoundsChanged() override {
    if (FWindow->FSyncing) return;
    const TRect m = Margins();
    FWindow->FSyncing = true;
    FWindow->move(FForm->Left(), FForm->Top());
    // The form's size includes the frame, while Qt's excludes it but includes the menu bar, so
    // that height is added back. A height of 300 with frame 30 and 8 and menu 24 gives 300 - 54 -
    // 8 + 24 = 262.
    FWindow->resize(std::max(1, FForm->Width() - m.Left - m.Right),
                    std::max(1, FForm->Height() - m.Top - m.Bottom + MenuHeight()));
    FWindow->FSyncing = false;
  }

  // The frame of the window system, without the menu bar; none before the
  // window exists, since only the window system knows it.
  TRect FrameOnly() const {
    if (!FWindow->isVisible() && !FWindow->testAttribute(Qt::WA_WState_Created)) return {};
    const QRect frame = FWindow->frameGeometry();
    const QRect inner = FWindow->geometry();
    return Rect(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom());
  }
  int MenuHeight() const {
    // menuWidget() is asked because QMainWindow's menuBar() would create an empty bar.
    QMenuBar* bar = FWindow->menuWidget() ? qobject_cast<QMenuBar*>(FWindow->menuWidget()) : nullptr;
    // Before the bar is shown its size hint stands in, so the first sizing already leaves room for
    // the menu.
    if (!bar || !bar->isVisible()) return bar && FForm->Menu() ? bar->sizeHint().height() : 0;
    return bar->height();
  }
  // Frame plus menu bar: what lies between the outer edge and the client area.
  TRect Margins() const {
    TRect m = FrameOnly();
    m.Top += MenuHeight();
    return m;
  }

  void ApplyStyle() {
    Qt::WindowFlags flags = Qt::Window;
    const TBorderStyle border = FForm->BorderStyle();
    const bool tool = border == bsToolWindow || border == bsSizeToolWin;
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    // Stay-on-top and tool windows ride on the main window, which keeps them
    // above it on every window system.
    const bool transient = (tool || FForm->FormStyle() == fsStayOnTop) && main && main != FForm;
    // The main form cannot be its own parent, and without a main form the window stays
    // independent.
    if (transient) {
      main->HandleNeeded();
      FWindow->setParent(main->Backend()->Outer(), tool ? Qt::Tool : Qt::Window | Qt::Dialog);
      flags = tool ? Qt::Tool : (Qt::Window | Qt::Dialog);
    } else if (FWindow->parentWidget()) {
      FWindow->setParent(nullptr);
    }
    if (FForm->FormStyle() == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    if (border == bsDialog || border == bsSingle || border == bsToolWindow) flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (border == bsNone) flags |= Qt::FramelessWindowHint;
    flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (border == bsSizeable || border == bsSingle) flags |= Qt::WindowMinMaxButtonsHint;
    const bool shown = FWindow->isVisible();
    FWindow->setWindowFlags(flags);
    if (shown) FWindow->show();
  }

  void MenuChanged() {
    // The old backend lets go of its bar before setMenuBar or setMenuWidget discards that bar.
    if (FMenuBackend) {
      FMenuBackend->Detach();
      FMenuBackend.reset();
    }
    if (TMainMenu* menu = FForm->Menu()) {
      QMenuBar* bar = new QMenuBar(FWindow);
      FWindow->setMenuBar(bar);
      FMenuBackend = std::make_unique<TMenuBackend>(menu, bar);
    } else if (FWindow->menuWidget()) {
      FWindow->setMenuWidget(nullptr);
    }
  }

  void Show() {
    const TRect m = Margins();
    const bool maximised = FForm->WindowState() == wsMaximized;
    if (maximised) {
      // Without a window manager nothing would maximise the window: fill the
      // work area ourselves, and let a manager that is present maximise too.
      const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
      FWindow->FSyncing = true;
      // setGeometry takes the area inside the frame with the menu bar in it, so only the frame's
      // top is subtracted, not m.Top, which includes the menu.
      FWindow->setGeometry(area.left() + m.Left, area.top() + FrameOnly().Top, area.width() - m.Left - m.Right,
                           area.height() - FrameOnly().Top - m.Bottom);
      FWindow->FSyncing = false;
    }
    RenderBeforeShow();
    if (maximised)
      FWindow->showMaximized();
    else
      FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
  }

  // Draws every surface of the window before it is mapped, parents before
  // children, so that what a first paint does (a panel centring itself) is
  // done before anything reaches the screen, and the first frame is final.
  void RenderBeforeShow() {
    // The form learns its final bounds and the layout sizes the client surface before anything is
    // drawn, so the pictures match the window about to appear.
    FWindow->Sync();
    if (QLayout* layout = FWindow->layout()) layout->activate();
    auto alive = FForm->WeakRef();
    // Not findChildren<SurfaceWidget*>: without a meta-object of its own the
    // cast would let every widget through.
    for (QWidget* w : FWindow->findChildren<QWidget*>()) {
      if (alive.expired()) return;
      // Direct surfaces are left out because they normally paint into the window's own buffer.
      // isVisibleTo tells what will show once the window does; isVisible would be false for all of
      // them while it is hidden.
      auto* surface = dynamic_cast<SurfaceWidget*>(w);
      if (surface && !surface->Direct() && surface->window() == FWindow && surface->isVisibleTo(FWindow))
        surface->Render();
    }
  }
  void Hide() { FWindow->hide(); }
  void Activate() {
    FWindow->raise();
    FWindow->activateWindow();
  }

  FormWindow* Window() const { return FWindow; }

 private:
  TCustomForm* FForm;
  QPointer<FormWindow> FWindow;
  SurfaceWidget* FClient;
  std::unique_ptr<TMenuBackend> FMenuBackend;
};

void FormWindow::Sync() {
  if (FSyncing) return;
  auto* backend = static_cast<FormBackend*>(FForm->Backend());
  // Qt can send geometry events before the form has its backend.
  if (!backend) return;
  const QRect frame = frameGeometry();
  FSyncing = true;
  // Reports the outer frame, the measure BoundsChanged starts from. The guard also keeps an
  // exception from leaving FSyncing set, which would block later reports.
  GuardedCall([&] { FForm->FrameChanged(frame.left(), frame.top(), frame.width(), frame.height()); });
  FSyncing = false;
}

// The cast relies on forms getting their backend from CreateFormBackend. Null without a handle,
// which turns most of the functions below into no-ops.
FormBackend* BackendOf(const TCustomForm* Form) {
  return Form->HandleAllocated() ? static_cast<FormBackend*>(Form->Backend()) : nullptr;
}

}  // namespace

namespace vclqt {

std::unique_ptr<TWinBackend> CreateCustomBackend(TWinControl* Control) {
  return std::make_unique<CustomBackend>(Control);
}

std::unique_ptr<TWinBackend> CreateFormBackend(TCustomForm* Form) { return std::make_unique<FormBackend>(Form); }

void FormShow(TCustomForm* Form) {
  // Showing creates the window if need be; hiding, activating or restyling a form without one does
  // nothing.
  Form->HandleNeeded();
  BackendOf(Form)->Show();
}

void FormHide(TCustomForm* Form) {
  if (auto* b = BackendOf(Form)) b->Hide();
}

void FormActivate(TCustomForm* Form) {
  if (auto* b = BackendOf(Form)) b->Activate();
}

// A caption set before the window exists is not lost: the backend's constructor applies caption,
// style and menu itself.
void FormCaption(TCustomForm* Form) {
  if (auto* b = BackendOf(Form)) b->TextChanged();
}

void FormStyleChanged(TCustomForm* Form) {
  if (auto* b = BackendOf(Form)) b->ApplyStyle();
}

void FormMenuChanged(TCustomForm* Form) {
  if (auto* b = BackendOf(Form)) b->MenuChanged();
}

TRect FormFrameMargins(const TCustomForm* Form) {
  if (auto* b = BackendOf(Form)) return b->Margins();
  return {};
}

bool FormIsActive(const TCustomForm* Form) {
  auto* b = BackendOf(Form);
  return b && b->Window()->isActiveWindow();
}

}  // namespace vclqt
