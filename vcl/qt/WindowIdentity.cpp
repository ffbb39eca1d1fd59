#include "qt/WindowIdentity.h"

#include <QtGui/qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>
#include <cerrno>

#include <xcb/xcb.h>

#include "qt/XWindow.h"

namespace vclqt {

namespace {

std::string gClass;
const uint32_t* gIcon = nullptr;
size_t gIconCount = 0;

// The icon as Qt takes it: each picture over the embedded pixels, copied
// once into a pixmap (some 24000 pixels in all).
QIcon EmbeddedIcon() {
  QIcon icon;
  for (size_t at = 0; at + 2 <= gIconCount;) {
    const uint32_t w = gIcon[at], h = gIcon[at + 1];
    if (w == 0 || h == 0 || w > 1024 || h > 1024 || (gIconCount - at - 2) / w < h) break;  // not a picture
    const QImage picture(reinterpret_cast<const uchar*>(gIcon + at + 2), static_cast<int>(w), static_cast<int>(h),
                         static_cast<qsizetype>(w) * 4, QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(picture));
    at += 2 + static_cast<size_t>(w) * h;
  }
  return icon;
}

// Sees each top-level X window made, after Qt has written its own class and
// before it maps the window, and writes the class over Qt's. The icon waits
// for the program's first paint on the screen: making it and writing it to each window
// cost the start some tenths of a millisecond, and a window manager shows
// an icon that comes after the mapping as well. Qt then writes it to every
// window, and to those made later as they are made.
class IdentityWriter : public QObject {
 public:
  explicit IdentityWriter(xcb_connection_t* C) : QObject(qApp), FConnection(C), FIconPending(gIcon != nullptr) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() == QEvent::Paint && FIconPending && OnScreen(Watched)) {
      FIconPending = false;
      // After the paint under way, which this event begins.
      QMetaObject::invokeMethod(
          this, [] { QGuiApplication::setWindowIcon(EmbeddedIcon()); }, Qt::QueuedConnection);
      return false;
    }
    if (E->type() != QEvent::PlatformSurface || gClass.empty() || !Watched->isWindowType()) return false;
    if (static_cast<QPlatformSurfaceEvent*>(E)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
      return false;
    auto* window = static_cast<QWindow*>(Watched);
    if (window->parent()) return false;
    // Instance and class, each ended by a zero.
    const std::string value = std::string(program_invocation_short_name) + '\0' + gClass + '\0';
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()), value.data());
    return false;
  }

 private:
  // A paint that reaches the screen: not the picture of a window not shown
  // yet, which its first frame is drawn from.
  static bool OnScreen(QObject* Watched) {
    auto* widget = qobject_cast<QWidget*>(Watched);
    return widget && widget->window()->isVisible();
  }
  xcb_connection_t* FConnection;
  bool FIconPending;
};

}  // namespace

void SetXWindowClass(const std::string& Class) { gClass = Class; }

void SetXWindowIcon(const uint32_t* Pictures, size_t Count) {
  gIcon = Count ? Pictures : nullptr;
  gIconCount = Count;
}

void InstallXWindowIdentity() {
  if (!OnX11() || (gClass.empty() && !gIcon)) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->connection()) qApp->installEventFilter(new IdentityWriter(x11->connection()));
}

}  // namespace vclqt

// Declared in QtWindowSystem.h.
void SetWindowIcon(const uint32_t* Pictures, size_t Count) { vclqt::SetXWindowIcon(Pictures, Count); }
