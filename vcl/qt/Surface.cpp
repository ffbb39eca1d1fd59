#include "qt/Surface.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

#include "Forms.h"
#include "Input.h"
#include "qt/HelperThread.h"
#include "qt/Text.h"
#include "qt/XWindow.h"

namespace vclqt {

namespace {

TMouseButton ButtonOf(Qt::MouseButton B) {
  switch (B) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

// The painter's frame buffer, when the canvas can write into it as it is:
// 32-bit pixels in our byte order, one device pixel for each logical one,
// rows one after another, and the painter only moved, not scaled.
struct FrameBuffer {
  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int X = 0, Y = 0;  // where the widget's top-left corner lies in it
  // A window's own buffer that reaches an X server as it is, for a window
  // without alpha (24 bits a pixel): the server has no use for a fourth byte.
  bool FourthByteUnused = false;
};

// Pages of a window's buffer made present on the second thread while the
// program gets the window ready; the buffer is not drawn on until the
// thread has ended.
std::thread& PrefaultThread() {
  static std::thread thread;
  return thread;
}

// Set while the thread is asked to end at once.
std::atomic<bool> gPrefaultStop{false};

// The buffer the thread works on and how far it got: the thread writes Reached
// as it ends, and the thread that joins it reads it after.
struct PrefaultJob {
  uchar* Bits = nullptr;
  size_t Bytes = 0;
  size_t Reached = 0;
};
PrefaultJob gPrefault;

// The buffers whose pages were made present lately, newest first: windows
// take turns at painting, and a buffer already present needs no second pass.
bool SeenBuffer(const void* Pixels, size_t Bytes) {
  struct Seen {
    const void* Pixels;
    size_t Bytes;
  };
  static std::array<Seen, 16> seen{};
  auto it =
      std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.Pixels == Pixels && s.Bytes == Bytes; });
  const bool found = it != seen.end();
  if (!found) it = seen.end() - 1;
  std::rotate(seen.begin(), it, it + 1);
  seen.front() = {Pixels, Bytes};
  return found;
}

// With Stop, gives up as soon as it is set, and the pages not reached yet are
// left to the caller. Returns how many bytes from From it made present.
size_t MakePresent(uchar* From, size_t Bytes, const std::atomic<bool>* Stop = nullptr) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // A few pages at a time: while the kernel fills a range it holds the
  // process's memory map, and a thread that wants memory of its own
  // meanwhile would wait for the whole buffer.
  const size_t step = 16 * page;
  const auto end = reinterpret_cast<uintptr_t>(From) + Bytes;
  volatile uchar* p = From;
  size_t i = 0;
  for (auto at = reinterpret_cast<uintptr_t>(From) & ~(uintptr_t{page} - 1); at < end; at += step) {
    if (Stop && Stop->load(std::memory_order_relaxed)) return std::min(i, Bytes);
    const uintptr_t to = std::min<uintptr_t>(end, at + step);
#ifdef MADV_POPULATE_WRITE
    // Advice only: a system that cannot take it faults the pages in below.
    (void)madvise(reinterpret_cast<void*>(at), to - at, MADV_POPULATE_WRITE);
#endif
    // Written once each, with the byte they hold: some virtual machines map
    // a page for the process only at its first write, at a cost far above
    // the drawing's.
    for (; i < Bytes && reinterpret_cast<uintptr_t>(From) + i < to; i += page) p[i] = p[i];
  }
  if (Bytes) p[Bytes - 1] = p[Bytes - 1];
  return Bytes;
}

// Stops the thread, if one runs, and waits for it. With Complete, a paint is
// due: the pages it did not reach are made present now, in one call, rather
// than by the drawing one page at a time.
void StopPrefault(bool Complete) {
  if (!PrefaultThread().joinable()) return;
  gPrefaultStop = true;
#ifdef SCHED_IDLE
  // Waited for now, perhaps halfway through a chunk, the thread runs as any
  // other: left to idle cores only, it could wait for one while this thread
  // waits for it.
  const sched_param normal{};
  (void)pthread_setschedparam(PrefaultThread().native_handle(), SCHED_OTHER, &normal);
#endif
  PrefaultThread().join();
  gPrefaultStop = false;
  const PrefaultJob job = std::exchange(gPrefault, {});
  if (Complete && job.Reached < job.Bytes) MakePresent(job.Bits + job.Reached, job.Bytes - job.Reached);
}

