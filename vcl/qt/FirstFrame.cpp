// The window's first frame: everything drawn before it maps, so that what
// the screen shows first is final.
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "qt/FormFrame.h"
#include "qt/FormWindow.h"
#include "qt/Surface.h"
#include "qt/XWindow.h"

namespace vclqt {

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
    if (drawn && drawn->PixelsPerInch() != qRound(ratio * 96)) drawn = nullptr;
    if (drawn) {
      FFirstFrame->Add(at, drawn->ScanLine(0), drawn->DeviceWidth(), drawn->DeviceHeight(), drawn->DeviceWidth());
      continue;
    }
    // Drawn straight into pixels of the kind the X window takes, over the
    // form's colour, as the window's own paint draws them.
    QImage picture(QSize(p.R.Width(), p.R.Height()) * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor::fromRgb(0xFF000000u | ColorToRGB(FForm->Color())));
    {
      OffscreenRender offscreen;
      FWindow->render(&picture, QPoint(), QRegion(p.R.Left, p.R.Top, p.R.Width(), p.R.Height()),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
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

}  // namespace vclqt
