#include "qt/FormFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <utility>

#include "Input.h"
#include "qt/FirstPaint.h"
#include "qt/FormWindow.h"
#include "qt/Surface.h"
#include "qt/ToolCaption.h"
#include "qt/XWindow.h"

namespace vclqt {

void FormFrame::closeEvent(QCloseEvent* E) {
  E->ignore();
  GuardedCall([&] { FForm->Close(); });
}

void FormFrame::moveEvent(QMoveEvent* E) {
  QMainWindow::moveEvent(E);
  FOwner->Sync();
}

void FormFrame::resizeEvent(QResizeEvent* E) {
  QMainWindow::resizeEvent(E);
  if (FOwner->FCaption) FOwner->FCaption->setGeometry(kEdge, kEdge, width() - 2 * kEdge, kCaptionHeight);
  FOwner->Sync();
}

// The own edges (FormWindow::OwnCaption): the pointer over them shows the
// way they resize; a press starts the compositor's resizing.
void FormFrame::mousePressEvent(QMouseEvent* E) {
  const Qt::Edges edges = FOwner->OwnCaption() ? EdgesAt(E->position().toPoint(), size()) : Qt::Edges();
  if (edges && E->button() == Qt::LeftButton && windowHandle()) {
    windowHandle()->startSystemResize(edges);
    return;
  }
  QMainWindow::mousePressEvent(E);
}

void FormFrame::mouseMoveEvent(QMouseEvent* E) {
  if (FOwner->OwnCaption()) setCursor(CursorFor(EdgesAt(E->position().toPoint(), size())));
  QMainWindow::mouseMoveEvent(E);
}

void FormFrame::paintEvent(QPaintEvent* E) {
  QMainWindow::paintEvent(E);
  if (!FOwner->OwnCaption()) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::Shadow));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FormFrame::showEvent(QShowEvent* E) {
  // Before the window is mapped: the X server shows the background at once.
  if (std::exchange(FBackgroundDue, false)) FOwner->SetBackground();
  if (FOwner->IsTool()) OfferCloseOnly(this);
  QMainWindow::showEvent(E);
  // Qt delivers the first move and resize before the window counts as shown.
  FOwner->Sync();
}

void FormFrame::changeEvent(QEvent* E) {
  QMainWindow::changeEvent(E);
  if (E->type() == QEvent::ActivationChange) {
    if (FOwner->HasPanels())
      FOwner->KeyboardMoved();
    else
      DeliverActivation(FForm, isActiveWindow());
  } else if (E->type() == QEvent::WindowStateChange) {
    FOwner->StateChanged(static_cast<QWindowStateChangeEvent*>(E)->oldState());
  }
}

// Every Tab and Shift+Tab inside the window ends here (a widget that takes
// Tab itself keeps it): the core moves the focus.
bool FormFrame::focusNextPrevChild(bool Next) {
  TWinControl* from = OwningControl(QApplication::focusWidget());
  if (!from || GetParentForm(from) != FForm) from = FForm;
  DeliverKey(from, 9, Next ? 0 : ssShift);
  return true;
}

void FormFrame::leaveEvent(QEvent* E) {
  QMainWindow::leaveEvent(E);
  DeliverPointerLeave(FForm);
}

bool FormFrame::event(QEvent* E) {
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

}  // namespace vclqt