// Ends the prefault at the first event on which Qt may draw into the buffer,
// replace it or free it: an exposure of the window (until the first one Qt
// neither draws nor resizes the buffer, whatever updates and resizes come),
// an update, a hide or close, the end of the native window, or the widget
// leaving its place as a window. Other events (a cursor change, the show, the
// resize and state change of a maximised window) come while the program
// waits for the server to map the window, which is when the prefault gets
// most of its work done.
class PrefaultWatch : public QObject {
 public:
  void Watch(QWidget* Window) {
    Forget();
    FWidget = Window;
    FWindow = Window->windowHandle();
    FWidget->installEventFilter(this);
    if (FWindow) FWindow->installEventFilter(this);
  }
  bool eventFilter(QObject* Object, QEvent* E) override {
    if (Ends(E->type(), Object == FWindow)) {
      Forget();
      StopPrefault(E->type() == QEvent::Expose || E->type() == QEvent::UpdateRequest);
    }
    return false;
  }

 private:
  static bool Ends(QEvent::Type Type, bool OnWindow) {
    if (!OnWindow) return Type == QEvent::ParentAboutToChange;
    switch (Type) {
      case QEvent::Expose:
      case QEvent::UpdateRequest:
      case QEvent::Hide:
      case QEvent::Close:
      case QEvent::PlatformSurface:
      case QEvent::ScreenChangeInternal: return true;
      default: return false;
    }
  }
  void Forget() {
    if (FWidget) FWidget->removeEventFilter(this);
    if (FWindow) FWindow->removeEventFilter(this);
    FWidget = nullptr;
    FWindow = nullptr;
  }
  QPointer<QWidget> FWidget;
  QPointer<QWindow> FWindow;
};

std::optional<FrameBuffer> FrameBufferOf(QPainter& Painter) {
  FinishPrefault();
  QPaintEngine* engine = Painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  const QTransform t = Painter.deviceTransform();
  const bool layout = image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
                      image->format() == QImage::Format_ARGB32_Premultiplied;
  if (!layout || image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate ||
      image->bytesPerLine() != qsizetype{4} * image->width())
    return std::nullopt;
  FrameBuffer b;
  // constBits: the frame buffer must not be detached into a copy.
  b.Pixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constBits()));
  b.Width = image->width();
  b.Height = image->height();
  b.X = static_cast<int>(t.dx());
  b.Y = static_cast<int>(t.dy());
  if (OnX11() && Painter.device()->devType() == QInternal::Widget) {
    // Qt keeps such a buffer in a format with alpha whose bytes are the same.
    const QWidget* window = static_cast<QWidget*>(Painter.device())->window();
    QBackingStore* store = window->backingStore();
    b.FourthByteUnused = store && store->paintDevice() == device && window->windowHandle() &&
                         !window->windowHandle()->format().hasAlpha();
  }
  // A window's buffer is new memory at its first paint, which then touches
  // every page of it, each a fault of its own: made present in one call, the
  // pages cost a fraction of that (a large share of start-up on virtual
  // machines, where a fault is dear). Done once for each buffer.
  const auto bytes = static_cast<size_t>(image->sizeInBytes());
  if (!SeenBuffer(b.Pixels, bytes)) MakePresent(reinterpret_cast<uchar*>(b.Pixels), bytes);
  return b;
}

// A form whose first complete paint is painted and not told yet.
QPointer<QWidget> gFirstPaintTop;
std::weak_ptr<void> gFirstPaintAlive;

