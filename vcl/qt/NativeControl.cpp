/*
 * Reports the pointer crossings and key presses of a native widget and its inner widgets to the
 * control they belong to. The constructor covers the children that exist at that time; later ones
 * have to be passed to Watch.
 */
#include "qt/NativeControl.h"

#include <QKeyEvent>
#include <QWidget>

namespace vclqt {

NativeEvents::NativeEvents(TWinControl* Control, QWidget* Widget) : FControl(Control), FWidget(Widget) {
  Widget->installEventFilter(this);
  for (QWidget* child : Widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void NativeEvents::Watch(QWidget* W) { W->installEventFilter(this); }

bool NativeEvents::eventFilter(QObject* Watched, QEvent* E) {
  switch (E->type()) {
    case QEvent::Enter: {
      // A part of the control in a window of its own (a drop-down list) gives no point in it.
      auto* w = static_cast<QWidget*>(Watched);
      if (w->window() == FWidget->window()) {
        // The point is given in the outer widget's coordinates: entering a line edit that sits at
        // (3, 2) at its own point (5, 4) reports (8, 6).
        const QPoint p = w->mapTo(FWidget, static_cast<QEnterEvent*>(E)->position().toPoint());
        PointerOver(FControl, {p.x(), p.y()});
      }
      PointerMovedTo(FControl);
      break;
    }
    case QEvent::Leave:
      if (Watched != FWidget) break;
      if (PointerPlaced())
        PointerMovedTo(nullptr);
      else
        PointerLeftWindow();
      break;
    // A true result from FilterKeyPress stops the key here, before the widget sees it.
    case QEvent::KeyPress: return FilterKeyPress(FControl, static_cast<QWidget*>(Watched), static_cast<QKeyEvent*>(E));
    default: break;
  }
  return false;
}

}  // namespace vclqt
