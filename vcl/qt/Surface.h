// The custom-drawn surface: a widget that shows a control the layer paints
// itself (a form's client area, a panel, the board image), with its backing
// and what is invalidated in it. Its input is translated in SurfaceInput.cpp.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <vector>

#include "Graphics.h"
#include "qt/WidgetWindow.h"

namespace vclqt {

// One backing bitmap, painted by the control and its window-less children,
// then copied to the screen at once.
class SurfaceWidget : public QWidget {
 public:
  SurfaceWidget(TWinControl* Control, QWidget* Parent);
  TWinControl* Control() const { return FControl; }
  // Has reached the screen at least once.
  bool Painted() const { return FPainted; }
  // A rectangle of the control's picture changed: the next paint draws that
  // part anew into the backing and copies it to the screen. A paint the
  // window system asks for without a change only copies the backing again.
  // A paint that failed is tried again only after such a change, not on the
  // repaint that the report of its failure causes.
  void Invalidate(const TRect& R);
  void InvalidateAll();
  // Paints what has been invalidated and not yet shown, now.
  void PaintPending();
  // Brings the backing bitmap up to date with the control.
  void Render();
  // The backing bitmap when it is up to date and is all the widget shows
  // (no child widgets on it); otherwise null.
  const TBitmap* WholePicture() const;
  // A window's client surface may paint straight into the window's frame
  // buffer instead of a backing bitmap of its own.
  void SetDirect(bool Value) { FDirect = Value; }
  bool Direct() const { return FDirect; }
  // Runs once, from the event loop, after the next paint that reaches the screen.
  void AfterNextPaint(std::function<void()> Call) { FAfterPaint = std::move(Call); }

 protected:
  void paintEvent(QPaintEvent* E) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseReleaseEvent(QMouseEvent* E) override;
  void mouseDoubleClickEvent(QMouseEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void enterEvent(QEnterEvent* E) override;
  void leaveEvent(QEvent* E) override;
  void keyPressEvent(QKeyEvent* E) override;

 private:
  // Runs the control's paint for one rectangle under the guard into a bitmap
  // that holds the client area from Origin on; false when it threw.
  bool PaintControl(TBitmap& Target, const TRect& Clip, const TPoint& Origin);
  // Paints the region straight into the painter's frame buffer (the window's,
  // or a picture of a part of it); false when that buffer is not one the
  // canvas can draw on.
  bool PaintDirect(QPainter& Painter, const QRegion& Region);
  // Copies the backing bitmap to the screen, made opaque on the way.
  void CopyBacking(QPainter& Painter, const QRegion& Region);

  // Notes a changed rectangle of the backing. Overlapping rectangles merge,
  // so that a control invalidated whole always paints with its whole
  // rectangle inside one clip.
  void AddPending(const TRect& R);
  void ChangedOutsidePaint() {
    if (!FInPaint) FPaintFailed = false;
  }

  TWinControl* FControl;
  TBitmap FBacking;
  // What the backing lacks: all of it, or these rectangles.
  bool FStale = true;
  std::vector<TRect> FPending;
  // Invalidated on screen and not painted since.
  QRegion FUnshown;
  QImage FOpaque;  // the part of the backing being copied, with an opaque alpha
  bool FPaintFailed = false;
  bool FInPaint = false;  // the control is drawing; its own invalidations do not retry a failure
  bool FPainted = false;
  bool FDirect = false;
  std::function<void()> FAfterPaint;
};

// While one lives, surfaces paint into a picture that does not reach the
// screen (a window drawn before it is mapped): they count nothing as shown.
class OffscreenRender {
 public:
  OffscreenRender();
  ~OffscreenRender();
  OffscreenRender(const OffscreenRender&) = delete;
  OffscreenRender& operator=(const OffscreenRender&) = delete;
  static bool Active();
};

// The window of a windowed control that the layer draws itself.
class SurfaceWindow : public WidgetWindow<TControlWindow> {
 public:
  explicit SurfaceWindow(TWinControl* Control);
  ~SurfaceWindow() override;
  QWidget* Client() const override { return FWidget; }
  void Invalidate(const TRect& R) override;
  void Flush() override;

 private:
  QPointer<SurfaceWidget> FWidget;
};

}  // namespace vclqt