void RaiseFirstPaint() {
  const QPointer<QWidget> top = std::exchange(gFirstPaintTop, nullptr);
  const std::weak_ptr<void> alive = std::exchange(gFirstPaintAlive, {});
  auto* form = top ? dynamic_cast<TCustomForm*>(ControlOf(top)) : nullptr;
  if (!form || alive.expired() || !Application || !Application->OnFirstPaint()) return;
  GuardedCall([&] { Application->OnFirstPaint()(form); });
}

// Lets a window handle its exposures and updates, whose paint goes to the
// screen before the handling ends, then tells of a first paint completed in
// it: at once, not behind what else the window system has sent meanwhile
// (the activation that follows the mapping, whose handler may do much).
class FirstPaintWatch : public QObject {
 public:
  bool eventFilter(QObject* Window, QEvent* E) override {
    if (E->type() != QEvent::Expose && E->type() != QEvent::UpdateRequest) return false;
    const QPointer<QObject> alive = Window;
    Window->event(E);
    if (alive && gFirstPaintTop && gFirstPaintTop->windowHandle() == Window) {
      Window->removeEventFilter(this);
      RaiseFirstPaint();
    }
    return true;
  }
};

// Raises the application's OnFirstPaint for the form of window Top once every
// visible, unobscured surface in that window has painted and gone to the screen.
void ReportFirstPaint(QWidget* Top) {
  static const char* const kReported = "vclFirstPaintReported";
  if (Top->property(kReported).toBool()) return;
  auto* form = dynamic_cast<TCustomForm*>(ControlOf(Top));
  if (!form) return;
  for (QWidget* w : Top->findChildren<QWidget*>()) {
    auto* surface = dynamic_cast<SurfaceWidget*>(w);
    if (!surface || surface->window() != Top || surface->Painted()) continue;
    if (surface->isVisible() && !surface->visibleRegion().isEmpty()) return;
  }
  Top->setProperty(kReported, true);
  // Paint events come before the flush to the screen: the event is raised
  // after it, by the watch on the window, or else from the event loop.
  gFirstPaintTop = Top;
  gFirstPaintAlive = form->WeakRef();
  QMetaObject::invokeMethod(
      Top, [] { RaiseFirstPaint(); }, Qt::QueuedConnection);
}

}  // namespace

void PrefaultWindowBuffer(QWidget* Window) {
  FinishPrefault();
  if (!Window->isWindow() || !Window->testAttribute(Qt::WA_WState_Created) || !Window->windowHandle()) return;
  QBackingStore* store = Window->backingStore();
  if (!store) return;
  // The size the first paint would give it: made now, the buffer stays.
  if (store->size() != Window->size()) store->resize(Window->size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  auto* image = static_cast<QImage*>(device);
  auto* bits = const_cast<uchar*>(image->constBits());
  const auto bytes = static_cast<size_t>(image->sizeInBytes());
  if (image->isNull() || SeenBuffer(bits, bytes)) return;
  static PrefaultWatch watch;
  watch.Watch(Window);
  gPrefault = {bits, bytes, 0};
  PrefaultThread() =
      StartHelperThread([] { gPrefault.Reached = MakePresent(gPrefault.Bits, gPrefault.Bytes, &gPrefaultStop); });
#ifdef SCHED_IDLE
  // Only on a core with nothing else to do: the program's own thread and
  // the X server, which get the window ready, come first, and the paint
  // does not wait for the pages this thread has not reached. Set here, not
  // by the thread itself: StopPrefault's return to the normal class must
  // come after this, or a thread that started late would idle while it is
  // waited for.
  const sched_param none{};
  (void)pthread_setschedparam(PrefaultThread().native_handle(), SCHED_IDLE, &none);
#endif
}

void FinishPrefault() { StopPrefault(false); }

void WatchFirstPaint(QWindow* Window) {
  static FirstPaintWatch watch;
  if (Window && Application && Application->OnFirstPaint()) Window->installEventFilter(&watch);
}

namespace {

int gOffscreen = 0;

// The density of a widget's backing: its screen's own, fractional ratios
// included, so that the backing's pixels are the screen's.
int BackingScale(const QWidget* W) {
  const qreal ratio = W->devicePixelRatioF();
  if (!(ratio > 1.0)) return 96;
  return std::clamp(qRound(ratio * 96), 96, 768);
}

}  // namespace

OffscreenRender::OffscreenRender() { ++gOffscreen; }
OffscreenRender::~OffscreenRender() { --gOffscreen; }
bool OffscreenRender::Active() { return gOffscreen > 0; }

SurfaceWidget::SurfaceWidget(TWinControl* Control, QWidget* Parent) : QWidget(Parent), FControl(Control) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  // No focus by a click or Tab of Qt's own: the core decides where a press
  // puts the keyboard (DeliverButtonDown), and a surface shows no focus.
  setFocusPolicy(Qt::NoFocus);
  // The layer draws with its own colours, whether the window is active or
  // not: with one palette for both, Qt does not repaint the whole surface
  // each time its window gains or loses the activation.
  QPalette same = palette();
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    same.setBrush(QPalette::Inactive, r, same.brush(QPalette::Active, r));
  }
  setPalette(same);
}

