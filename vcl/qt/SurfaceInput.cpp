// A surface's pointer and key events, translated for the core, which finds
// the control and decides what they do.
#include <QKeyEvent>
#include <QMouseEvent>

#include "Input.h"
#include "qt/Surface.h"

namespace vclqt {

namespace {

TMouseButton ButtonOf(Qt::MouseButton B) {
  switch (B) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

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

}  // namespace vclqt
