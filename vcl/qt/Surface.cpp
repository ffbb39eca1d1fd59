#include "qt/Surface.h"

#include <QPaintEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "Forms.h"
#include "qt/FirstPaint.h"
#include "qt/FrameBuffer.h"
#include "qt/StartupMeasures.h"
#include "qt/Text.h"

namespace vclqt {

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

namespace {

// The painter's frame buffer, when the canvas can write into it, made ready
// for that: waits for the prefault thread, which writes the same pages, and
// makes a buffer new to this process present in one call.
std::optional<FrameBuffer> PrepareFrameBuffer(QPainter& Painter) {
  FinishPrefault();
  std::optional<FrameBuffer> buffer = WritableFrameBuffer(Painter);
  if (buffer) MakeBufferPresentOnce(buffer->Pixels, buffer->Bytes());
  return buffer;
}

}  // namespace

bool SurfaceWidget::PaintDirect(QPainter& Painter, const QRegion& Region) {
  const std::optional<FrameBuffer> buffer = PrepareFrameBuffer(Painter);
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
  if (const std::optional<FrameBuffer> buffer = s == 1 ? PrepareFrameBuffer(Painter) : std::nullopt) {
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
    SurfaceFirstShown(window());
  }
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