bool SurfaceWidget::PaintControl(TBitmap& Target, const TRect& Clip, const TPoint& Origin) {
  bool failed = true;
  FInPaint = true;
  GuardedCall([&] {
    FControl->PaintWindow(Target, Clip, Origin);
    failed = false;
  });
  FInPaint = false;
  if (failed) FPaintFailed = true;
  return !failed;
}

void SurfaceWidget::AddPending(const TRect& R) {
  if (R.IsEmpty() || FStale) return;
  TRect merged = R;
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = FPending.begin(); it != FPending.end(); ++it)
      if (!IntersectRect(*it, merged).IsEmpty()) {
        merged = UnionRect(merged, *it);
        FPending.erase(it);
        grew = true;
        break;
      }
  }
  FPending.push_back(merged);
  // Many scattered changes: one rectangle around them all costs less to keep.
  if (FPending.size() > 16) {
    TRect all = FPending.front();
    for (const TRect& r : FPending) all = UnionRect(all, r);
    FPending.assign(1, all);
  }
}

void SurfaceWidget::Invalidate(const TRect& R) {
  ChangedOutsidePaint();
  AddPending(R);
  const QRect q(R.Left, R.Top, R.Width(), R.Height());
  FUnshown += q;
  update(q);
}

void SurfaceWidget::InvalidateAll() {
  ChangedOutsidePaint();
  FStale = true;
  FPending.clear();
  FUnshown = QRegion(rect());
  update();
}

void SurfaceWidget::PaintPending() {
  if (!FUnshown.isEmpty()) repaint(FUnshown);
}

void SurfaceWidget::Render() {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  // The window may have moved to a screen of another density.
  if (const int scale = BackingScale(this); scale != FBacking.PixelsPerInch()) {
    FBacking.SetPixelsPerInch(scale);
    FStale = true;
  }
  if (FBacking.Width() != w || FBacking.Height() != h) {
    FBacking.SetSize(w, h);
    FStale = true;
  }
  if (FPaintFailed) return;
  // Taken out first: what the control invalidates while it paints waits for the next paint.
  std::vector<TRect> parts;
  if (FStale)
    parts.push_back(Rect(0, 0, w, h));
  else
    parts.swap(FPending);
  FStale = false;
  FPending.clear();
  auto alive = FControl->WeakRef();
  for (const TRect& r : parts) {
    if (alive.expired()) return;
    if (!PaintControl(FBacking, r, TPoint{})) {
      // Whatever the failed paint left is redrawn whole after the next change.
      FStale = true;
      return;
    }
  }
}

const TBitmap* SurfaceWidget::WholePicture() const {
  if (FDirect || FStale || !FPending.empty() || FPaintFailed || FBacking.Width() != width() ||
      FBacking.Height() != height())
    return nullptr;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisibleTo(this)) return nullptr;
  return &FBacking;
}

