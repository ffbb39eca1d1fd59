#include "qt/FirstPaint.h"

#include <QPointer>
#include <memory>
#include <utility>

#include "Forms.h"
#include "qt/Surface.h"

namespace vclqt {

namespace {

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

}  // namespace

void WatchFirstPaint(QWindow* Window) {
  static FirstPaintWatch watch;
  if (Window && Application && Application->OnFirstPaint()) Window->installEventFilter(&watch);
}

void SurfaceFirstShown(QWidget* Top) {
  if (!Application || !Application->OnFirstPaint()) return;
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

}  // namespace vclqt
