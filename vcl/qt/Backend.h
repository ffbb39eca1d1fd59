// The Qt side of windowed controls. Only files of the layer include this.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>

#include "Controls.h"
#include "Forms.h"

class QMenuBar;
class QMainWindow;

class TWinBackend {
 public:
  explicit TWinBackend(TWinControl* Control) : FControl(Control) {}
  virtual ~TWinBackend();

  TWinControl* Control() const { return FControl; }
  // The widget that holds child widgets.
  virtual QWidget* Client() const = 0;
  // The widget placed in the parent's client widget (or the top-level window).
  virtual QWidget* Outer() const { return Client(); }

  virtual void ParentChanged();
  virtual void BoundsChanged();
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void Invalidate(const TRect& R);
  // Paints what is pending now.
  virtual void Flush();
  virtual void FontChanged();
  virtual void TextChanged() {}
  virtual bool HasFocus() const;
  virtual void SetFocus();
  virtual void TabOrderChanged();
  void Raise();
  void Lower();

 protected:
  // Hooks a widget up to the layer: input, focus and pointer events go to Control.
  void Attach(QWidget* W);

  TWinControl* FControl;
};

namespace vclqt {

// A widget that shows a custom-drawn control: one backing bitmap, painted by
// the control and its window-less children, then copied to the screen at once.
class SurfaceWidget : public QWidget {
 public:
  SurfaceWidget(TWinControl* Control, QWidget* Parent);
  TWinControl* Control() const { return FControl; }
  // Has reached the screen at least once.
  bool Painted() const { return FPainted; }
  // The control's picture changed: the next paint draws it anew. A paint the
  // window system asks for without a change only copies the backing again.
  // A paint that failed is tried again only after such a change, not on the
  // repaint that the report of its failure causes.
  void MarkDirty() {
    FDirty = true;
    if (!FInPaint) FPaintFailed = false;
  }
  // Brings the backing bitmap up to date with the control.
  void Render();
  // A window's client surface may paint straight into the window's frame
  // buffer instead of a backing bitmap of its own.
  void SetDirect(bool Value) { FDirect = Value; }
  bool Direct() const { return FDirect; }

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
  TControl* Target(const QPoint& P) const;
  TWinControl* FControl;
  TBitmap FBacking;
  TControl* FCaptured = nullptr;
  std::weak_ptr<void> FCapturedAlive;
  bool FPaintFailed = false;
  bool FInPaint = false;  // the control is drawing; its own invalidations do not retry a failure
  // Runs the control's paint for one rectangle under the guard; false when it threw.
  bool PaintControl(TBitmap& Target, const TRect& Clip);
  bool FPainted = false;
  bool FDirty = true;
  bool FDirect = false;
  // Paints the region straight into the painter's frame buffer; false when
  // that buffer is not one the canvas can draw on.
  bool PaintDirect(QPainter& Painter, const QRegion& Region);
};

std::unique_ptr<TWinBackend> CreateCustomBackend(TWinControl* Control);
std::unique_ptr<TWinBackend> CreateFormBackend(TCustomForm* Form);
// The form backend's operations the form needs.
void FormShow(TCustomForm* Form);
void FormHide(TCustomForm* Form);
void FormActivate(TCustomForm* Form);
void FormCaption(TCustomForm* Form);
void FormStyleChanged(TCustomForm* Form);
void FormMenuChanged(TCustomForm* Form);
TRect FormFrameMargins(const TCustomForm* Form);
bool FormIsActive(const TCustomForm* Form);

// Pointer tracking across all windows of the layer.
void SetMouseControl(TControl* Control);
void ControlDestroyed(TControl* Control);
// The layer control behind a widget, or null.
TWinControl* ControlOf(const QWidget* W);
TShiftState ShiftOf(Qt::KeyboardModifiers M, Qt::MouseButtons B);
// Typed characters as one byte, with the control characters of Ctrl+letter.
bool KeyToChar(const QKeyEvent* E, char& Key);
// Delivers a typed character through the control's KeyPress first; returns
// true when the key was dropped (or replaced and re-sent).
bool FilterKeyPress(TWinControl* Control, QWidget* W, QKeyEvent* E);

}  // namespace vclqt
