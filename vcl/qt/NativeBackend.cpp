/*
 * Hooks one native Qt widget up to its control by means of an event filter. The constructor
 * installs the filter, then applies the control's font, bounds, enabled state and visibility. From
 * then on, pointer crossings set the control under the mouse and key presses go through
 * FilterKeyPress.
 */
#include "qt/NativeBackend.h"

#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

#include "qt/FontMap.h"

TNativeBackend::TNativeBackend(TWinControl* Control, QWidget* Widget) : TWinBackend(Control), FWidget(Widget) {
  Attach(Widget);
  Widget->installEventFilter(this);
  // Children of composite widgets (a combo box's line edit) report to the same control.
  for (QWidget* child : Widget->findChildren<QWidget*>()) child->installEventFilter(this);
  Widget->setFont(ToQFont(*Control->Font()));
  Widget->setAttribute(Qt::WA_Hover);
  BoundsChanged();
  Widget->setEnabled(Control->Enabled());
  VisibleChanged();
}

// FWidget is a QPointer, so it reads null if Qt has already deleted the widget, and the delete
// then does nothing.
TNativeBackend::~TNativeBackend() { delete FWidget.data(); }

bool TNativeBackend::eventFilter(QObject* Watched, QEvent* E) {
  switch (E->type()) {
    case QEvent::Enter: vclqt::SetMouseControl(FControl); break;
    case QEvent::Leave:
      // Leaving an inner widget may just mean moving to another part of the same control, so only
      // the outer widget's Leave counts.
      if (Watched == FWidget) vclqt::SetMouseControl(nullptr);
      break;
    case QEvent::KeyPress:
      return vclqt::FilterKeyPress(FControl, static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(E));
    default: break;
  }
  return false;
}