bool SurfaceWidget::PaintDirect(QPainter& Painter, const QRegion& Region) {
  const std::optional<FrameBuffer> buffer = FrameBufferOf(Painter);
  if (!buffer) return false;
  uint32_t* const pixels = buffer->Pixels;
  const int x = buffer->X, y = buffer->Y, width = buffer->Width;
  // The part of the widget that the buffer holds (it may hold only a part).
  const QRect inBuffer = rect().intersected(QRect(-x, -y, width, buffer->Height));
  TBitmap view;
  view.AttachPixels(pixels, width, buffer->Height);
  const TPoint origin{-x, -y};
  auto alive = FControl->WeakRef();
  // Only inside the region: outside it lie child windows Qt will not paint again.
  for (const QRect& part : Region) {
    if (alive.expired()) return true;
    const QRect r = part.intersected(inBuffer);
    if (r.isEmpty()) continue;
    const TRect clip = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // After a failure the face alone stands in until the control changes.
    if (FPaintFailed || !PaintControl(view, clip, origin)) {
      if (alive.expired()) return true;
      view.Canvas()->SetOrigin(x, y);
      view.Canvas()->SetClipRect(clip);
      view.Canvas()->Brush()->SetStyle(bsSolid);
      view.Canvas()->Brush()->SetColor(FControl->Color());
      view.Canvas()->FillRect(clip);
    }
    // Our fourth byte is no alpha; the frame buffer's may be: make it opaque.
    if (buffer->FourthByteUnused) continue;
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
      uint32_t* p = pixels + static_cast<size_t>(yy + y) * width + x;
      for (int xx = r.left(); xx <= r.right(); ++xx) p[xx] |= 0xFF000000u;
    }
  }
  return true;
}

void SurfaceWidget::CopyBacking(QPainter& Painter, const QRegion& Region) {
  // The fourth byte of our pixels is no alpha, and a window system that
  // composes windows (Wayland) would take it for one: what reaches it is
  // opaque. Our own bytes stay as they are. Only the region goes, each of its
  // rectangles on its own.
  const int s = FBacking.Scale();
  const QRect held = rect().intersected(QRect(0, 0, FBacking.Width(), FBacking.Height()));
  // Into a frame buffer the canvas can write, the rows go straight: no
  // picture in between to allocate and copy once more.
  if (const std::optional<FrameBuffer> buffer = s == 1 ? FrameBufferOf(Painter) : std::nullopt) {
    const QRect inBuffer = held.intersected(QRect(-buffer->X, -buffer->Y, buffer->Width, buffer->Height));
    for (const QRect& part : Region) {
      const QRect r = part.intersected(inBuffer);
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint32_t* src = FBacking.ScanLine(y) + r.left();
        uint32_t* dst = buffer->Pixels + static_cast<size_t>(y + buffer->Y) * buffer->Width + buffer->X + r.left();
        for (int x = 0; x < r.width(); ++x) dst[x] = src[x] | 0xFF000000u;
      }
    }
    return;
  }
  // On a dense screen the backing's pixels are the screen's: the painter
  // works in device pixels, its origin on the whole device pixel nearest to
  // the widget's, and each rectangle goes 1:1, a device pixel wider each way
  // so that the edge pixels the screen shares with the next rectangle are set.
  const QRect device(0, 0, FBacking.DeviceWidth(), FBacking.DeviceHeight());
  if (s != 1) {
    const QPointF at = Painter.deviceTransform().map(QPointF(0, 0));
    Painter.setWorldTransform(QTransform::fromTranslate(qRound(at.x()), qRound(at.y())) *
                              Painter.deviceTransform().inverted());
  }
  for (const QRect& part : Region) {
    const QRect r = part.intersected(held);
    if (r.isEmpty()) continue;
    // The same rectangle in the backing's device pixels.
    const QRect d = s == 1 ? r
                           : QRect(QPoint(FBacking.DeviceX(r.left()) - 1, FBacking.DeviceY(r.top()) - 1),
                                   QPoint(FBacking.DeviceX(r.right() + 1), FBacking.DeviceY(r.bottom() + 1)))
                                 .intersected(device);
    if (d.isEmpty()) continue;
    if (FOpaque.width() < d.width() || FOpaque.height() < d.height())
      FOpaque =
          QImage(std::max(FOpaque.width(), d.width()), std::max(FOpaque.height(), d.height()), QImage::Format_RGB32);
    for (int y = 0; y < d.height(); ++y) {
      const uint32_t* src = FBacking.ScanLine(d.top() + y) + d.left();
      auto* dst = reinterpret_cast<uint32_t*>(FOpaque.scanLine(y));
      for (int x = 0; x < d.width(); ++x) dst[x] = src[x] | 0xFF000000u;
    }
    Painter.drawImage(d.topLeft(), FOpaque, QRect(0, 0, d.width(), d.height()));
  }
}

void SurfaceWidget::paintEvent(QPaintEvent* E) {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  const bool offscreen = OffscreenRender::Active();
  if (!offscreen) FUnshown -= E->region();
  auto alive = FControl->WeakRef();
  QPainter painter(this);
  if (FDirect && PaintDirect(painter, E->region())) {
    // The backing missed this paint: should it be needed again, all of it is redrawn.
    FStale = true;
    FPending.clear();
  } else {
    Render();
    if (alive.expired()) return;
    CopyBacking(painter, E->region());
  }
  if (alive.expired()) return;
  painter.end();
  if (offscreen) return;
  // After the flush to the screen that follows this paint.
  if (FAfterPaint) QMetaObject::invokeMethod(this, std::exchange(FAfterPaint, nullptr), Qt::QueuedConnection);
  if (!FPainted) {
    FPainted = true;
    if (Application && Application->OnFirstPaint()) ReportFirstPaint(window());
  }
}

// Each pointer event goes to the core as it came; the core finds the control.
void SurfaceWidget::mousePressEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  DeliverButtonDown(FControl, ButtonOf(E->button()), ShiftOf(E->modifiers(), E->buttons()), {p.x(), p.y()}, false);
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  DeliverButtonDown(FControl, ButtonOf(E->button()), ShiftOf(E->modifiers(), E->buttons()), {p.x(), p.y()}, true);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  DeliverButtonUp(FControl, ButtonOf(E->button()), ShiftOf(E->modifiers(), E->buttons()), {p.x(), p.y()});
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  DeliverPointerMove(FControl, {p.x(), p.y()}, ShiftOf(E->modifiers(), E->buttons()));
}

void SurfaceWidget::enterEvent(QEnterEvent* E) {
  // Qt tells every widget from the window down to the one under the pointer.
  // Where a child widget (another control's) lies under it, that one is told
  // next: taking this control for a moment would make the pointer leave the
  // child's control and enter it again.
  const QPoint p = E->position().toPoint();
  if (QWidget* child = childAt(p); child && OwningControl(child) != FControl) return;
  DeliverPointerEnter(FControl, TPoint{p.x(), p.y()});
}

void SurfaceWidget::leaveEvent(QEvent*) {
  // Into a child widget, another window, or off every window of the program.
  DeliverPointerLeave(FControl);
}

void SurfaceWidget::keyPressEvent(QKeyEvent* E) {
  if (FilterKeyPress(FControl, this, E)) return;
  QWidget::keyPressEvent(E);
}

// ---------------------------------------------------------------- SurfaceWindow

SurfaceWindow::SurfaceWindow(TWinControl* Control) : WidgetWindow(Control) {
  FWidget = new SurfaceWidget(Control, ParentClient(Control));
  Attach(FWidget);
  FWidget->setFont(ToQFont(*Control->Font()));
  PlaceWidget();
  FWidget->setEnabled(Control->Enabled());
  ShowOrHide();
}

SurfaceWindow::~SurfaceWindow() { delete FWidget.data(); }

void SurfaceWindow::Invalidate(const TRect& R) { FWidget->Invalidate(R); }

void SurfaceWindow::Flush() { FWidget->PaintPending(); }

}  // namespace vclqt
